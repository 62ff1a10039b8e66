#include "supervisor/Jobs.h"

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "supervisor/Child.h"
#include "supervisor/Closer.h"
#include "supervisor/Memory.h"
#include "supervisor/Spare.h"
#include "supervisor/Tree.h"

namespace kr {

Job gJobs[kMaxChildren];
int gSocket = kSocketFd;

namespace {

bool gSlotUsed[kMaxChildren];

const char* const* WritesOf(const Child& c, const char** out) {
  const char* at = c.writes;
  for (int i = 0; i < c.writeCount; ++i) {
    out[i] = at;
    at += strlen(at) + 1;
  }
  return out;
}

bool IsChildPid(pid_t pid) {
  for (const Job& j : gJobs)
    for (int i = 0; j.used && i < j.count; ++i)
      if (j.child[i].running && j.child[i].pid == pid) return true;
  return false;
}

// Ends every process handed to us (outside the box: a leftover that left its group) and
// what those leave in turn, reaping them all. A job's own child is not a leftover.
void EndLeftovers() {
  for (int round = 0; round < 1000; ++round) {
    char file[64], list[8192];
    snprintf(file, sizeof file, "/proc/self/task/%d/children", int(getpid()));
    if (!ReadText(file, list, sizeof list)) return;
    pid_t strays[512];
    int count = 0;
    for (char* at = list; *at && count < 512;) {
      char* end;
      const long pid = strtol(at, &end, 10);
      if (end == at) break;
      at = end;
      if (pid > 0 && !IsChildPid(pid_t(pid))) strays[count++] = pid_t(pid);
    }
    if (count == 0) return;
    for (int i = 0; i < count; ++i) {
      kill(-strays[i], SIGKILL);
      kill(strays[i], SIGKILL);
    }
    for (int i = 0; i < count; ++i) WaitFor(strays[i]);
  }
}

bool NeedsMeasure(const Child& c) {
  return c.running && c.endedBy == kEndedByItself &&
         (c.spec.TimeRule == kTimeByCpu || (gRun.pollMemory && c.spec.MemoryLimitBytes > 0) || c.cgroup ||
          c.spec.OutputLimitBytes > 0);
}

// The wall clock's limit (or, under kTimeByCpu, its cap), counted from the program's
// start; a child still in its own steps (its exec not yet done: it may still fail to
// start, whatever its limit) is looked at again soon, and one that stays there long
// past its limit is ended.
int64_t WallDeadline(const Child& c, int64_t now) {
  if (c.spec.WallLimitNs < 0) return INT64_MAX;
  const ChildReport& r = gReports[c.slot];
  if (r.startNs && r.execed) return r.startNs + c.spec.WallLimitNs;
  const int64_t first = c.spawnNs + c.spec.WallLimitNs;
  if (now < first) return first;
  return now - first > 10000 * kNsPerMs ? now : now + kNsPerMs;
}

TreeProcess gTree[kMaxTree];

// What of a tree's processor time is the tester's: its box init's (unless the init left
// the tree's figures itself, which leave its own out), and its program's own steps
// before the exec.
int64_t TestersCpuNs(const ChildReport& r) {
  return (gRun.box && !r.treeReaped ? r.selfCpuNs : 0) + r.programCpuNs;
}

// The processor time of the tree that TreeOf left in gTree, as its last measure.
void MeasureCpu(Child& c, int count) {
  const int64_t cpu = TreeCpuNs(gTree, count) - TestersCpuNs(gReports[c.slot]);
  if (cpu > c.cpuNs) c.cpuNs = cpu;
}

// When a child is measured next: kTickMs after its start, and then every kTickMs.
int64_t NextMeasure(Child& c) {
  if (!c.nextMeasureNs) {
    const int64_t start = gReports[c.slot].startNs;
    c.nextMeasureNs = (start ? start : c.spawnNs) + kTickMs * kNsPerMs;
  }
  return c.nextMeasureNs;
}

void Measure(Child& c, int64_t now) {
  const ChildReport& r = gReports[c.slot];
  c.nextMeasureNs = now + kTickMs * kNsPerMs;
  if (!r.startNs) return;
  ++c.measures;
  // The kernel ended one of its processes at the cgroup's limit: the rest go too.
  if (c.cgroup && CgroupEndedIt(c.slot, c.oomBefore)) return EndChild(c, kEndedByMemoryBound);
  TreeProcess* tree = gTree;
  const int count = TreeOf(c.pid, tree, kMaxTree);
  if (c.spec.TimeRule == kTimeByCpu) {
    MeasureCpu(c, count);
    if (c.cpuNs >= c.spec.CpuLimitNs) return EndChild(c, kEndedByCpuLimit);
  }
  const int64_t tmpfs = gRun.box ? BoxTmpfsBytes(c.pid) : 0;
  const int64_t memoryLimit = c.spec.MemoryLimitBytes;
  if (gRun.pollMemory && memoryLimit > 0) {
    int64_t memory = TreeMemoryBytes(tree, count, false) + tmpfs;
    // Pages shared after a fork count once: measured again, more exactly, near the limit.
    if (memory > memoryLimit && count > 1) memory = TreeMemoryBytes(tree, count, true) + tmpfs;
    if (memory > c.peakBytes) c.peakBytes = memory;
    if (memory > memoryLimit) return EndChild(c, kEndedByMemoryBound);
  }
  // What it wrote, less often: each file is bound by RLIMIT_FSIZE meanwhile.
  if (c.spec.OutputLimitBytes > 0 && c.measures % 4 == 0) {
    const char* writes[kMaxFolders];
    WritesOf(c, writes);
    int64_t bytes = tmpfs - c.baseOutputBytes;
    for (int i = 0; i < c.writeCount; ++i) bytes += FolderBytes(writes[i]);
    if (bytes > c.spec.OutputLimitBytes) EndChild(c, kEndedByOutputBound);
  }
}

void CompleteJob(Job& job) {
  Answer answer{};
  answer.Kind = kEnded;
  answer.Id = job.id;
  for (int i = 0; i < job.count; ++i) {
    if (job.child[i].errors) EndRelay(*job.child[i].errors);
    job.child[i].errors = nullptr;
    answer.Children[i] = job.child[i].end;
  }
  for (int i = 0; i < 2; ++i)
    if (job.relays[i]) {
      answer.RelayedBytes[i] = job.relays[i]->total;
      EndRelay(*job.relays[i]);
      job.relays[i] = nullptr;
    }
  answer.FirstEnded = job.count == 2 && answer.Children[1].EndNs < answer.Children[0].EndNs ? 1 : 0;
  job.used = false;
  Send(answer);
  for (int i = 0; i < job.count; ++i) HandOver(job.child[i].mountNamespace);
}

// An init told its tree's end and goes on to its own: its slot is given back once it is
// reaped, so that no other child joins its cgroup or its report meanwhile.
struct Dying {
  pid_t pid;  // 0: none
  int slot;
};
Dying gDying[kMaxChildren];

void KeepSlotUntilReaped(pid_t pid, int slot) {
  for (Dying& d : gDying)
    if (!d.pid) {
      d = {pid, slot};
      return;
    }
  gSlotUsed[slot] = false;  // cannot be: a slot each
}

bool ReapedDying(pid_t pid) {
  for (Dying& d : gDying)
    if (d.pid == pid) {
      gSlotUsed[d.slot] = false;
      d.pid = 0;
      return true;
    }
  return false;
}

void CloseTold(Child& c) {
  if (c.told >= 0) close(c.told);
  c.told = -1;
}

// usage: its init's, once reaped (initReaped); where the init reaped the tree itself, the
// figures it left in the report stand instead.
void FinishChild(Job& job, Child& c, int status, const rusage& usage, bool initReaped, int64_t now) {
  c.running = false;
  const ChildReport& r = gReports[c.slot];
  ChildEnd& e = c.end;
  e.Step = r.step;
  e.Errno = r.err;
  e.Status = gRun.box && r.ended ? r.status : status;
  e.StartNs = r.startNs;
  // A child the supervisor ended ended then, whenever the last of its tree was reaped.
  e.EndNs = gRun.box && r.ended ? r.endNs : c.endNs ? c.endNs : now;
  e.WallNs = e.StartNs ? e.EndNs - e.StartNs : 0;
  const int64_t cpu = (r.treeReaped ? r.treeCpuNs : CpuNsOf(usage)) - TestersCpuNs(r);
  // What its killed processes used is in no rusage that comes back: the last measure has it.
  e.CpuNs = cpu > c.cpuNs ? cpu : c.cpuNs;
  if (e.CpuNs < 0) e.CpuNs = 0;
  e.PeakKiB = r.treeReaped ? long(r.treeMaxRssKiB) : usage.ru_maxrss;
  if (c.peakBytes / 1024 > e.PeakKiB) e.PeakKiB = c.peakBytes / 1024;
  if (c.cgroup && c.endedBy == kEndedByItself && CgroupEndedIt(c.slot, c.oomBefore)) c.endedBy = kEndedByMemoryBound;
  e.EndedBy = c.endedBy;
  CloseTold(c);
  if (initReaped) {
    gSlotUsed[c.slot] = false;
  } else {
    KeepSlotUntilReaped(c.pid, c.slot);
  }
  if (++job.ended == job.count) CompleteJob(job);
}

Child* FindChild(pid_t pid, Job** job) {
  for (Job& j : gJobs)
    for (int i = 0; j.used && i < j.count; ++i)
      if (j.child[i].running && j.child[i].pid == pid) {
        *job = &j;
        return &j.child[i];
      }
  return nullptr;
}

}  // namespace

void Send(const Answer& answer) {
  while (send(gSocket, &answer, sizeof answer, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

void Refuse(uint32_t id, uint32_t refusal, int err) {
  Answer answer{};
  answer.Kind = kRefused;
  answer.Id = id;
  answer.Refusal = refusal;
  answer.Children[0].Errno = err;
  Send(answer);
}

int FreeSlot() {
  for (uint32_t i = 0; i < kMaxChildren; ++i)
    if (!gSlotUsed[i]) {
      gSlotUsed[i] = true;
      return int(i);
    }
  return -1;
}

void ReleaseSlot(int slot) { gSlotUsed[slot] = false; }

void EndChild(Child& c, uint32_t endedBy) {
  if (!c.running) return;
  if (c.endedBy == kEndedByItself) c.endedBy = endedBy;
  if (!c.endNs) c.endNs = NowNs();
  // What its processes used goes with them (no rusage that comes back counts them): a
  // tree ended by any limit is measured once more.
  if (gReports[c.slot].startNs) MeasureCpu(c, TreeOf(c.pid, gTree, kMaxTree));
  // In the box, its init's end ends its namespace and every process in it.
  if (!gRun.box) kill(-c.pid, SIGKILL);
  kill(c.pid, SIGKILL);
  if (!gRun.box && c.cgroup) KillCgroup(c.slot);
}

void CheckLimits(int64_t now) {
  for (Job& j : gJobs)
    for (int i = 0; j.used && i < j.count; ++i) {
      Child& c = j.child[i];
      if (!c.running || c.endedBy != kEndedByItself) continue;
      if (WallDeadline(c, now) <= now) {
        EndChild(c, c.spec.TimeRule == kTimeByCpu ? kEndedByWallCap : kEndedByTimeLimit);
        continue;
      }
      if (NeedsMeasure(c) && NextMeasure(c) <= now) Measure(c, now);
    }
}

int64_t NextCheck(int64_t now) {
  int64_t next = INT64_MAX;
  for (Job& j : gJobs)
    for (int i = 0; j.used && i < j.count; ++i) {
      Child& c = j.child[i];
      if (!c.running || c.endedBy != kEndedByItself) continue;
      const int64_t deadline = WallDeadline(c, now);
      if (deadline < next) next = deadline;
      if (NeedsMeasure(c) && NextMeasure(c) < next) next = NextMeasure(c);
    }
  return next;
}

void ReapChildren() {
  for (;;) {
    siginfo_t info{};
    if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT | __WALL) != 0 || info.si_pid == 0) return;
    const pid_t pid = info.si_pid;
    Job* job = nullptr;
    Child* c = FindChild(pid, &job);
    // Outside the box the program leads its group: while it is a zombie, not yet reaped,
    // its group's id cannot be taken by another process, and the group is killed first.
    if (c && !gRun.box) {
      kill(-pid, SIGKILL);
      if (c->cgroup) KillCgroup(c->slot);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, __WALL, &usage) < 0 && errno == EINTR) {
    }
    const int64_t now = NowNs();
    if (!c) {
      // An init that told its tree's end; a spare whose setup failed; else a leftover
      // handed to us.
      if (!ReapedDying(pid)) SpareEnded(pid);
      continue;
    }
    if (!gRun.box) EndLeftovers();
    FinishChild(*job, *c, status, usage, true, now);
  }
}

namespace {

struct Waiting {
  Relay* relay;
  int first, count;
};
Waiting gWaiting[4 * kMaxChildren];
int gWaitingCount = 0;

void AddWaits(Relay* r, pollfd* fds, int room, int* used) {
  if (!r || *used + 2 > room || gWaitingCount == int(sizeof gWaiting / sizeof gWaiting[0])) return;
  const int n = RelayWaits(*r, fds + *used);
  if (n == 0) return;
  gWaiting[gWaitingCount++] = {r, *used, n};
  *used += n;
}

}  // namespace

int RelayWaits(pollfd* fds, int room) {
  gWaitingCount = 0;
  int used = 0;
  for (Job& j : gJobs) {
    if (!j.used) continue;
    for (int i = 0; i < 2; ++i) AddWaits(j.relays[i], fds, room, &used);
    for (int i = 0; i < j.count; ++i) AddWaits(j.child[i].errors, fds, room, &used);
  }
  return used;
}

void MoveRelays(const pollfd* fds, int) {
  for (int i = 0; i < gWaitingCount; ++i) RelayMove(*gWaiting[i].relay, fds + gWaiting[i].first, gWaiting[i].count);
}

namespace {

struct Telling {
  Job* job;
  Child* child;
};
Telling gTelling[kMaxChildren];

}  // namespace

int ToldWaits(pollfd* fds, int room) {
  int used = 0;
  for (Job& j : gJobs)
    for (int i = 0; j.used && i < j.count && used < room; ++i)
      if (j.child[i].running && j.child[i].told >= 0) {
        fds[used] = {j.child[i].told, POLLIN, 0};
        gTelling[used++] = {&j, &j.child[i]};
      }
  return used;
}

void Told(const pollfd* fds, int count) {
  for (int i = 0; i < count; ++i) {
    Child& c = *gTelling[i].child;
    if (!fds[i].revents || !c.running || c.told != fds[i].fd) continue;
    char said;
    const bool told = recv(c.told, &said, 1, MSG_DONTWAIT) == 1 && gReports[c.slot].treeReaped;
    if (told) {
      FinishChild(*gTelling[i].job, c, 0, rusage{}, false, NowNs());
    } else {
      CloseTold(c);  // its init ended otherwise (killed): its reap tells
    }
  }
}

void EndEverything() {
  DropSpares();
  for (Job& j : gJobs)
    for (int i = 0; j.used && i < j.count; ++i) EndChild(j.child[i], kEndedByItself);
  for (Job& j : gJobs)
    for (int i = 0; j.used && i < j.count; ++i)
      if (j.child[i].running) {
        WaitFor(j.child[i].pid);
        j.child[i].running = false;
      }
  EndLeftovers();
  RemoveCgroups();
  _exit(0);
}

}  // namespace kr
