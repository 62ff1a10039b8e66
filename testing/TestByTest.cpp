// The run's state and the steps of one test.
#include "testing/TestByTest.h"


#include "base/Boundary.h"
#include "base/ClearDirectory.h"
#include "base/FileCopy.h"
#include "base/Results.h"
#include "testing/CheckerResult.h"
#include "testing/Report.h"
#include "testing/SandboxNote.h"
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

SandboxSettings TestByTest::SandboxFromConfig(std::string* unknownUser) const {
  SandboxSettings sandbox;
  sandbox.On = Config.Sandbox;
  sandbox.ExtraRead = Config.SandboxRead;
  sandbox.MaxLandlockAbi = MaxLandlockAbi;
  if (!Config.SandboxUser.empty() && RunsAsRoot()) {
    sandbox.User = LookUpUser(Config.SandboxUser);
    if (!sandbox.User) *unknownUser = Config.SandboxUser;
  }
  return sandbox;
}

bool TestByTest::StartSupervisor() {
  std::string lookedIn;
  if (!FindSupervisor(&lookedIn)) {
    ui_.Message("Cannot find korvane-run (looked for " + lookedIn + ")");
    return false;
  }
  std::string unknownUser;
  supervisor_ = std::make_unique<Supervisor>(SandboxFromConfig(&unknownUser));
  if (!supervisor_->Start()) {
    ui_.Message("Cannot start korvane-run");
    return false;
  }
  const Text note = SandboxNote(supervisor_->Info(), supervisor_->Sandbox(), unknownUser);
  Progress.SetSandboxNote(note);
  if (!note.empty() && OnSandboxNote) OnSandboxNote(note);
  return true;
}

bool TestByTest::Run() {
  const int last = RunProblem ? RunProblem->LastTest() : 0;
  bool any = false;
  for (int k = 1; k <= last; ++k) any = any || Results[k].Selected;
  if (any && !StartSupervisor()) {
    Reset();
    return false;
  }
  Progress.SetVisible(true);
  Progress.SetTestCount(last);
  Progress.SetLastResult("");
  Reset();
  checker_.Forget();
  for (int k = 1; k <= last; ++k) {
    Progress.SetCurrentTest(k);
    if (!Results[k].Selected) continue;
    RunOneTest(k);
    Progress.SetLastResult(Results[CurrentTest].Verdict, Results[CurrentTest].SolutionStats);
    if (AfterTest) AfterTest(k);
  }
  supervisor_.reset();
  Progress.SetVisible(false);
  return true;
}

void TestByTest::RunOneTest(int k) {
  if (!FileNamesStayInside(k)) {
    CurrentTest = k;
    SetVerdict(kFail, "Fail", "Bad file name in problem");
    return;
  }
  CopyInput(k);
  // The supervisor died under an earlier test: this one gets a new one.
  if (!supervisor_->Running() && !supervisor_->Start()) {
    SetVerdict(kFail, "Fail", kSupervisorEnded);
    return;
  }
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

ChildLimits TestByTest::SolutionLimits() const {
  const Problem& p = *RunProblem;
  const int seconds = p.TimeLimit.empty() ? -1 : DecimalValue(p.TimeLimit);
  const int memoryMiB = DecimalValue(p.MemoryLimit);
  ChildLimits limits;
  limits.WallMs = SaturatingMultiply(seconds, 1000);
  limits.MemoryBytes = memoryMiB > 0 ? int64_t(memoryMiB) << 20 : 0;
  limits.OutputFileBytes = int64_t(Config.OutputLimitMb) << 20;
  return limits;
}

int TestByTest::RunSolution() {
  Progress.SetStep("Run solution");
  const std::filesystem::path exe = Join(TestingDir, "Solution.exe");
  CopyReplacing(SolutionExe, exe, true);
  TestResult& r = Results[CurrentTest];
  ChildRequest request;
  request.Command = {exe, {}};
  request.WorkingDirectory = TestingDir;
  request.Limits = SolutionLimits();
  request.WriteFolders = {TestingDir};
  const int code = supervisor_->Run(request, Progress.RunningTimeBar(), &r.SolutionStats);
  const RunStats& stats = r.SolutionStats;
  const ChildLimits& limits = request.Limits;
  if (code == RunSupervisorEnded) {
    SetVerdict(kFail, "Fail", kSupervisorEnded);
  } else if (code == RunCannotStart) {
    SetVerdict(kFail, "Fail", "Cannot run solution");
  } else if (code == RunTimedOut || (limits.WallMs >= 0 && stats.WallSeconds * 1000 > double(limits.WallMs))) {
    SetVerdict(kTimeLimitExceeded, "Time limit exceeded", "");
  } else if (limits.MemoryBytes > 0 &&
             (stats.KilledByMemoryBound || int64_t(stats.PeakMemoryKiB) * 1024 > limits.MemoryBytes)) {
    SetVerdict(kMemoryLimitExceeded, "Memory limit exceeded", "");
  } else if (stats.KilledByOutputBound || OutputPassedLimit(limits.OutputFileBytes)) {
    SetVerdict(kOutputLimitExceeded, "Output limit exceeded", "");
  } else if (code != 0) {
    SetVerdict(kRunTimeError, "Run time error", "");
  } else {
    return 0;
  }
  return 1;
}

// The solution wrote its output up to the file size bound (and was refused the rest).
bool TestByTest::OutputPassedLimit(int64_t limitBytes) const {
  std::error_code ec;
  const auto size = std::filesystem::file_size(JoinName(TestingDir, RunProblem->OutputFile), ec);
  return !ec && limitBytes > 0 && int64_t(size) >= limitBytes;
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
  ChildLimits limits;
  limits.WallMs = int64_t(Config.CheckerTimeLimitS) * 1000;
  limits.OutputFileBytes = int64_t(Config.OutputLimitMb) << 20;
  checker_.Check(*supervisor_, {*RunProblem, CurrentTest, TestingDir, limits}, Results[CurrentTest], ui_);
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
