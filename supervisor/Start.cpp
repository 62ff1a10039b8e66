// Starting a request's children: each folder in the box, its Landlock ruleset, its
// cgroup, its standard streams (and a pair's pipes through the supervisor), then the fork.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "supervisor/Box.h"
#include "supervisor/Child.h"
#include "supervisor/Closer.h"
#include "supervisor/Jobs.h"
#include "supervisor/Landlock.h"
#include "supervisor/Memory.h"
#include "supervisor/Spare.h"
#include "supervisor/Tree.h"

namespace kr {

extern int gNull;

namespace {

Parsed gParsed;  // the request being started; its children have what they need of it

// What is made for one child before its fork, and closed after it.
struct Prepared {
  Launch launch;
  bool ownedRuleset;
  int childEnds[3];  // pipe ends and files for the child, closed here once it runs
  Spare spare;       // the box init made ahead that it starts in, when spare.pid
};

void ClosePrepared(Prepared& p) {
  if (p.ownedRuleset && p.launch.ruleset >= 0) close(p.launch.ruleset);
  p.ownedRuleset = false;
  for (int& fd : p.childEnds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

// A standard stream: a file in the child's own folders is opened by the child with its
// own rights (-1 here); one outside them is the tester's, opened here; none is /dev/null.
int StreamFor(const ChildPart& c, const char* file, bool writing, int* err) {
  if (!*file) return gNull;
  if (InFolders(c, file, writing)) return -1;
  const int fd = OpenOnHost(file, writing ? O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW : O_RDONLY, 0600);
  if (fd < 0) *err = errno;
  return fd;
}

bool Pipe(int ends[2]) { return pipe2(ends, O_CLOEXEC) == 0; }

// The child's streams; its standard error through a relay when it is to be kept.
uint32_t PrepareStreams(Child& c, const ChildPart& part, Prepared& p, bool paired, int* err) {
  Launch& l = p.launch;
  if (!paired) {
    for (int i = 0; i < 2; ++i) {
      l.streams[i] = StreamFor(part, i == 0 ? part.input : part.output, i == 1, err);
      if (l.streams[i] >= 0 && l.streams[i] != gNull) p.childEnds[i] = l.streams[i];
    }
    if (*err) return kRefusedFile;
  }
  l.streams[2] = gNull;
  if ((part.spec.Flags & kErrorsToOutput) || !*part.errors) return 0;
  const int keep = OpenOnHost(part.errors, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
  int ends[2];
  if (keep < 0 || !Pipe(ends)) {
    *err = errno;
    if (keep >= 0) close(keep);
    return kRefusedFile;
  }
  c.errors = NewRelay(ends[0], -1, keep);
  if (!c.errors) {
    close(ends[0]);
    close(ends[1]);
    close(keep);
    return kRefusedBusy;
  }
  l.streams[2] = p.childEnds[2] = ends[1];
  return 0;
}

// The pair's two ways through the supervisor: the first's output to the second's input
// and the second's output to the first's input.
uint32_t JoinPair(Job& job, Prepared* p, int* err) {
  for (int way = 0; way < 2; ++way) {
    int fromChild[2], toChild[2];
    const int keep = OpenOnHost(gParsed.kept[way], O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (keep < 0 || !Pipe(fromChild) || !Pipe(toChild)) {
      *err = errno;
      if (keep >= 0) close(keep);
      return kRefusedFile;
    }
    job.relays[way] = NewRelay(fromChild[0], toChild[1], keep);
    if (!job.relays[way]) return kRefusedBusy;
    Prepared& writer = p[way];
    Prepared& reader = p[1 - way];
    writer.launch.streams[1] = writer.childEnds[1] = fromChild[1];
    reader.launch.streams[0] = reader.childEnds[0] = toChild[0];
  }
  return 0;
}

void NoteWrites(Child& c, const ChildPart& part) {
  size_t at = 0;
  c.writeCount = 0;
  for (uint32_t i = 0; i < part.spec.WriteCount; ++i) {
    const size_t n = strlen(part.writes[i]) + 1;
    if (at + n > sizeof c.writes) break;
    memcpy(c.writes + at, part.writes[i], n);
    at += n;
    ++c.writeCount;
  }
  c.baseOutputBytes = 0;
  if (part.spec.OutputLimitBytes > 0)
    for (uint32_t i = 0; i < part.spec.WriteCount; ++i) c.baseOutputBytes += FolderBytes(part.writes[i]);
}

uint32_t Prepare(Child& c, const ChildPart& part, Prepared& p, int* err) {
  memset(&c, 0, sizeof c);
  c.mountNamespace = -1;
  c.told = -1;
  c.spec = part.spec;
  c.slot = -1;
  c.pid = -1;
  p.launch.part = &part;
  p.launch.ruleset = p.launch.cgroupProcs = -1;
  p.launch.cpu = gParsed.header.Cpu;
  for (int i = 0; i < 3; ++i) p.launch.streams[i] = p.childEnds[i] = -1;
  p.ownedRuleset = false;
  p.spare.pid = 0;
  // Its folders in the box first: a spare that holds the box from before is no use.
  if ((*err = PutInBox(part)) != 0) return kRefusedFolder;
  const bool spare = TakeSpare(&p.spare) != nullptr;
  c.slot = p.launch.slot = spare ? p.spare.slot : FreeSlot();
  if (c.slot < 0) return kRefusedBusy;
  if (gRun.sandbox && gRun.landlockAbi > 0) p.launch.ruleset = RulesetFor(part, &p.ownedRuleset);
  if (spare) {
    c.cgroup = PrepareJoinedCgroup(c.slot, part.spec.MemoryLimitBytes, &c.oomBefore);
  } else {
    p.launch.cgroupProcs = PrepareCgroup(c.slot, part.spec.MemoryLimitBytes, &c.oomBefore);
    c.cgroup = p.launch.cgroupProcs >= 0;
  }
  if (gRun.switchUser)
    for (uint32_t i = 0; i < part.spec.WriteCount; ++i) GiveFolder(part.writes[i], gRun.uid, gRun.gid);
  NoteWrites(c, part);
  return 0;
}

void Abandon(Job& job, Prepared* p, int count) {
  for (int i = 0; i < count; ++i) {
    Child& c = job.child[i];
    if (c.running) {
      EndChild(c, kEndedByItself);
      WaitFor(c.pid);
      c.running = false;
    }
    if (c.errors) EndRelay(*c.errors);
    c.errors = nullptr;
    if (c.told >= 0) close(c.told);
    c.told = -1;
    HandOver(c.mountNamespace);
    c.mountNamespace = -1;
    if (p[i].spare.pid && !c.running) DropSpare(p[i].spare);
    if (c.slot >= 0) ReleaseSlot(c.slot);
    ClosePrepared(p[i]);
  }
  for (Relay*& r : job.relays) {
    if (r) EndRelay(*r);
    r = nullptr;
  }
}

}  // namespace

// Starts a prepared child, in its spare where it has one.
pid_t StartPrepared(Prepared& p, int child, const char* message, size_t size, int* mountNamespace, int* told) {
  if (!p.spare.pid) {
    const pid_t pid = StartChild(p.launch);
    if (pid > 0 && gRun.box) *mountNamespace = KeepMountNamespace(pid);
    return pid;
  }
  *mountNamespace = p.spare.mountNamespace;
  const pid_t pid = StartInSpare(p.spare, p.launch, child, message, size, told);
  if (pid < 0) *mountNamespace = -1;  // let go of with the spare
  p.spare.pid = 0;
  return pid;
}

void StartJob(char* message, size_t size) {
  Parsed& parsed = gParsed;
  if (uint32_t refusal = Parse(message, size, &parsed)) return Refuse(parsed.header.Id, refusal);
  Job* job = nullptr;
  for (Job& j : gJobs)
    if (!j.used && !job) job = &j;
  if (!job) return Refuse(parsed.header.Id, kRefusedBusy);
  const int count = int(parsed.header.ChildCount);
  memset(job, 0, sizeof *job);
  job->id = parsed.header.Id;
  job->count = count;
  Prepared prepared[2];
  int err = 0;
  uint32_t refusal = 0;
  int made = 0;
  for (; made < count && !refusal; ++made)
    refusal = Prepare(job->child[made], parsed.child[made], prepared[made], &err);
  if (!refusal && count == 2) refusal = JoinPair(*job, prepared, &err);
  for (int i = 0; i < count && !refusal; ++i)
    refusal = PrepareStreams(job->child[i], parsed.child[i], prepared[i], count == 2, &err);
  for (int i = 0; i < count && !refusal; ++i) {
    Child& c = job->child[i];
    c.spawnNs = NowNs();
    c.pid = StartPrepared(prepared[i], i, message, size, &c.mountNamespace, &c.told);
    if (c.pid < 0) {
      err = errno;
      refusal = kRefusedFork;
      break;
    }
    c.running = true;
  }
  if (refusal) {
    Abandon(*job, prepared, made);
    return Refuse(parsed.header.Id, refusal, err);
  }
  job->used = true;
  job->firstEnded = -1;
  for (int i = 0; i < count; ++i) {
    ClosePrepared(prepared[i]);
    MakeCgroupAhead(job->child[i].slot + 1);
  }

}

}  // namespace kr
