#include "supervisor/Child.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "supervisor/Box.h"
#include "supervisor/Filter.h"
#include "supervisor/Landlock.h"
#include "supervisor/Memory.h"

namespace kr {

ChildReport* gReports = nullptr;
char* gSpareRequests = nullptr;

void MakeReports() {
  void* shared = mmap(nullptr, sizeof(ChildReport) * kMaxChildren, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                      -1, 0);
  gReports = shared == MAP_FAILED ? nullptr : static_cast<ChildReport*>(shared);
  // Only the pages of the requests written are ever touched.
  shared = mmap(nullptr, size_t(kMaxMessage) * kMaxChildren, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  gSpareRequests = shared == MAP_FAILED ? nullptr : static_cast<char*>(shared);
}

namespace {

// Each failure ends the child with its step and errno left in its report, where the
// supervisor reads them once the child is gone.
[[noreturn]] void Fail(const Launch& l, Step step) {
  ChildReport& r = gReports[l.slot];
  r.err = errno ? errno : EINVAL;
  r.step = step;
  _exit(127);
}

using StepFunction = bool (*)(const Launch&);
struct NamedStep {
  Step step;
  StepFunction run;
};

void RunSteps(const Launch& l, const NamedStep* steps, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    errno = 0;
    if (!steps[i].run(l)) Fail(l, steps[i].step);
  }
}

const ChildSpec& Spec(const Launch& l) { return l.part->spec; }

// ---- The program's steps, in order (isolate's order: credentials before the streams).

bool LeadOwnGroup(const Launch&) { return setpgid(0, 0) == 0; }

bool JoinCgroup(const Launch& l) { return l.cgroupProcs < 0 || write(l.cgroupProcs, "0", 1) == 1; }

// Outside the box the program is the supervisor's child: it dies with the supervisor
// and joins its cgroup itself.
bool JoinOutsideTheBox(const Launch& l) {
  if (gRun.box) return true;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  return JoinCgroup(l);
}

bool SwitchUser(const Launch&) {
  if (!gRun.switchUser) return true;
  return setgroups(0, nullptr) == 0 && setgid(gRun.gid) == 0 && setuid(gRun.uid) == 0;
}

bool EnterWorkingDirectory(const Launch& l) { return !*l.part->workDir || chdir(l.part->workDir) == 0; }

bool OpenStream(const Launch& l, int which, const char* file, int flags) {
  const int fd = l.streams[which] >= 0 ? l.streams[which] : open(file, flags, 0600);
  return fd >= 0 && dup2(fd, which) == which;
}

bool OpenInput(const Launch& l) { return OpenStream(l, 0, l.part->input, O_RDONLY); }

bool OpenOutput(const Launch& l) { return OpenStream(l, 1, l.part->output, O_WRONLY | O_CREAT | O_TRUNC); }

bool OpenErrors(const Launch& l) {
  if (Spec(l).Flags & kErrorsToOutput) return dup2(1, 2) == 2;
  return OpenStream(l, 2, l.part->errors, O_WRONLY | O_CREAT | O_TRUNC);
}

bool CloseOtherFiles(const Launch& l) {
  int keep = 3;
  if (l.ruleset >= 0 && dup2(l.ruleset, 3) != 3) return false;
  if (l.ruleset < 0) keep = 2;
  return syscall(SYS_close_range, keep + 1, ~0U, 0) == 0;
}

bool SetLimits(const Launch& l) {
  rlimit none{0, 0};
  if (setrlimit(RLIMIT_CORE, &none) != 0) return false;
  const int64_t output = Spec(l).OutputLimitBytes;
  if (output > 0) {
    rlimit size{rlim_t(output), rlim_t(output)};
    if (setrlimit(RLIMIT_FSIZE, &size) != 0) return false;
  }
  if (!SetMemoryRlimits(Spec(l).MemoryLimitBytes)) return false;
  sigset_t all;
  sigemptyset(&all);
  sigprocmask(SIG_SETMASK, &all, nullptr);
  signal(SIGPIPE, SIG_DFL);  // the only disposition of ours that exec would keep
  return true;
}

bool DropCapabilities(const Launch&) {
  if (!gRun.sandbox) return true;
  // The bounding set went once, in the supervisor; a child whose supervisor could not
  // drop it drops it here.
  if (!gRun.boundingSetEmpty)
    for (int cap = 0; cap < 64 && prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) == 0; ++cap) {
    }
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  struct {
    uint32_t version;
    int pid;
  } header{0x20080522 /* _LINUX_CAPABILITY_VERSION_3 */, 0};
  uint32_t data[6] = {};
  return syscall(SYS_capset, &header, data) == 0;
}

bool ForbidNewPrivileges(const Launch&) { return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0; }

bool EnterLandlock(const Launch& l) {
  if (l.ruleset < 0) return true;
  if (syscall(kSysLandlockRestrictSelf, 3, 0) != 0) return false;
  close(3);
  return true;
}

bool EnterFilter(const Launch&) { return !gRun.sandbox || !gRun.filter || SetFilter(); }

// In order; credentials before the streams (isolate's order). None of the steps after the
// filter makes a call it refuses.
constexpr NamedStep kSteps[] = {
    {kStepProcessGroup, LeadOwnGroup},
    {kStepCgroup, JoinOutsideTheBox},
    {kStepNoNewPrivileges, ForbidNewPrivileges},
    {kStepFilter, EnterFilter},
    {kStepCredentials, SwitchUser},
    {kStepWorkingDirectory, EnterWorkingDirectory},
    {kStepInput, OpenInput},
    {kStepOutput, OpenOutput},
    {kStepErrors, OpenErrors},
    {kStepCloseFiles, CloseOtherFiles},
    {kStepLimits, SetLimits},
    {kStepCapabilities, DropCapabilities},
    {kStepLandlock, EnterLandlock},
};

int64_t OwnCpuNs();

[[noreturn]] void Exec(const Launch& l) {
  char home[4200], tmp[4200];
  Concat(home, sizeof home, "HOME=", l.part->workDir);
  Concat(tmp, sizeof tmp, "TMPDIR=", l.part->workDir);
  char* env[] = {const_cast<char*>("PATH=/usr/local/bin:/usr/bin:/bin"), const_cast<char*>("LANG=C.UTF-8"), home,
                 tmp, nullptr};
  ChildReport& r = gReports[l.slot];
  r.programCpuNs = OwnCpuNs();
  r.startNs = NowNs();
  execve(l.part->program, l.part->args, env);
  Fail(l, kStepExec);
}

[[noreturn]] void BecomeProgram(const Launch& l) {
  RunSteps(l, kSteps, sizeof kSteps / sizeof kSteps[0]);
  Exec(l);
}

// ---- The box init's steps: the child's own view of the box.

// SysV shared memory of the child's own IPC namespace within its memory limit, where the
// supervisor measures: a segment no process maps is no process's resident memory.
void BoundSharedMemory(const Launch& l) {
  const int64_t limit = Spec(l).MemoryLimitBytes;
  if (limit <= 0 || !gRun.pollMemory) return;  // a cgroup counts the segments itself
  char value[32];
  NumberText(value, sizeof value, limit);
  WriteText("/proc/sys/kernel/shmmax", value);
  NumberText(value, sizeof value, limit / 4096);
  WriteText("/proc/sys/kernel/shmall", value);
}

int64_t OwnCpuNs() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// ---- The box init. Its view of the box first, the same for every child (a spare box
// init makes it before its child is known): its own /proc, /tmp and /dev/shm.

constexpr int64_t kTmpBytes = int64_t(256) << 20;
constexpr int kKeptFrom = 100;  // where an init keeps its copies of the box's folders

// The child's own tmpfs folders, over which the box's folders beneath them are kept.
constexpr const char* kOwnTmpfs[] = {"/tmp", "/dev/shm"};

struct OwnView {
  KeptFolders beneath[2];  // the box's folders beneath each, until the child is known
  int64_t tmpBytes;
};

bool MountTmpfs(const char* path, int64_t bytes, unsigned long remount) {
  char options[96];
  snprintf(options, sizeof options, "size=%lld,nr_inodes=65536,mode=1777", (long long)bytes);
  return mount("tmpfs", path, "tmpfs", MS_NOSUID | MS_NODEV | remount, options) == 0;
}

Step MakeOwnView(OwnView* v) {
  if (mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) return kStepMountProc;
  v->tmpBytes = kTmpBytes;
  int high = kKeptFrom;
  for (int k = 0; k < 2; ++k) {
    KeptFolders& kept = v->beneath[k];
    TakeBeneath(nullptr, kOwnTmpfs[k], &kept);
    // Out of the way of the descriptors a spare's start brings (KeepOwnFiles' places).
    for (int i = 0; i < kept.count; ++i) {
      const int moved = high < kKeptFrom + kMaxKept ? fcntl(kept.tree[i], F_DUPFD_CLOEXEC, high) : -1;
      close(kept.tree[i]);
      kept.tree[i] = moved;
      high = moved >= 0 ? moved + 1 : high;
    }
    // Small, and counted in the output bound (and in the memory, where it is measured).
    if (!MountTmpfs(kOwnTmpfs[k], v->tmpBytes, 0)) return kStepMountTmp;
  }
  return kStepNone;
}

// Then the child's own: its folders beneath /tmp, the box's others covered, its limits.
// Made by the process that becomes the program: the init's own vfork child, which shares
// its mount namespace.
void TakeOwnView(const Launch& l, OwnView& v) {
  errno = 0;
  const int64_t bytes = Spec(l).OutputLimitBytes > 0 ? Spec(l).OutputLimitBytes : kTmpBytes;
  for (int k = 0; k < 2; ++k) {
    PutBack(*l.part, &v.beneath[k]);
    if (bytes != v.tmpBytes && !MountTmpfs(kOwnTmpfs[k], bytes, MS_REMOUNT)) Fail(l, kStepMountTmp);
  }
  if (!HideOthers(*l.part) || !AddOwnFolders(l.ruleset)) Fail(l, kStepHide);
  unshare(CLONE_NEWCGROUP);  // its cgroup is the root of what it sees
  BoundSharedMemory(l);
}

// Ends and reaps every other process of the namespace (the init is its pid 1), leaving
// what the tree used.
void EndOwnTree(ChildReport& r) {
  kill(-1, SIGKILL);
  while (waitpid(-1, nullptr, __WALL) > 0 || errno == EINTR) {
  }
  rusage used{};
  getrusage(RUSAGE_CHILDREN, &used);
  r.treeCpuNs = CpuNsOf(used);
  r.treeMaxRssKiB = used.ru_maxrss;
  r.treeReaped = 1;
}

// The init, once its program has been spawned (vfork returns once the exec has succeeded
// or the child failed), waits for its end. pid 1 of the namespace: every orphan comes
// here; when the program ends, so does the namespace, and the kernel ends every process
// left in it. A spare's init ends them itself and says so on told before its own end,
// whose cost the answer then need not wait for.
[[noreturn]] void AwaitProgram(const Launch& l, pid_t program, int told = -1) {
  ChildReport& r = gReports[l.slot];
  r.selfCpuNs = OwnCpuNs();
  if (program < 0) Fail(l, kStepClone);
  if (r.step == kStepNone) r.execed = 1;
  for (;;) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, __WALL);
    if (pid == program) {
      r.endNs = NowNs();
      r.status = status;
      if (told >= 0) EndOwnTree(r);
      r.ended = 1;
      if (told >= 0) send(told, "e", 1, MSG_NOSIGNAL);
      _exit(0);
    }
    if (pid < 0 && errno != EINTR) _exit(0);
  }
}

