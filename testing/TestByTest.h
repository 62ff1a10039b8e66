#pragma once
// One testing run: Run carries the chosen tests out one after another and GenerateReport
// writes report.html. Where each step lives:
//   selection of tests       TestSelection.h
//   per-test steps           TestByTest.cpp (copy input, run solution, save output, copy answer)
//   the checker              CheckerRunner.h, its result file CheckerResult.h
//   the report and totals    Report.h
//   setting a run up         StartRun.h

#include <functional>

#include "base/SetupPaths.h"
#include "base/Ui.h"
#include "testing/CheckerRunner.h"
#include "testing/RunRecord.h"
#include "testing/TestingProgress.h"

namespace korvane {

class TestByTest : public RunRecord {
 public:
  // Empties the report directory (the construction resets the run).
  TestByTest(const SetupPaths& paths, Ui& ui);

  TestingProgress Progress;
  // How programs are run: the command line measures memory, tests may force polling.
  RunnerOptions Runner;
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

  // The steps of one test, in their order.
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

  const SetupPaths& paths_;
  Ui& ui_;
  CheckerRunner checker_;
};

}  // namespace korvane
