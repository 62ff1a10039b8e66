#pragma once
// What korvane-run reports through its pipe. A child spawned from the tester starts its
// life in the tester's memory, so its own peak memory is only known to a parent that is
// small itself: korvane-run starts the solution and reports what wait4 says of it.

#include <cstdint>

namespace korvane {

struct RunHelperReport {
  int32_t Kind;  // kHelperStarted, then kHelperEnded
  int32_t Pid;   // the solution's pid
  int32_t ExecErrno;
  int32_t Status;  // as wait4 gives it
  int64_t PeakMemoryKiB;
  int64_t CpuMicros;
};

inline constexpr int32_t kHelperStarted = 1;
inline constexpr int32_t kHelperEnded = 2;
inline constexpr int kHelperReportFd = 3;
inline constexpr const char* kHelperName = "korvane-run";

}  // namespace korvane