__attribute__((noinline)) pid_t SpawnInOwnView(const Launch& l, OwnView& v) {
  const pid_t pid = vfork();
  if (pid == 0) {
    TakeOwnView(l, v);
    BecomeProgram(l);
  }
  return pid;
}

// The init keeps only what its program needs of the supervisor's descriptors, at known
// places: the streams on 0, 1 and 2, the ruleset on 3, the cgroup on 4, and its copies
// of the box's folders (from kKeptFrom). Any other it kept would hold a pipe of another
// child open.
Launch KeepOwnFiles(const Launch& l, int keepFrom = 5) {
  Launch own = l;
  for (int i = 0; i < 3; ++i)
    if (l.streams[i] >= 0) own.streams[i] = dup2(l.streams[i], i);
  if (l.ruleset >= 0) own.ruleset = dup2(l.ruleset, 3);
  if (l.cgroupProcs >= 0) own.cgroupProcs = dup2(l.cgroupProcs, 4);
  syscall(SYS_close_range, keepFrom, kKeptFrom - 1, 0);
  syscall(SYS_close_range, kKeptFrom + kMaxKept, ~0U, 0);
  return own;
}

[[noreturn]] void RunBoxInit(const Launch& launch) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  prctl(PR_SET_NAME, "korvane-init");
  const Launch l = KeepOwnFiles(launch);
  if (!JoinCgroup(l)) Fail(l, kStepCgroup);
  if (l.cgroupProcs >= 0) close(l.cgroupProcs);
  OwnView view;
  if (const Step failed = MakeOwnView(&view)) Fail(l, failed);
  AwaitProgram(l, SpawnInOwnView(l, view));
}

