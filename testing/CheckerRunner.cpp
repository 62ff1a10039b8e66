#include "testing/CheckerRunner.h"

#include "base/Boundary.h"
#include "base/Results.h"
#include "base/SetupPaths.h"
#include "testing/CheckerResult.h"

namespace korvane {

namespace {

constexpr const char* kResultFile = "result.xml";
constexpr const char* kXmlMode = "-xml";
constexpr const char* kTestlibMode = "-appes";  // what testlib.h checkers take instead

void SetFail(TestResult& r, const Text& comment) {
  r.Outcome = kFail;
  r.Verdict = "Fail";
  r.Comment = comment;
}

}  // namespace

void CheckerRunner::Check(const Problem& p, int k, const std::filesystem::path& testingDir, TestResult& r, Ui& ui,
                          const RunnerOptions& options) {
  CommandLine command{JoinName(p.Folder, p.CheckerExe),
                      {Cp1251ToUtf8(p.InputFile), Cp1251ToUtf8(p.OutputFile), "_Answer.txt", kResultFile, kXmlMode}};
  std::error_code ec;
  const CheckerFile checker{command.Program, std::filesystem::last_write_time(command.Program, ec)};
  if (testlibChecker_ == checker) {
    command.Arguments.back() = kTestlibMode;
    RunAsTestlib(command, p, k, testingDir, r, ui, options);
    return;
  }
  const int code = RunAndWait(command, testingDir, ui, nullptr, options);
  if (code == RunCannotStart) {
    SetFail(r, "Cannot run checker");
  } else if (code != 0) {
    // A testlib.h checker refuses "-xml" without writing a file: ask it its own way once.
    command.Arguments.back() = kTestlibMode;
    if (std::filesystem::exists(Join(testingDir, kResultFile), ec) ||
        !RunAsTestlib(command, p, k, testingDir, r, ui, options))
      SetFail(r, "Error of checker work");
    else
      testlibChecker_ = checker;
  } else if (ReadCheckerResult(Join(testingDir, kResultFile), r, p.Tests[k].Points, ui) != kResultOk) {
    SetFail(r, "Cannot parse result file");
  }
}

// Runs a checker in testlib's mode, where the exit status is itself a verdict and the
// file decides. Returns whether the file was read.
bool CheckerRunner::RunAsTestlib(const CommandLine& command, const Problem& p, int k,
                                 const std::filesystem::path& testingDir, TestResult& r, Ui& ui,
                                 const RunnerOptions& options) {
  RunStats stats;
  const int code = RunAndWait(command, testingDir, ui, &stats, options);
  if (code == RunCannotStart) {
    SetFail(r, "Cannot run checker");
    return false;
  }
  if (!stats.Signaled && ReadCheckerResult(Join(testingDir, kResultFile), r, p.Tests[k].Points, ui) == kResultOk)
    return true;
  SetFail(r, code == 0 ? "Cannot parse result file" : "Error of checker work");
  return false;
}

}  // namespace korvane
