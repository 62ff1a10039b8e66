#pragma once
// What every part of korvane-run shares: the run's settings, found once at its start,
// and small helpers for the clock and for small files. korvane-run is free of the C++
// runtime, so that it starts fast and links nothing of the tester.
#include <sched.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/resource.h>
#include <sys/types.h>

#include "testing/SupervisorProtocol.h"

namespace kr {

using namespace korvane::supervisor;

struct RunConfig {
  bool root;
  bool sandbox;        // --no-sandbox turns every protection off
  bool box;            // the children run in the box (Box.h)
  bool userNamespace;  // the box sits in a user namespace of its own
  bool pollMemory;     // no memory cgroup: the supervisor measures the trees itself
  bool filter;         // the system-call filter can be set
  bool boundingSetEmpty;
  bool etcHidden;      // outside the box, as root: what in /etc is not for everyone reads as empty
  int landlockAbi;
  bool switchUser;     // every child runs as uid:gid (Sandbox_user; the tester is root)
  uid_t uid;
  gid_t gid;
  uint32_t features;   // the hello's
  char** reads;        // Sandbox_read folders, for every child
  int readCount;
  char** hides;        // folders of the installation that no child sees
  int hideCount;
  cpu_set_t allCpus;   // the supervisor's own CPUs, which every child may use
};
extern RunConfig gRun;

inline constexpr int64_t kNsPerMs = 1000000;
// How often the running trees are measured (memory without a cgroup, processor time,
// the output they write).
inline constexpr int kTickMs = 5;

int64_t NowNs();
// User and system time together.
int64_t CpuNsOf(const rusage& used);
bool WriteText(const char* file, const char* text);
bool WriteTextAt(int dir, const char* file, const char* text);
// Reads up to size - 1 bytes of a small file into buf; false when it cannot.
bool ReadText(const char* file, char* buf, size_t size);
bool ReadTextAt(int dir, const char* file, char* buf, size_t size);
// The number after "key " (or "key:") in a text of "key value" lines, or -1.
long long KeyValue(const char* text, const char* key);
// a, b and c one after another into out, cut at its size.
void Concat(char* out, size_t size, const char* a, const char* b, const char* c = "");
void NumberText(char* out, size_t size, long long value);
// Whether path is folder or lies inside it (both without a final "/").
bool IsInside(const char* path, const char* folder);
void WaitFor(pid_t pid);

}  // namespace kr