// ---- A spare: the box init made ahead.

// Its start from the supervisor: what and the descriptors, which it puts at the places
// KeepOwnFiles gives them. false when the supervisor let it go instead.
bool AwaitStart(int control, SpareStart* start, int fds[4], int* count) {
  iovec io{start, sizeof *start};
  alignas(cmsghdr) char control_[CMSG_SPACE(4 * sizeof(int))];
  msghdr message{};
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  message.msg_control = control_;
  message.msg_controllen = sizeof control_;
  ssize_t n;
  while ((n = recvmsg(control, &message, 0)) < 0 && errno == EINTR) {
  }
  if (n != ssize_t(sizeof *start)) return false;
  *count = 0;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
    if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
      *count = int((c->cmsg_len - CMSG_LEN(0)) / sizeof(int));
      memcpy(fds, CMSG_DATA(c), size_t(*count) * sizeof(int));
    }
  return true;
}

// The child starts on the CPU of the thread that asked for it, whose caches hold what
// the tester just wrote; it is not pinned there (a busy CPU must not cost a solution
// its time): it takes back every CPU at once, and the scheduler moves it freely.
bool PlaceOn(int32_t cpu) {
  if (cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &gRun.allCpus)) return false;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  return sched_setaffinity(0, sizeof one, &one) == 0;
}

}  // namespace

