#pragma once
// One testing run: the problem and solution under test, the tests chosen, and one
// result per test; Run carries it out and GenerateReport writes report.html.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "base/SetupPaths.h"
#include "base/Ui.h"
#include "problem/Problem.h"
#include "testing/ProcessRunner.h"
#include "testing/TestOutcome.h"
#include "testing/TestingProgress.h"

namespace korvane {

struct TestResult {
  int32_t Selected = 0;
  std::filesystem::path InputCopy;  // copies in ReportDir; empty when none was made
  std::filesystem::path OutputCopy;
  std::filesystem::path AnswerCopy;
  TestOutcome Outcome = kNotTested;
  Text Verdict;
  Text Comment;
  int32_t Points = 0;
  RunStats SolutionStats;  // what the runner saw of the solution on this test
};

// The totals of a run as the report's result table shows them.
struct RunTotals {
  int32_t TotalTests = 0;
  int Runs = 0;
  int Ok = 0;
  bool BonusEarned = false;  // every test of the problem accepted in this run
  int32_t Bonus = 0;
  int64_t Points = 0;  // the bonus included when earned
};

class TestByTest {
 public:
  // Empties the report directory (the construction resets the run).
  TestByTest(const SetupPaths& paths, Ui& ui);

  std::filesystem::path SolutionExe;
  std::filesystem::path ReportDir;
  std::filesystem::path TestingDir;
  std::array<TestResult, kMaxTests + 1> Results;
  // The problem of the run: its own copy, so that a later load elsewhere never
  // changes what this run's report says. Null until the first run is set up.
  std::unique_ptr<const Problem> RunProblem;
  int32_t CurrentTest = 0;
  TestingProgress Progress;
  // Called after each tested test with its number (the command line prints a line).
  std::function<void(int)> AfterTest;

  void SetRunProblem(const Problem& problem);

  void Reset();
  void ClearSelection();
  void SelectAll();
  void SelectTest(int n);
  void SelectList(const Text& text);

  void Run();
  // Writes ReportDir + "report.html" and, when open is set, opens it. 1 when no run was
  // set up or the page cannot be written (the user is told), else 0.
  int GenerateReport(bool open = true);
  // The page GenerateReport writes.
  std::string ReportText() const;
  RunTotals Totals() const;

  // The steps of Run, in their order.
  void CopyInput(int k);
  int RunSolution();
  int SaveOutput();
  void CopyAnswer();
  void RestoreInput();
  void RunChecker();
  int ReadCheckerResult();

 private:
  void RunOneTest(int k);
  bool FileNamesStayInside(int k) const;
  void SetVerdict(TestOutcome outcome, const Text& verdict, const Text& comment);
  bool RunCheckerAsTestlib(const CommandLine& command);

  const SetupPaths& paths_;
  Ui& ui_;
  // The checker found to speak testlib's "-appes" during this run, by path and change time.
  struct CheckerFile {
    std::filesystem::path Path;
    std::filesystem::file_time_type Changed;
    bool operator==(const CheckerFile&) const = default;
  };
  std::optional<CheckerFile> testlibChecker_;
};

// The run whose checker's result file is being read.
extern TestByTest* ResultRun;

}  // namespace korvane
