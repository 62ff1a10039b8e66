// Checkers built on testlib.h: they refuse "-xml" and answer "-appes".
#include <gtest/gtest.h>

#include "tests/Installation.h"

namespace korvane {
namespace {

using test::Installation;
using test::ReadFile;

// Behaves as a testlib.h checker does; the input's first word is the verdict to give.
const char* kTestlibChecker = R"SH(#!/bin/sh
printf '%s\n' "$5" >> "$0.calls"
if [ "$5" != "-appes" ] && [ "$5" != "-APPES" ]; then
  echo "FAIL Program must be run with the following arguments: <input-file> <output-file> <answer-file> [<report-file> [<-appes>]]" >&2
  exit 3
fi
read v < "$1"
head='<?xml version="1.0" encoding="windows-1251"?>'
case $v in
  ok) printf '%s<result outcome = "accepted">ok 4 tokens</result>\n' "$head" > "$4"; exit 0 ;;
  wa) printf '%s<result outcome = "wrong-answer">expected &quot;5&quot;, found &lt;4&gt;</result>\n' "$head" > "$4"; exit 1 ;;
  pe) printf '%s<result outcome = "presentation-error">extra tokens</result>\n' "$head" > "$4"; exit 2 ;;
  fail) printf '%s<result outcome = "fail">answer is wrong</result>\n' "$head" > "$4"; exit 3 ;;
  points) printf '%s<result outcome = "points" points = "0.25">a quarter</result>\n' "$head" > "$4"; exit 7 ;;
  pc) printf '%s<result outcome = "partially-correct" pctype = "8">half</result>\n' "$head" > "$4"; exit 24 ;;
  nothing) exit 1 ;;
esac
)SH";

class TestlibChecker : public ::testing::Test {
 protected:
  void RunAll(const std::vector<std::string>& inputs, const char* checker) {
    problem = inst.MakeProblem(inputs);
    inst.Script("Checker.exe", checker);
    run = inst.NewRun();
    // The checker keeps a log of its calls in its own folder, which a sandbox keeps it from.
    run->Config.Sandbox = false;
    run->SetRunProblem(problem);
    run->SolutionExe = inst.Script("echo.sh", "#!/bin/sh\ncp input.txt output.txt\n");
    run->SelectAll();
    run->Run();
  }
  void Expect(int k, TestOutcome outcome, const Text& verdict, const Text& comment) {
    EXPECT_EQ(run->Results[k].Outcome, outcome) << k;
    EXPECT_EQ(run->Results[k].Verdict, verdict) << k;
    EXPECT_EQ(run->Results[k].Comment, comment) << k;
  }
  std::string Calls() { return ReadFile(inst.problemDir / "Checker.exe.calls"); }
  Installation inst;
  Problem problem;
  std::unique_ptr<TestByTest> run;
};

TEST_F(TestlibChecker, VerdictsComeFromItsFileAndItIsAskedItsWayAtOnceAfterTheFirstTest) {
  RunAll({"ok", "wa", "pe", "fail", "points", "pc"}, kTestlibChecker);
  Expect(1, kAccepted, "Ok", "ok 4 tokens");
  EXPECT_EQ(run->Results[1].Points, 10);
  Expect(2, kWrongAnswer, "wrong-answer", "expected \"5\", found <4>");
  Expect(3, kPresentationError, "presentation-error", "extra tokens");
  Expect(4, kFail, "fail", "answer is wrong");
  Expect(5, kUnknown, "points", "a quarter");
  Expect(6, kPartiallyCorrect, "partially-correct", "half");
  EXPECT_EQ(Calls(), "-xml\n-appes\n-appes\n-appes\n-appes\n-appes\n-appes\n");
  EXPECT_TRUE(inst.ui.messages.empty());
}

TEST_F(TestlibChecker, ACheckerThatWritesNothingEitherWayFails) {
  RunAll({"nothing", "nothing"}, kTestlibChecker);
  Expect(1, kFail, "Fail", "Error of checker work");
  Expect(2, kFail, "Fail", "Error of checker work");
  EXPECT_EQ(Calls(), "-xml\n-appes\n-xml\n-appes\n");
}

TEST_F(TestlibChecker, CheckersOfTheOlderKindRunAsBefore) {
  // Takes "-xml" and exits 0, as the older checker libraries do.
  const char* older = R"SH(#!/bin/sh
printf '%s\n' "$5" >> "$0.calls"
printf '<?xml version="1.0"?><result outcome="accepted">fine</result>' > "$4"
)SH";
  RunAll({"a", "b"}, older);
  Expect(1, kAccepted, "Ok", "fine");
  Expect(2, kAccepted, "Ok", "fine");
  EXPECT_EQ(Calls(), "-xml\n-xml\n");
}

TEST_F(TestlibChecker, AFileWrittenForXmlKeepsTheExitStatusRule) {
  const char* strict = R"SH(#!/bin/sh
printf '%s\n' "$5" >> "$0.calls"
printf '<result outcome="wrong-answer">no</result>' > "$4"
exit 1
)SH";
  RunAll({"a"}, strict);
  Expect(1, kFail, "Fail", "Error of checker work");
  EXPECT_EQ(Calls(), "-xml\n");
}

TEST_F(TestlibChecker, KilledBySignalInItsModeFails) {
  const char* dies = R"SH(#!/bin/sh
[ "$5" = "-appes" ] || exit 3
printf '<result outcome = "accepted">ok</result>\n' > "$4"
kill -KILL $$
)SH";
  RunAll({"a"}, dies);
  Expect(1, kFail, "Fail", "Error of checker work");
}

}  // namespace
}  // namespace korvane
