#pragma once
// The one way a run starts, for the desktop, the command line and the tools alike.

#include <filesystem>
#include <optional>

#include "testing/TestByTest.h"

namespace korvane {

struct TestChoice {
  enum Mode { None, All, List, One };
  Mode Chosen = All;
  Text ListText;    // for List, as SelectList reads it
  int OneTest = 0;  // for One
};

struct RunRequest {
  std::filesystem::path Solution;
  TestChoice Tests;
  bool OpenReport = true;
  std::optional<Language> Lang;  // none: the executable
};

// StartRun's result when no test could run (korvane-run is missing); the user was told.
inline constexpr int kRunNotStarted = -1;

// Sets run up for problem and the request, runs every chosen test and writes the report.
// Returns what GenerateReport returned, or kRunNotStarted.
int StartRun(TestByTest& run, const Problem& problem, const RunRequest& request);

}  // namespace korvane
