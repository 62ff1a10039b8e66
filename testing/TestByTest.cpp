// The run's state and the steps of one test.
#include "testing/TestByTest.h"

#include "base/Boundary.h"
#include "base/ClearDirectory.h"
#include "base/FileCopy.h"
#include "base/Results.h"
#include "testing/CheckerResult.h"
#include "testing/Report.h"
#include "testing/TestSelection.h"

namespace korvane {

namespace {

// A name that may only name a file directly inside the testing and report directories.
bool IsPlainFileName(const Text& name) {
  return !name.empty() && name.find('/') == Text::npos && name != "." && name != "..";
}

}  // namespace

TestByTest::TestByTest(const SetupPaths& paths, Ui& ui) : paths_(paths), ui_(ui) {
  Reset();
  ClearSelection();
}

void TestByTest::SetRunProblem(const Problem& problem) {
  RunProblem = std::make_unique<const Problem>(problem);
}

void TestByTest::Reset() {
  ReportDir = paths_.ReportDir;
  ClearDirectory(ReportDir);
  TestingDir = paths_.TestingDir;
  for (TestResult& r : Results) {
    int32_t selected = r.Selected;
    r = TestResult();
    r.Selected = selected;
    r.Verdict = "Not tested";
  }
  CurrentTest = 0;
}

void TestByTest::ClearSelection() {
  for (TestResult& r : Results) r.Selected = 0;
}

void TestByTest::SelectAll() {
  if (!RunProblem) return;
  for (int k = 1; k <= RunProblem->LastTest(); ++k) Results[k].Selected = 1;
}

void TestByTest::SelectTest(int n) {
  if (n >= 0 && n <= kMaxTests) Results[n].Selected = 1;
}

void TestByTest::SelectList(const Text& text) {
  korvane::SelectList(Results, RunProblem ? RunProblem->LastTest() : 0, text);
}

void TestByTest::Run() {
  const int last = RunProblem ? RunProblem->LastTest() : 0;
  Progress.SetVisible(true);
  Progress.SetTestCount(last);
  Progress.SetLastResult("");
  Reset();
  checker_.Forget();
  for (int k = 1; k <= last; ++k) {
    Progress.SetCurrentTest(k);
    if (!Results[k].Selected) continue;
    RunOneTest(k);
    Progress.SetLastResult(Results[CurrentTest].Verdict);
    if (AfterTest) AfterTest(k);
  }
  Progress.SetVisible(false);
}

void TestByTest::RunOneTest(int k) {
  if (!FileNamesStayInside(k)) {
    CurrentTest = k;
    SetVerdict(kFail, "Fail", "Bad file name in problem");
    return;
  }
  CopyInput(k);
  if (RunSolution() != 0) return;
  if (SaveOutput() != 0) {
    SetVerdict(kPresentationError, "Presentation error", "No output file");
    return;
  }
  CopyAnswer();
  RestoreInput();
  RunChecker();
}

bool TestByTest::FileNamesStayInside(int k) const {
  const Problem& p = *RunProblem;
  const Test& t = p.Tests[k];
  return IsPlainFileName(p.InputFile) && IsPlainFileName(p.OutputFile) && IsPlainFileName(t.Input) &&
         (t.Answer.empty() || IsPlainFileName(t.Answer));
}

void TestByTest::SetVerdict(TestOutcome outcome, const Text& verdict, const Text& comment) {
  TestResult& r = Results[CurrentTest];
  r.Outcome = outcome;
  r.Verdict = verdict;
  r.Comment = comment;
}

void TestByTest::CopyInput(int k) {
  const Problem& p = *RunProblem;
  Progress.SetStep("Copy input file");
  ClearDirectory(TestingDir);
  const std::filesystem::path source = JoinName(p.Folder, p.Tests[k].Input);
  CopyReplacing(source, JoinName(TestingDir, p.InputFile));
  CurrentTest = k;
  const std::filesystem::path copy = JoinName(ReportDir, p.Tests[k].Input);
  CopyReplacing(source, copy);
  Results[k].InputCopy = copy;
}

int TestByTest::RunSolution() {
  const Problem& p = *RunProblem;
  Progress.SetStep("Run solution");
  const std::filesystem::path exe = Join(TestingDir, "Solution.exe");
  CopyReplacing(SolutionExe, exe, true);
  const int seconds = p.TimeLimit.empty() ? -1 : DecimalValue(p.TimeLimit);
  const int memory = DecimalValue(p.MemoryLimit);
  TestResult& r = Results[CurrentTest];
  const int code = RunWithTimeLimit({exe, {}}, TestingDir, SaturatingMultiply(seconds, 1000), memory,
                                    Progress.RunningTimeBar(), &r.SolutionStats, Runner);
  if (code == 0) return 0;
  if (code == RunTimedOut) {
    r.Outcome = kTimeLimitExceeded;
    r.Verdict = "Time limit exceeded";
  } else if (code == RunCannotStart) {
    SetVerdict(kFail, "Fail", "Cannot run solution");
  } else {
    r.Outcome = kRunTimeError;
    r.Verdict = "Run time error";
  }
  return 1;
}

int TestByTest::SaveOutput() {
  const std::filesystem::path copy = Join(ReportDir, "Output" + TwoDigitNumber(CurrentTest) + ".txt");
  if (!CopyReplacing(JoinName(TestingDir, RunProblem->OutputFile), copy)) return 1;
  Results[CurrentTest].OutputCopy = copy;
  return 0;
}

void TestByTest::CopyAnswer() {
  const Problem& p = *RunProblem;
  Progress.SetStep("Copy answer file");
  const Text& answer = p.Tests[CurrentTest].Answer;
  if (answer.empty()) return;
  const std::filesystem::path source = JoinName(p.Folder, answer);
  CopyReplacing(source, Join(TestingDir, "_Answer.txt"));
  const std::filesystem::path copy = JoinName(ReportDir, answer);
  CopyReplacing(source, copy);
  Results[CurrentTest].AnswerCopy = copy;
}

void TestByTest::RestoreInput() {
  const Problem& p = *RunProblem;
  // The checker reads the true input even when the solution changed or deleted its copy.
  CopyReplacing(JoinName(p.Folder, p.Tests[CurrentTest].Input), JoinName(TestingDir, p.InputFile));
}

void TestByTest::RunChecker() {
  Progress.SetStep("Run checker");
  checker_.Check(*RunProblem, CurrentTest, TestingDir, Results[CurrentTest], ui_, Runner);
}

int TestByTest::ReadCheckerResult() {
  return korvane::ReadCheckerResult(Join(TestingDir, "result.xml"), Results[CurrentTest],
                                    RunProblem->Tests[CurrentTest].Points, ui_);
}

std::string TestByTest::ReportText() const { return ReportPage(*this); }

RunTotals TestByTest::Totals() const { return korvane::Totals(*this); }

int TestByTest::GenerateReport(bool open) {
  Progress.SetStep("Generate report");
  if (!RunProblem || !WriteReportPage(*this, ui_)) return kResultFailed;
  if (open) StartShellCommand(Join(ReportDir, "report.html"));
  return kResultOk;
}

}  // namespace korvane
