#include "testing/ProcessRunner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/Support.h"

namespace korvane {
namespace {

using test::FakeUi;
using test::ProcessAlive;
using test::ReadFile;
using test::RecordingBar;
using test::TempDir;
using test::TestKid;

CommandLine Kid(std::vector<std::string> args) { return {TestKid(), std::move(args)}; }

int PidIn(const std::filesystem::path& file) {
  int pid = 0;
  std::ifstream(file) >> pid;
  return pid;
}

double SecondsOf(auto&& run) {
  auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// How the runner waits and whether the solution runs under korvane-run.
struct Mode {
  bool polling;
  bool measured;
};

class RunnerTest : public ::testing::TestWithParam<Mode> {
 protected:
  RunnerOptions opts{GetParam().polling, GetParam().measured};
  TempDir tmp;
  FakeUi ui;
  RecordingBar bar;
};

TEST_P(RunnerTest, ChildEndingEarlyIsNoticedAtOnce) {
  int code = 0;
  double seconds = SecondsOf([&] { code = RunWithTimeLimit(Kid({"sleep", "300"}), tmp.path(), 2000, 0, bar, nullptr, opts); });
  EXPECT_EQ(code, 0);
  EXPECT_LT(seconds, 1.0);
  EXPECT_EQ(bar.ranges, (std::vector<std::pair<int, int>>{{0, 2000}}));
  EXPECT_EQ(bar.positions, (std::vector<int>{0, 1000, 0}));
}

TEST_P(RunnerTest, LoopingChildIsKilledAtTheLimitWithTheBarInSteps) {
  RunStats stats;
  EXPECT_EQ(RunWithTimeLimit(Kid({"loop"}), tmp.path(), 2500, 0, bar, &stats, opts), RunTimedOut);
  EXPECT_EQ(bar.positions, (std::vector<int>{0, 1000, 2000, 2500}));
  EXPECT_GE(stats.WallSeconds, 2.5);
  EXPECT_LT(stats.WallSeconds, 3.5);
}

TEST_P(RunnerTest, ShortAndZeroAndNegativeLimits) {
  EXPECT_EQ(RunWithTimeLimit(Kid({"loop"}), tmp.path(), 200, 0, bar, nullptr, opts), RunTimedOut);
  EXPECT_EQ(bar.positions, (std::vector<int>{0, 200}));
  bar.positions.clear();
  EXPECT_EQ(RunWithTimeLimit(Kid({"loop"}), tmp.path(), 0, 0, bar, nullptr, opts), RunTimedOut);
  EXPECT_EQ(bar.positions, (std::vector<int>{0, 0}));
  bar.positions.clear();
  EXPECT_EQ(RunWithTimeLimit(Kid({"exit", "4"}), tmp.path(), -1000, 0, bar, nullptr, opts), 4);
  EXPECT_EQ(bar.positions, (std::vector<int>{0, 0}));
}

TEST_P(RunnerTest, NothingTheChildStartedOutlivesIt) {
  EXPECT_EQ(RunWithTimeLimit(Kid({"fork-loop", (tmp / "g1").native()}), tmp.path(), 300, 0, bar, nullptr, opts),
            RunTimedOut);
  EXPECT_EQ(RunAndWait(Kid({"setsid", (tmp / "g2").native()}), tmp.path(), ui, nullptr, opts), 0);
  EXPECT_EQ(RunWithTimeLimit(Kid({"background", (tmp / "g3").native()}), tmp.path(), 5000, 0, bar, nullptr, opts), 0);
  for (const char* name : {"g1", "g2", "g3"}) {
    int pid = PidIn(tmp / name);
    ASSERT_GT(pid, 0) << name;
    EXPECT_FALSE(ProcessAlive(pid)) << name;
  }
}

TEST_P(RunnerTest, ExitCodesAndSignals) {
  EXPECT_EQ(RunAndWait(Kid({"exit", "3"}), {}, ui, nullptr, opts), 3);
  EXPECT_EQ(RunWithTimeLimit(Kid({"exit", "3"}), tmp.path(), 5000, 0, bar, nullptr, opts), 3);
  RunStats stats;
  EXPECT_EQ(RunAndWait(Kid({"crash"}), {}, ui, &stats, opts), 128 + SIGSEGV);
  EXPECT_TRUE(stats.Signaled);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_P(RunnerTest, AProgramThatIsNotThereCannotStart) {
  EXPECT_EQ(RunWithTimeLimit({tmp / "none", {}}, tmp.path(), 1000, 0, bar, nullptr, opts), RunCannotStart);
  test::WriteFile(tmp / "plain", "not a program");
  std::filesystem::permissions(tmp / "plain", std::filesystem::perms::owner_all);
  EXPECT_EQ(RunWithTimeLimit({tmp / "plain", {}}, tmp.path(), 1000, 0, bar, nullptr, opts), RunCannotStart);
}

INSTANTIATE_TEST_SUITE_P(Modes, RunnerTest,
                         ::testing::Values(Mode{false, false}, Mode{true, false}, Mode{false, true}),
                         [](const auto& info) {
                           return std::string(info.param.polling ? "Polling" : "Pidfd") +
                                  (info.param.measured ? "Measured" : "");
                         });

TEST(Runner, MissingProgramCannotStart) {
  FakeUi ui;
  RecordingBar bar;
  TempDir tmp;
  EXPECT_EQ(RunAndWait({tmp / "none", {}}, {}, ui), RunCannotStart);
  EXPECT_EQ(ui.messages, std::vector<Text>{"2"});
  EXPECT_EQ(RunWithTimeLimit({tmp / "none", {}}, tmp.path(), 1000, 0, bar), RunCannotStart);
  EXPECT_EQ(bar.ranges.size(), 1u);
  EXPECT_EQ(ui.messages.size(), 1u);
}

TEST(Runner, PassesArgumentsAndWorkingDirectoryAndHandlesBlanks) {
  FakeUi ui;
  TempDir tmp;
  std::filesystem::path dir = tmp / "a dir";
  std::filesystem::create_directory(dir);
  std::filesystem::copy_file(TestKid(), dir / "kid with blanks");
  std::filesystem::path out = tmp / "out.txt";
  CommandLine command{dir / "kid with blanks", {"args", out.native(), "x y", "$HOME", "\"q\""}};
  EXPECT_EQ(RunAndWait(command, dir, ui), 0);
  EXPECT_EQ(ReadFile(out), dir.native() + "\nx y\n$HOME\n\"q\"\n");
}

TEST(Runner, StatsOfAFinishedChild) {
  FakeUi ui;
  RunStats stats;
  EXPECT_EQ(RunAndWait(Kid({"sleep", "50"}), {}, ui, &stats), 0);
  EXPECT_TRUE(stats.Started);
  EXPECT_FALSE(stats.Signaled);
  EXPECT_FALSE(stats.MemoryMeasured);
  EXPECT_GE(stats.WallSeconds, 0.05);
}

TEST(Runner, MeasuredPeakMemoryIsTheChildsOwn) {
  TempDir tmp;
  test::RecordingBar bar;
  const RunnerOptions measured{false, true};
  RunStats small, large;
  EXPECT_EQ(RunWithTimeLimit(Kid({"exit", "0"}), tmp.path(), 5000, 0, bar, &small, measured), 0);
  EXPECT_EQ(RunWithTimeLimit(Kid({"alloc", "64"}), tmp.path(), 5000, 0, bar, &large, measured), 0);
  EXPECT_TRUE(small.MemoryMeasured);
  EXPECT_LT(small.PeakMemoryKiB, 8 * 1024);
  EXPECT_GE(large.PeakMemoryKiB, 64 * 1024);
  EXPECT_LT(large.PeakMemoryKiB, 80 * 1024);
}

TEST(Runner, OpenerGetsTheDocumentAndIsNotWaitedFor) {
  TempDir tmp;
  std::filesystem::path recorder = tmp / "opener";
  test::WriteScript(recorder, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.part\"\nmv \"$0.part\" \"$0.log\"\n");
  {
    test::ScopedEnv env("KORVANE_OPENER", recorder.native());
    StartShellCommand(tmp / "my report.html");
  }
  std::filesystem::path log = tmp / "opener.log";
  // The opener runs detached: wait for its record, bounded.
  for (int i = 0; i < 5000 && !std::filesystem::exists(log); ++i) usleep(1000);
  EXPECT_EQ(ReadFile(log), (tmp / "my report.html").native());
}

}  // namespace
}  // namespace korvane
