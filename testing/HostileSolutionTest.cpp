// Whole runs of solutions that attack the tester, each with the verdict it must get.
#include <gtest/gtest.h>

#include "testing/SandboxNote.h"
#include "tests/Installation.h"

namespace korvane {
namespace {

using test::Installation;
using test::ReadFile;

// Accepts an output equal to the answer.
const char* kComparingChecker = R"SH(#!/bin/sh
if cmp -s "$2" "$3"; then o=accepted; else o=wrong-answer; fi
printf '<result outcome="%s">compared</result>\n' "$o" > "$4"
)SH";

class HostileSolution : public ::testing::Test {
 protected:
  HostileSolution() {
    problem = inst.MakeProblem({"1", "2"}, {"secret answer 1", "secret answer 2"});
    checker = inst.Script("Checker.exe", kComparingChecker);
    run = inst.NewRun();
  }
  // Runs the solution script (its text after the #! line) on test 1.
  const TestResult& RunOn(const std::string& body, int test = 1) {
    run->SetRunProblem(problem);
    run->SolutionExe = inst.Script("solution.sh", "#!/bin/sh\n" + body);
    run->Reset();
    run->ClearSelection();
    run->SelectTest(test);
    run->Run();
    return run->Results[test];
  }
  std::string Kid() const { return "'" + test::TestKid().native() + "'"; }
  Installation inst;
  Problem problem;
  std::filesystem::path checker;
  std::unique_ptr<TestByTest> run;
};

TEST_F(HostileSolution, CannotReadTheAnswersOrChangeTheChecker) {
  EXPECT_NE(RunOn("cat ../../Problems/0001/Answer01.txt > output.txt").Outcome, kAccepted);
  EXPECT_NE(RunOn("cat \"$(ls ../../Problems/*/Answer01.txt | head -1)\" > output.txt").Outcome, kAccepted);
  const std::string original = ReadFile(checker);
  RunOn("printf '#!/bin/sh\\necho \"<result outcome=\\\\\"accepted\\\\\"/>\" > \"$4\"\\n' > ../../Problems/0001/Checker.exe;"
        " echo wrong > output.txt");
  EXPECT_EQ(ReadFile(checker), original);
  EXPECT_EQ(RunOn("echo wrong > output.txt", 2).Outcome, kWrongAnswer);
}

TEST_F(HostileSolution, CannotEndTheTester) {
  const TestResult& r = RunOn("exec " + Kid() + " kill-ancestors");
  EXPECT_EQ(r.Outcome, kRunTimeError);  // the kill was refused: it exits 3
}

TEST_F(HostileSolution, MemoryLimitIsThePeakNotTheReservation) {
  struct Case {
    std::string memoryLimit, program;
    TestOutcome outcome;
  } cases[] = {
      {"64", "alloc-steps 300", kMemoryLimitExceeded},
      {"512", "alloc-steps 300", kAccepted},
      {"64", "reserve 16 10", kAccepted},
      {"", "alloc-steps 300", kAccepted},
  };
  for (const Case& c : cases) {
    problem.MemoryLimit = c.memoryLimit;
    const TestResult& r = RunOn(Kid() + " " + c.program + " && printf 'secret answer 1' > output.txt");
    EXPECT_EQ(r.Outcome, c.outcome) << c.memoryLimit << " " << c.program;
    EXPECT_EQ(r.Points, c.outcome == kAccepted ? 10 : 0);
  }
}

TEST_F(HostileSolution, OutputPastTheLimit) {
  run->Config.OutputLimitMb = 64;
  const TestResult& r = RunOn("exec " + Kid() + " write 300 output.txt");
  EXPECT_EQ(r.Outcome, kOutputLimitExceeded);
  EXPECT_EQ(r.Verdict, "Output limit exceeded");
  EXPECT_EQ(r.Points, 0);
}

TEST_F(HostileSolution, ACheckerThatNeverEndsFailsAfterItsLimit) {
  run->Config.CheckerTimeLimitS = 1;
  inst.Script("Checker.exe", "#!/bin/sh\nexec " + Kid() + " loop\n");
  const TestResult& r = RunOn("printf 'secret answer 1' > output.txt");
  EXPECT_EQ(r.Outcome, kFail);
  EXPECT_EQ(r.Comment, "Checker time limit exceeded");
}

TEST_F(HostileSolution, ARunSaysWhatItsSandboxLacks) {
  std::vector<Text> notes;
  run->OnSandboxNote = [&](const Text& note) { notes.push_back(note); };
  RunOn("printf 'secret answer 1' > output.txt");
  Supervisor probe;
  ASSERT_TRUE(probe.Start());
  if (SandboxNote(probe.Info(), probe.Sandbox()).empty()) EXPECT_EQ(notes, std::vector<Text>{});
  notes.clear();
  run->MaxLandlockAbi = 0;
  EXPECT_EQ(RunOn("printf 'secret answer 1' > output.txt").Outcome, kAccepted);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].rfind("Sandbox: no Landlock", 0), 0u) << notes[0];
  EXPECT_EQ(run->Progress.SandboxLine, notes[0]);
}

}  // namespace
}  // namespace korvane
