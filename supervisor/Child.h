#pragma once
// A child's steps between the fork and its program, each named, so that a failure says
// which step failed and why ("landlock_restrict_self: Operation not permitted").
#include <stdint.h>
#include <sys/types.h>

#include "supervisor/Request.h"

namespace kr {

// What a child leaves for the supervisor, in memory the two share (one slot a child).
struct ChildReport {
  volatile int32_t step;       // the step that failed, or kStepNone
  volatile int32_t err;
  volatile int64_t startNs;    // just before its exec: its clock starts here
  volatile int64_t selfCpuNs;  // the box init's own processor time until then
  volatile int64_t endNs;      // when the box init saw its program end
  volatile int32_t status;     // the program's, as the box init reaped it
  volatile int32_t ended;
  volatile int32_t execed;     // its exec succeeded: the program runs
  volatile int64_t programCpuNs;  // the program's own processor time before its exec
  // Left by a spare's init that ended and reaped its whole tree before it says so: the
  // tree's processor time and largest resident size.
  volatile int32_t treeReaped;
  volatile int64_t treeCpuNs;
  volatile int64_t treeMaxRssKiB;
};
extern ChildReport* gReports;  // kMaxChildren slots
void MakeReports();

// What the supervisor prepared for one child.
struct Launch {
  const ChildPart* part;
  int slot;
  int ruleset;      // Landlock's, or -1
  int cgroupProcs;  // the cgroup.procs it joins, or -1
  int streams[3];   // ready descriptors for 0, 1 and 2, or -1 where it opens its own file
  int32_t cpu;      // where to start it, or -1
};

// Forks the child: in the box, an init of its own (pid 1 of a new PID namespace, in new
// mount and IPC namespaces) that runs the program as its child and reaps every process
// of the namespace; outside the box, the program itself, leading a process group. The
// pid, or -1 with errno.
pid_t StartChild(const Launch& launch);

// A box init made ahead, before its child is known (Spare.h): it makes its view of the
// box and joins its slot's cgroup, then waits on control for a SpareStart, with the
// descriptors it names, and finds its request in gSpareRequests at its slot.
struct SpareStart {
  uint32_t size;     // of the request there
  int32_t child;     // which of the request's children it runs
  int32_t ruleset;   // 1: the first descriptor is its Landlock ruleset
  int32_t streams;   // bit k: a descriptor follows for stream k
};
extern char* gSpareRequests;  // kMaxMessage a slot, shared with the spares
[[noreturn]] void RunSpare(int control, int slot, int cgroupProcs);

}  // namespace kr
