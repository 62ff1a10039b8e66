// A run of 99 tests with a trivial solution (clock) and checker (the token checker),
// every figure measured and the sandbox on, against the floor: spawning and reaping
// those same two programs 99 times from a plain loop.
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/QuietUi.h"
#include "base/SetupPaths.h"
#include "testing/TestByTest.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

void Spawn(const char* program, std::vector<std::string> args, const fs::path& dir) {
  std::vector<char*> argv{const_cast<char*>(program)};
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid;
  posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status;
  waitpid(pid, &status, 0);
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}  // namespace

int main() {
  // On tmpfs where there is one: the figure is the run's own cost, not the disk's.
  fs::path root = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) / "korvane-engine-bench";
  fs::remove_all(root);
  korvane::SetupPaths paths(root.native());
  fs::path folder = root / "Problems/0001/";
  for (auto dir : {paths.ReportDir, paths.TestingDir, folder}) fs::create_directories(dir);
  korvane::Problem problem;
  problem.Folder = folder.native() + "/";
  problem.TimeLimit = "5";
  problem.InputFile = "input.txt";
  problem.OutputFile = "output.txt";
  problem.CheckerExe = "Checker.exe";
  problem.TestCount = korvane::kMaxTests;
  fs::copy_file(CHECKER_PATH, folder / "Checker.exe");
  for (int k = 1; k <= korvane::kMaxTests; ++k) {
    auto n = korvane::TwoDigitNumber(k);
    problem.Tests[k] = {"Input" + n + ".txt", "Answer" + n + ".txt", "", 1};
    std::ofstream(folder / problem.Tests[k].Input) << "24 60 60 200";
    std::ofstream(folder / problem.Tests[k].Answer) << "0 3 20";
  }
  korvane::QuietUi ui;
  korvane::TestByTest run(paths, ui);
  run.SetRunProblem(problem);
  run.SolutionExe = CLOCK_PATH;
  const int rounds = 5;
  auto bestRun = [&] {
    double best = 1e9;
    for (int r = 0; r < rounds; ++r) {
      run.ClearSelection();
      run.SelectAll();
      auto start = Clock::now();
      run.Run();
      best = std::min(best, Seconds(start));
    }
    return best;
  };
  const double best = bestRun();
  run.Config.Sandbox = false;
  const double unsandboxed = bestRun();
  run.Config.Sandbox = true;
  int ok = 0;
  for (int k = 1; k <= korvane::kMaxTests; ++k) ok += run.Results[k].Outcome == korvane::kAccepted;

  fs::path scratch = root / "floor";
  fs::create_directories(scratch);
  std::ofstream(scratch / "input.txt") << "24 60 60 200";
  std::ofstream(scratch / "_Answer.txt") << "0 3 20";
  double floor = 1e9;
  for (int r = 0; r < rounds; ++r) {
    auto start = Clock::now();
    for (int k = 1; k <= korvane::kMaxTests; ++k) {
      Spawn(CLOCK_PATH, {}, scratch);
      Spawn(CHECKER_PATH, {"input.txt", "output.txt", "_Answer.txt", "result.xml", "-xml"}, scratch);
    }
    floor = std::min(floor, Seconds(start));
  }
  std::printf("99 tests, %d accepted; best of %d rounds\n", ok, rounds);
  std::printf("korvane run, sandboxed : %7.3f ms per test (%.2fx)\n", best * 1000 / korvane::kMaxTests, best / floor);
  std::printf("  without the sandbox  : %7.3f ms per test (%.2fx)\n", unsandboxed * 1000 / korvane::kMaxTests,
              unsandboxed / floor);
  std::printf("spawn floor            : %7.3f ms per test\n", floor * 1000 / korvane::kMaxTests);
  fs::remove_all(root);
}
