#pragma once
// The job table: what runs for each request, until its answer is sent.
#include <poll.h>
#include <sys/resource.h>
#include <sys/types.h>

#include "supervisor/Relay.h"

namespace kr {

struct Child {
  bool running;  // forked and not reaped yet
  pid_t pid;     // its box init, or outside the box the program itself
  int slot;      // of its report and its cgroup
  ChildSpec spec;
  int64_t spawnNs;
  uint32_t endedBy;
  bool cgroup;  // its memory is bound by the slot's cgroup
  long long oomBefore;
  int64_t endNs;            // when the supervisor ended it, or 0
  int64_t cpuNs;            // of its tree, as last measured
  int64_t nextMeasureNs;    // when its tree is measured next, 0 before it is known
  int measures;             // how often it was
  int64_t peakBytes;        // of its tree, as measured
  int64_t baseOutputBytes;  // what its write folders held when it started
  char writes[4096];        // its write folders, one after another
  int writeCount;
  Relay* errors;  // its standard error, kept
  int mountNamespace;  // its own, kept open past its end (Closer.h), or -1
  int told;            // where its init says that its tree is gone (a spare's), or -1
  ChildEnd end;   // once reaped
};

struct Job {
  bool used;
  uint32_t id;
  int count;
  Child child[2];
  Relay* relays[2];  // a pair's two directions
  int ended;         // how many of its children were reaped
  int firstEnded;
};

extern Job gJobs[kMaxChildren];
extern int gSocket;

void Send(const Answer& answer);
void Refuse(uint32_t id, uint32_t refusal, int err = 0);

// Takes a free report and cgroup slot, or -1; ReleaseSlot gives back one not used.
int FreeSlot();
void ReleaseSlot(int slot);

// Starts the children of a request, or refuses it with its id and why.
void StartJob(char* message, size_t size);

// Ends a child's tree at once, saying why.
void EndChild(Child& c, uint32_t endedBy);
// Limits due by now: the clocks, and each tree's figures every kTickMs from its start.
void CheckLimits(int64_t now);
// When the loop must wake next for CheckLimits, or INT64_MAX.
int64_t NextCheck(int64_t now);
// Reaps every child that ended, answering each request whose children are all gone.
void ReapChildren();
// The relays' descriptors to wait on; MoveRelays after the poll.
int RelayWaits(pollfd* fds, int room);
void MoveRelays(const pollfd* fds, int count);
// The inits' that tell their tree's end; Told after the poll: a child whose init told it
// is answered then, and its init's own end only gives back its slot.
int ToldWaits(pollfd* fds, int room);
void Told(const pollfd* fds, int count);
[[noreturn]] void EndEverything();

}  // namespace kr
