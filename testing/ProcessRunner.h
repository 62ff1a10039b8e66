#pragma once
// Running child programs: the solution under a time limit, the checker without one,
// and documents handed to the desktop's opener. No shell is involved anywhere.

#include <filesystem>
#include <string>
#include <vector>

#include "base/Ui.h"
#include "testing/ProgressBar.h"

namespace korvane {

// Reserved results of the waiting operations; every other value is the child's exit code.
inline constexpr int RunCannotStart = -25;
inline constexpr int RunTimedOut = -26;

// A program and its arguments, passed as an argument vector.
struct CommandLine {
  std::filesystem::path Program;
  std::vector<std::string> Arguments;
};

// What the runner saw of a child, beyond its exit code.
struct RunStats {
  bool Started = false;
  bool Signaled = false;  // ended by a signal (its exit code is then 128 + the signal)
  double WallSeconds = 0;
  double CpuSeconds = 0;  // user + system
  // Only known for a run under MeasureSolutionMemory: a child spawned straight from the
  // tester starts in the tester's memory, and the kernel counts that as the child's peak.
  bool MemoryMeasured = false;
  long PeakMemoryKiB = 0;
};

// How programs are run; passed in by whoever starts them.
struct RunnerOptions {
  // Wait by polling instead of through a pidfd, as on kernels that refuse pidfd_open.
  bool ForcePolling = false;
  // Run each time-limited program under korvane-run, a small program of ours that alone
  // can tell its true peak memory. It costs one more process per run, so only the
  // command line, which shows the figure, asks for it.
  bool MeasureMemory = false;
};

// korvane-run beside this program, or empty when it is not there.
const std::string& HelperPath();

// Runs the program in workingDirectory (the current one when empty) and waits without
// limit. A failed start shows the errno through ui and gives RunCannotStart.
int RunAndWait(const CommandLine& command, const std::filesystem::path& workingDirectory, Ui& ui,
               RunStats* stats = nullptr, const RunnerOptions& options = {});

// Runs the program for at most limitMs of wall time (a negative limit is in effect none),
// moving timeBar once a second. memoryLimit is accepted and not applied.
int RunWithTimeLimit(const CommandLine& command, const std::filesystem::path& workingDirectory,
                     int limitMs, int memoryLimit, ProgressBar& timeBar, RunStats* stats = nullptr,
                     const RunnerOptions& options = {});

// Opens a document with the desktop's opener (KORVANE_OPENER, else xdg-open), detached.
// Failures stay silent.
void StartShellCommand(const std::filesystem::path& document);

}  // namespace korvane