char gOwnRequest[kMaxMessage];
Parsed gOwnParsed;

// Its request, from the supervisor's memory at its slot.
const ChildPart* OwnRequest(int slot, const SpareStart& start) {
  if (start.size > kMaxMessage || start.child < 0 || start.child > 1) return nullptr;
  memcpy(gOwnRequest, gSpareRequests + size_t(slot) * kMaxMessage, start.size);
  if (Parse(gOwnRequest, start.size, &gOwnParsed) != 0 || uint32_t(start.child) >= gOwnParsed.header.ChildCount)
    return nullptr;
  return &gOwnParsed.child[start.child];
}

volatile bool gSpareStarted = false;

// A spare's program: the vfork child of its init, which waits meanwhile. It takes its
// start from the supervisor itself, with the descriptors, which go to the places
// KeepOwnFiles gives them; then it sets the child's view and becomes the program, whose
// exec frees its init and costs nothing of a copied address space.
[[noreturn]] void BecomeRequested(int control, int slot, OwnView& view) {
  SpareStart start;
  int fds[4], count = 0;
  if (!AwaitStart(control, &start, fds, &count)) _exit(0);
  gSpareStarted = true;  // seen by its init, whose memory this is until the exec
  const ChildPart* part = OwnRequest(slot, start);
  Launch l{part, slot, -1, -1, {-1, -1, -1}, -1};
  if (!part) Fail(l, kStepCloseFiles);
  int next = 0;
  if (start.ruleset && next < count) l.ruleset = fds[next++];
  for (int k = 0; k < 3; ++k)
    if ((start.streams & (1 << k)) && next < count) l.streams[k] = fds[next++];
  const Launch own = KeepOwnFiles(l, 4);
  TakeOwnView(own, view);
  BecomeProgram(own);
}

__attribute__((noinline)) pid_t SpawnRequested(int control, int slot, OwnView& view) {
  const pid_t pid = vfork();
  if (pid == 0) BecomeRequested(control, slot, view);
  return pid;
}

[[noreturn]] void RunSpare(int control, int slot, int cgroupProcs) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  prctl(PR_SET_NAME, "korvane-init");
  // Its cgroup is joined now, ahead: the first join of a cgroup can take milliseconds.
  if (cgroupProcs >= 0 && write(cgroupProcs, "0", 1) != 1) _exit(1);
  // Only its control of the supervisor's descriptors: what comes with its start takes
  // the lowest free places, above its /dev/null streams.
  control = dup2(control, 5);
  syscall(SYS_close_range, 6, ~0U, 0);
  close(3);
  close(4);
  OwnView view;
  if (MakeOwnView(&view) != kStepNone) _exit(1);
  const Launch l{nullptr, slot, -1, -1, {-1, -1, -1}, -1};
  const pid_t program = SpawnRequested(control, slot, view);
  // Let go of before its start (its slot may be another child's by now): nothing to report.
  if (!gSpareStarted) _exit(0);
  AwaitProgram(l, program, control);
}

pid_t StartChild(const Launch& l) {
  ChildReport& r = gReports[l.slot];
  memset(const_cast<ChildReport*>(&r), 0, sizeof r);
  const bool placed = PlaceOn(l.cpu);
  pid_t pid;
  if (gRun.box) {
    pid = pid_t(syscall(SYS_clone, CLONE_NEWNS | CLONE_NEWPID | CLONE_NEWIPC | SIGCHLD, 0, 0, 0, 0));
    if (pid == 0) {
      if (placed) sched_setaffinity(0, sizeof gRun.allCpus, &gRun.allCpus);
      RunBoxInit(l);
    }
  } else {
    // vfork: the supervisor's pages are not copied, and it waits only until the exec.
    pid = vfork();
    if (pid == 0) {
      if (placed) sched_setaffinity(0, sizeof gRun.allCpus, &gRun.allCpus);
      BecomeProgram(l);
    }
    if (pid > 0 && r.step == kStepNone) r.execed = 1;
  }
  const int saved = errno;
  if (placed) sched_setaffinity(0, sizeof gRun.allCpus, &gRun.allCpus);
  errno = saved;
  return pid;
}

}  // namespace kr
