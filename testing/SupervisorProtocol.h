#pragma once
// What the tester and korvane-run, the run supervisor, say to each other over their
// socket (SOCK_SEQPACKET, one message a datagram). Both sides are built from this one
// header; korvane-run links nothing else of the tester.

#include <cstdint>

namespace korvane::supervisor {

inline constexpr int kSocketFd = 3;  // the supervisor's end of the socket
inline constexpr const char* kProgramName = "korvane-run";
inline constexpr uint32_t kMaxMessage = 64 * 1024;
inline constexpr uint32_t kMaxChildren = 64;

// Request flags.
inline constexpr uint32_t kSandbox = 1;      // Landlock rules, no network, no privileges
inline constexpr uint32_t kSwitchUser = 2;   // run as Uid/Gid (the tester is root)
inline constexpr uint32_t kErrorsToOutput = 4;  // standard error goes where standard output goes

// A request is this header followed by NUL-terminated strings in this order: the program,
// ArgCount arguments, the working directory, the standard input file and the standard
// output file (empty: /dev/null), ReadCount folders to read and execute, WriteCount
// folders to read, write and execute.
struct Request {
  uint32_t Id;
  uint32_t Flags;
  int64_t WallLimitNs;       // negative: none
  int64_t MemoryLimitBytes;  // 0: none; the kernel's bound is set well above it
  int64_t OutputLimitBytes;  // 0: none; each file the child writes
  uint32_t Uid, Gid;
  uint32_t ArgCount, ReadCount, WriteCount;
  int32_t Cpu;  // the CPU the asking thread runs on (a placement hint), or -1
};

// What ended a child, beyond its own exit.
inline constexpr uint32_t kEndedByItself = 0;
inline constexpr uint32_t kEndedByTimeLimit = 1;
inline constexpr uint32_t kEndedByMemoryBound = 2;

// Answer kinds.
// One answer a request, when the child and its group are gone (a child that could not
// start has ExecErrno set), so that a run costs no more wake-ups than it must.
inline constexpr uint32_t kHello = 1;  // first message: what the sandbox has here
inline constexpr uint32_t kEnded = 3;

// Hello's Features bits, beside the Landlock ABI in LandlockAbi.
inline constexpr uint32_t kHasNetworkNamespace = 1;
inline constexpr uint32_t kHasCgroupV1Memory = 2;
inline constexpr uint32_t kHasCgroupV2Memory = 4;
inline constexpr uint32_t kRunsAsRoot = 8;

struct Answer {
  uint32_t Kind;
  uint32_t Id;
  int32_t ExecErrno;  // nonzero: the program could not be started
  int32_t Status;     // as wait4 gives it
  int64_t StartNs;    // CLOCK_MONOTONIC
  int64_t WallNs;
  int64_t CpuMicros;
  int64_t PeakKiB;
  uint32_t EndedBy;
  uint32_t LandlockAbi;  // hello only
  uint32_t Features;     // hello only
  uint32_t Reserved;
};

}  // namespace korvane::supervisor
