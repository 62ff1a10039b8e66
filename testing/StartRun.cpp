#include "testing/StartRun.h"

namespace korvane {

int StartRun(TestByTest& run, const Problem& problem, const RunRequest& request) {
  run.SetRunProblem(problem);
  run.SolutionExe = request.Solution;
  if (request.Lang) run.SolutionLanguage = *request.Lang;
  run.Reset();
  run.ClearSelection();
  switch (request.Tests.Chosen) {
    case TestChoice::None: break;
    case TestChoice::All: run.SelectAll(); break;
    case TestChoice::List: run.SelectList(request.Tests.ListText); break;
    case TestChoice::One: run.SelectTest(request.Tests.OneTest); break;
  }
  if (!run.Run()) return kRunNotStarted;
  return run.GenerateReport(request.OpenReport);
}

}  // namespace korvane
