// Renders the README's screenshots: the main window with the sample base, the progress
// window in the middle of a real run, and the results window after it. Run with QT_QPA_PLATFORM=offscreen:
//   korvane_screenshots OUTDIR
#include <QApplication>
#include <QComboBox>
#include <QPixmap>
#include <filesystem>

#include "app/gui/AppIcon.h"
#include "app/gui/KorvaneDlg.h"
#include "app/gui/ResultsWindow.h"
#include "base/TerminalUi.h"
#include "manager/ProblemCommands.h"
#include "testing/StartRun.h"
#include "testing/gui/ProgressWindow.h"

#include <iostream>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app.setWindowIcon(korvane::AppIcon());
  const std::filesystem::path out = argc > 1 ? argv[1] : "docs";
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "korvane-screenshots";
  std::filesystem::remove_all(root);
  for (const char* sub : {"Problems", "WorkDir/Testing", "WorkDir/Report"})
    std::filesystem::create_directories(root / sub);
  korvane::TerminalUi ui(std::cerr);
  korvane::SetupPaths paths(root.native());
  {
    korvane::ProblemBase setup(paths, ui);
    korvane::AddProblemFromFile(setup, SAMPLE_PROBLEM, ui);
  }
  korvane::Problem current;
  korvane::ProblemBase base(paths, ui);
  korvane::TestByTest run(paths, ui);
  korvane::ProgressWindow progress;
  run.Progress.SetView(&progress);
  korvane::KorvaneDlg window(paths, current, base, run, ui);
  window.findChild<QComboBox*>("SolutionList")->setEditText(CLOCK_PATH);
  window.show();
  window.grab().save(QString::fromStdString((out / "main-window.png").native()));

  current.Load(paths.ProblemsDir.native() + "0001/", ui);
  run.AfterTest = [&](int k) {
    if (k != 6) return;
    run.Progress.SetCurrentTest(7);
    run.Progress.SetStep("Run solution");
    run.Progress.RunningTimeBar().SetRange(0, 1000);
    run.Progress.RunningTimeBar().SetPosition(400);
    progress.grab().save(QString::fromStdString((out / "progress-window.png").native()));
  };
  korvane::StartRun(run, current, {CLOCK_PATH, {}, false});
  run.Progress.SetView(nullptr);
  korvane::ResultsWindow results;
  results.ShowRun(run);
  results.grab().save(QString::fromStdString((out / "results-window.png").native()));
  std::filesystem::remove_all(root);
  return 0;
}
