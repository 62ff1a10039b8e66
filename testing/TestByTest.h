#pragma once
// One testing run: Run carries the chosen tests out one after another and GenerateReport
// writes report.html. Where each step lives:
//   selection of tests       TestSelection.h
//   per-test steps           TestJob.h (copy input, run solution, save output, copy answer)
//   the checker              CheckerRunner.h, its result file CheckerResult.h
//   the report and totals    Report.h
//   setting a run up         StartRun.h

#include <functional>

#include "base/FileLock.h"
#include "base/SetupPaths.h"
#include "base/Settings.h"
#include "base/Ui.h"
#include "testing/CheckerRunner.h"
#include "testing/RunRecord.h"
#include "testing/SolutionBuild.h"
#include "testing/TestingProgress.h"

namespace korvane {

// The sandbox the settings file asks for; a Sandbox_user that is no user is named in
// unknownUser (when given) and left out.
SandboxSettings SandboxOf(const Settings& config, std::string* unknownUser = nullptr);

inline constexpr const char* kWaitingForRun = "Waiting for another run to end";

// The lock that keeps two runs of one installation apart. Without wait, null at once
// (after a message) when another run holds it; with wait, onWait is called first.
std::unique_ptr<FileLock> LockWorkDir(const SetupPaths& paths, bool wait, Ui& ui,
                                      const std::function<void()>& onWait);

class TestByTest : public RunRecord {
 public:
  // Empties the report directory (the construction resets the run).
  TestByTest(const SetupPaths& paths, Ui& ui);

  TestingProgress Progress;
  // The settings file's limits and sandbox for this run.
  Settings Config;
  // Tests pretend a kernel without (some of) Landlock.
  int MaxLandlockAbi = -1;
  // Called after each tested test with its number (the command line prints a line).
  std::function<void(int)> AfterTest;
  // Called once per run with what the sandbox lacks, when it lacks something.
  std::function<void(const Text&)> OnSandboxNote;
  // How the solution is built and run: by default it is an executable.
  Language SolutionLanguage = {"exe", "Exe - executable file", {}, "", ""};
  // The last run's build came from the cache.
  bool LastBuildFromCache = false;
  // Tests run side by side (1: one after another, as the desktop always runs them).
  int Jobs = 1;
  // Another run holds the installation's WorkDir: wait for it (saying so once), or refuse.
  bool WaitForOtherRuns = true;

  // Keeps the WorkDir lock the caller took before constructing this run (whose
  // construction empties the report folder), so that Run need not take it.
  void HoldWorkDir(std::unique_ptr<FileLock> lock);

  void SetRunProblem(const Problem& problem);

  void Reset();
  void ClearSelection();
  void SelectAll();
  void SelectTest(int n);
  void SelectList(const Text& text);

  // Runs every chosen test under a supervisor of the run's own. false when korvane-run
  // cannot be found or started: then no test ran and the user was told.
  bool Run();
  // Writes ReportDir + "report.html" and, when open is set, opens it. 1 when no run was
  // set up or the page cannot be written (the user is told), else 0.
  int GenerateReport(bool open = true);
  // The page GenerateReport writes.
  std::string ReportText() const;
  RunTotals Totals() const;

  // Reads the testing folder's result.xml into the current test's result.
  int ReadCheckerResult();

 private:
  void RunOneTest(int k);
  void RunOneByOne(int last);
  void RunSideBySide(int last);
  bool Build(int last);
  void MarkNotTested(int k);
  bool StartSupervisor();
  bool LockWorkDir();
  bool SolutionInWorkFolders() const;


  const SetupPaths& paths_;
  Ui& ui_;
  CheckerRunner checker_;
  std::unique_ptr<Supervisor> supervisor_;
  std::unique_ptr<FileLock> workLock_;  // for one run
  SolutionForm form_;                   // what each test runs, after a build
  std::unique_ptr<FileLock> heldLock_;  // the caller's, for as long as this object lives
};

}  // namespace korvane
