// korvane-run: the run supervisor. The tester starts it once per run with its end of a
// socket on descriptor 3 and asks it to start each program (see SupervisorProtocol.h).
// It forks every child itself, so that wait4's peak memory is the child's own; it is the
// subreaper of everything the children start; it enforces the wall-clock limit by its
// own clock; and the moment the tester goes, it ends every child and then itself.
// Static and free of the C++ runtime, so that it starts fast and links nothing of the
// tester.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "testing/SupervisorProtocol.h"

namespace {

using namespace korvane::supervisor;

// ---- Landlock: declared here, since older system headers know only its first ABIs.

struct LandlockRulesetAttr {
  uint64_t handledAccessFs;
  uint64_t handledAccessNet;
  uint64_t scoped;
};

struct LandlockPathBeneath {
  uint64_t allowedAccess;
  int32_t parentFd;
} __attribute__((packed));

constexpr uint64_t kFsExecute = 1ULL << 0;
constexpr uint64_t kFsWriteFile = 1ULL << 1;
constexpr uint64_t kFsReadFile = 1ULL << 2;
constexpr uint64_t kFsReadDir = 1ULL << 3;
constexpr uint64_t kFsAbi1 = (1ULL << 13) - 1;  // execute .. make_sym
constexpr uint64_t kFsRefer = 1ULL << 13;       // ABI 2
constexpr uint64_t kFsTruncate = 1ULL << 14;    // ABI 3
constexpr uint64_t kFsIoctlDev = 1ULL << 15;    // ABI 5
constexpr uint64_t kFsFileRights = kFsExecute | kFsWriteFile | kFsReadFile | kFsTruncate | kFsIoctlDev;
constexpr uint64_t kFsReadExecute = kFsExecute | kFsReadFile | kFsReadDir;
constexpr uint64_t kNetBindTcp = 1, kNetConnectTcp = 2;        // ABI 4
constexpr uint64_t kScopeAbstractUnix = 1, kScopeSignal = 2;  // ABI 6
constexpr long kSysCreateRuleset = 444, kSysAddRule = 445, kSysRestrictSelf = 446;

int gAbi = 0;
uint32_t gFeatures = 0;
bool gRoot = false;
bool gBoundingSetEmpty = false;
bool gShadowHidden = false;  // /etc/shadow and /etc/gshadow read as empty in our mount namespace

uint64_t HandledFs() {
  uint64_t fs = kFsAbi1;
  if (gAbi >= 2) fs |= kFsRefer;
  if (gAbi >= 3) fs |= kFsTruncate;
  if (gAbi >= 5) fs |= kFsIoctlDev;
  return fs;
}

void AddPath(int ruleset, const char* path, uint64_t access) {
  int fd = open(path, O_PATH | O_CLOEXEC);
  if (fd < 0) return;  // a folder this system lacks
  struct stat st;
  if (fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode)) access &= kFsFileRights;
  LandlockPathBeneath rule{access & HandledFs(), fd};
  syscall(kSysAddRule, ruleset, 1 /* LANDLOCK_RULE_PATH_BENEATH */, &rule, 0);
  close(fd);
}

// /etc entry by entry, leaving out the password hashes: Landlock binds root too.
void AddEtc(int ruleset) {
  DIR* etc = opendir("/etc");
  if (!etc) return;
  char path[512];
  while (dirent* e = readdir(etc)) {
    const char* n = e->d_name;
    if (!strcmp(n, ".") || !strcmp(n, "..") || !strncmp(n, "shadow", 6) || !strncmp(n, "gshadow", 7)) continue;
    snprintf(path, sizeof path, "/etc/%s", n);
    AddPath(ruleset, path, kFsReadExecute);
  }
  closedir(etc);
}

int MakeRuleset(char** reads, uint32_t readCount, char** writes, uint32_t writeCount) {
  LandlockRulesetAttr attr{HandledFs(), 0, 0};
  size_t size = sizeof attr.handledAccessFs;
  if (gAbi >= 4) {
    attr.handledAccessNet = kNetBindTcp | kNetConnectTcp;
    size = 2 * sizeof(uint64_t);
  }
  if (gAbi >= 6) {
    attr.scoped = kScopeAbstractUnix | kScopeSignal;
    size = sizeof attr;
  }
  int ruleset = int(syscall(kSysCreateRuleset, &attr, size, 0));
  if (ruleset < 0) return -1;
  static const char* kSystem[] = {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/opt", "/proc",
                                  "/sys"};
  for (const char* dir : kSystem) AddPath(ruleset, dir, kFsReadExecute);
  // With the password hashes hidden by a mount, /etc is one rule; else entry by entry.
  if (gShadowHidden || !gRoot)
    AddPath(ruleset, "/etc", kFsReadExecute);
  else
    AddEtc(ruleset);
  AddPath(ruleset, "/dev/null", kFsReadFile | kFsWriteFile | kFsTruncate | kFsIoctlDev);
  static const char* kDevices[] = {"/dev/zero", "/dev/urandom", "/dev/random"};
  for (const char* dev : kDevices) AddPath(ruleset, dev, kFsReadFile);
  for (uint32_t i = 0; i < readCount; ++i) AddPath(ruleset, reads[i], kFsReadExecute);
  for (uint32_t i = 0; i < writeCount; ++i) AddPath(ruleset, writes[i], ~0ULL);
  fcntl(ruleset, F_SETFD, FD_CLOEXEC);
  return ruleset;
}

// Rulesets are made once per set of folders (a run has one or two: the solution's and
// the checker's) and kept for the supervisor's life.
struct CachedRuleset {
  char key[8192];
  size_t keyLength;
  int fd;
};
CachedRuleset gRulesets[64];
int gRulesetCount = 0;

// The ruleset for these folders; *owned is set when it is not kept, and the caller closes it.
int RulesetFor(char** reads, uint32_t readCount, char** writes, uint32_t writeCount, bool* owned) {
  *owned = true;
  char key[8192];
  size_t length = 0;
  for (uint32_t i = 0; i < readCount + writeCount; ++i) {
    const char* s = i < readCount ? reads[i] : writes[i - readCount];
    size_t n = strlen(s) + 1;
    if (length + n + 1 > sizeof key) return MakeRuleset(reads, readCount, writes, writeCount);
    key[length++] = i < readCount ? 'r' : 'w';
    memcpy(key + length, s, n);
    length += n;
  }
  for (int i = 0; i < gRulesetCount; ++i)
    if (gRulesets[i].keyLength == length && !memcmp(gRulesets[i].key, key, length)) {
      *owned = false;
      return gRulesets[i].fd;
    }
  int fd = MakeRuleset(reads, readCount, writes, writeCount);
  if (fd < 0 || gRulesetCount == int(sizeof gRulesets / sizeof gRulesets[0])) return fd;
  *owned = false;
  CachedRuleset& slot = gRulesets[gRulesetCount++];
  memcpy(slot.key, key, length);
  slot.keyLength = length;
  slot.fd = fd;
  return fd;
}

// ---- Done once for every child.

// No child may gain a capability by exec: the supervisor keeps its own (a switch to
// Sandbox_user needs them) but empties the bounding set that every child inherits.
void EmptyBoundingSet() {
  for (int cap = 0; cap < 64; ++cap)
    if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) {
      gBoundingSetEmpty = errno == EINVAL;  // past the last capability
      return;
    }
  gBoundingSetEmpty = true;
}

// As root, a mount namespace of the supervisor's own in which the password hashes read
// as empty, so that Landlock's /etc rule can be one rule (Landlock binds root too, but
// cannot leave out a file of an allowed folder). Where it cannot be made, the rules list
// /etc entry by entry instead.
void HideShadow() {
  if (!gRoot || unshare(CLONE_NEWNS) != 0) return;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
  bool hidden = true;
  static const char* kHashes[] = {"/etc/shadow", "/etc/gshadow"};
  for (const char* file : kHashes)
    if (access(file, F_OK) == 0) hidden = mount("/dev/null", file, nullptr, MS_BIND, nullptr) == 0 && hidden;
  gShadowHidden = hidden;
}

// ---- Small helpers.

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool WriteText(const char* file, const char* text) {
  int fd = open(file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = write(fd, text, strlen(text));
  close(fd);
  return n == ssize_t(strlen(text));
}

// Reads up to size - 1 bytes of a small file into buf; returns false when it cannot.
bool ReadText(const char* file, char* buf, size_t size) {
  int fd = open(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  ssize_t n = read(fd, buf, size - 1);
  close(fd);
  buf[n > 0 ? n : 0] = 0;
  return n >= 0;
}

// The number after "key " in a file of "key value" lines, or 0.
long long KeyValue(const char* file, const char* key) {
  char text[4096];
  if (!ReadText(file, text, sizeof text)) return 0;
  size_t length = strlen(key);
  for (char* line = text; line && *line; line = strchr(line, '\n') ? strchr(line, '\n') + 1 : nullptr)
    if (!strncmp(line, key, length) && line[length] == ' ') return atoll(line + length + 1);
  return 0;
}

// ---- Memory bound through a cgroup where the tester may make one.

char gCgroupBase[1024];  // where children's cgroups go; empty when there is none
bool gCgroupV2 = false;

// The mount point of a cgroup hierarchy from /proc/self/mountinfo: of fstype cgroup2,
// or of the v1 hierarchy whose options name the controller.
bool CgroupMount(bool v2, char* out, size_t size) {
  FILE* f = fopen("/proc/self/mountinfo", "re");
  if (!f) return false;
  char line[4096];
  bool found = false;
  while (!found && fgets(line, sizeof line, f)) {
    char* dash = strstr(line, " - ");
    if (!dash) continue;
    char mount[1024], type[64], source[256], options[1024] = "";
    if (sscanf(line, "%*s %*s %*s %*s %1023s", mount) != 1) continue;
    if (sscanf(dash + 3, "%63s %255s %1023s", type, source, options) < 2) continue;
    if (v2 ? !strcmp(type, "cgroup2") : (!strcmp(type, "cgroup") && strstr(options, "memory"))) {
      snprintf(out, size, "%s", mount);
      found = true;
    }
  }
  fclose(f);
  return found;
}

// This process's cgroup path in the v2 hierarchy ("0::") or the v1 memory one.
bool OwnCgroup(bool v2, char* out, size_t size) {
  FILE* f = fopen("/proc/self/cgroup", "re");
  if (!f) return false;
  char line[2048];
  bool found = false;
  while (!found && fgets(line, sizeof line, f)) {
    line[strcspn(line, "\n")] = 0;
    char* first = strchr(line, ':');
    char* second = first ? strchr(first + 1, ':') : nullptr;
    if (!second) continue;
    *second = 0;
    bool match = v2 ? !strcmp(line, "0") && first + 1 == second : strstr(first + 1, "memory") != nullptr;
    if (match) {
      snprintf(out, size, "%s", second + 1);
      found = true;
    }
  }
  fclose(f);
  return found;
}

void FindCgroup() {
  char mount[1024], own[1024], dir[2048], controllers[512];
  if (CgroupMount(true, mount, sizeof mount) && OwnCgroup(true, own, sizeof own)) {
    snprintf(dir, sizeof dir, "%s%s", mount, own);
    char control[2100];
    snprintf(control, sizeof control, "%s/cgroup.subtree_control", dir);
    if (ReadText(control, controllers, sizeof controllers) && strstr(controllers, "memory") &&
        access(dir, W_OK) == 0 && strlen(dir) < sizeof gCgroupBase) {
      snprintf(gCgroupBase, sizeof gCgroupBase, "%s", dir);
      gCgroupV2 = true;
      gFeatures |= kHasCgroupV2Memory;
      return;
    }
  }
  if (CgroupMount(false, mount, sizeof mount) && OwnCgroup(false, own, sizeof own)) {
    snprintf(dir, sizeof dir, "%s%s", mount, own);
    if (access(dir, W_OK) == 0 && strlen(dir) < sizeof gCgroupBase) {
      snprintf(gCgroupBase, sizeof gCgroupBase, "%s", dir);
      gFeatures |= kHasCgroupV1Memory;
    }
  }
}

// ---- One child.

struct Job {
  bool used;
  uint32_t id;
  pid_t pid;
  int execErrno;  // why the child could not become its program; 0: it did
  int64_t startNs;
  int64_t deadlineNs;  // INT64_MAX: none
  uint32_t endedBy;
  char cgroup[2100];  // empty: none
};

Job gJobs[kMaxChildren];
int gSocket = kSocketFd;

// The request's parts, pointing into its message.
struct Parsed {
  Request header;
  char* program;
  char* args[1024];
  char* workDir;
  char* input;
  char* output;
  char* reads[64];
  char* writes[64];
};

bool Parse(char* message, size_t size, Parsed* p) {
  if (size < sizeof(Request)) return false;
  memcpy(&p->header, message, sizeof(Request));
  const Request& h = p->header;
  if (h.ArgCount >= 1023 || h.ReadCount > 64 || h.WriteCount > 64) return false;
  char* at = message + sizeof(Request);
  char* end = message + size;
  auto next = [&]() -> char* {
    char* s = at;
    char* zero = static_cast<char*>(memchr(at, 0, size_t(end - at)));
    if (!zero) return nullptr;
    at = zero + 1;
    return s;
  };
  if (!(p->program = next())) return false;
  p->args[0] = p->program;
  for (uint32_t i = 0; i < h.ArgCount; ++i)
    if (!(p->args[i + 1] = next())) return false;
  p->args[h.ArgCount + 1] = nullptr;
  if (!(p->workDir = next()) || !(p->input = next()) || !(p->output = next())) return false;
  for (uint32_t i = 0; i < h.ReadCount; ++i)
    if (!(p->reads[i] = next())) return false;
  for (uint32_t i = 0; i < h.WriteCount; ++i)
    if (!(p->writes[i] = next())) return false;
  return true;
}

void Send(const Answer& answer) {
  while (send(gSocket, &answer, sizeof answer, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

// ---- The child's steps between fork and exec, in order. Each failure ends the child
// with its errno left for the supervisor, as a failed exec would: the child of vfork
// writes into the supervisor's memory until its exec, and the supervisor reads it once
// vfork returns.

volatile int gChildErrno;

[[noreturn]] void Fail() {
  gChildErrno = errno ? errno : EINVAL;
  _exit(127);
}

void OpenStandardStreams(const Parsed& p) {
  int in = open(*p.input ? p.input : "/dev/null", O_RDONLY);
  const int null = *p.output && (p.header.Flags & kErrorsToOutput) ? -1 : open("/dev/null", O_WRONLY);
  int out = *p.output ? open(p.output, O_WRONLY | O_CREAT | O_TRUNC, 0600) : null;
  int err = (p.header.Flags & kErrorsToOutput) ? out : null;
  if (in < 0 || out < 0 || err < 0) Fail();
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
}

void SetLimits(const Request& h, bool cgroup) {
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  if (h.OutputLimitBytes > 0) {
    rlimit size{rlim_t(h.OutputLimitBytes), rlim_t(h.OutputLimitBytes)};
    setrlimit(RLIMIT_FSIZE, &size);
  }
  if (h.MemoryLimitBytes > 0 && !cgroup) {
    // Well above the limit, so that the peak and not a refused allocation decides.
    const rlim_t bound = rlim_t(h.MemoryLimitBytes) * 2 + (64 << 20);
    rlimit data{bound, bound};
    setrlimit(RLIMIT_DATA, &data);
  }
}

// No network: the supervisor enters an empty network namespace once (through a user
// namespace where the tester is not root), and every child it forks inherits it. Its
// socket to the tester was made before and is not touched.
bool LeaveNetwork() {
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(gRoot ? CLONE_NEWNET : CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
  if (gRoot) return true;
  char map[64];
  WriteText("/proc/self/setgroups", "deny");
  snprintf(map, sizeof map, "%u %u 1", unsigned(uid), unsigned(uid));
  WriteText("/proc/self/uid_map", map);
  snprintf(map, sizeof map, "%u %u 1", unsigned(gid), unsigned(gid));
  WriteText("/proc/self/gid_map", map);
  return true;
}

void DropPrivileges(const Request& h) {
  if (h.Flags & kSwitchUser) {
    if (setgroups(0, nullptr) != 0 || setgid(gid_t(h.Gid)) != 0 || setuid(uid_t(h.Uid)) != 0) Fail();
  }
  // The bounding set went once, in the supervisor (EmptyBoundingSet); a child whose
  // supervisor could not drop it drops it here.
  if (!gBoundingSetEmpty)
    for (int cap = 0; cap < 64 && prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) == 0; ++cap) {
    }
  prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  struct {
    uint32_t version;
    int pid;
  } header{0x20080522 /* _LINUX_CAPABILITY_VERSION_3 */, 0};
  uint32_t data[6] = {};
  syscall(SYS_capset, &header, data);
}

// prefix and value into out, cut at its size; snprintf is more than the child's few
// microseconds need.
void Prefixed(char* out, size_t size, const char* prefix, const char* value) {
  size_t at = 0;
  for (; *prefix && at + 1 < size; ++prefix) out[at++] = *prefix;
  for (; *value && at + 1 < size; ++value) out[at++] = *value;
  out[at] = 0;
}

[[noreturn]] void BecomeChild(const Parsed& p, int ruleset, const char* cgroup) {
  const Request& h = p.header;
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (*cgroup) {
    char procs[2200], pid[32];
    snprintf(procs, sizeof procs, "%s/cgroup.procs", cgroup);
    snprintf(pid, sizeof pid, "%d", int(getpid()));
    WriteText(procs, pid);
  }
  if (*p.workDir && chdir(p.workDir) != 0) Fail();
  OpenStandardStreams(p);
  if (ruleset >= 0 && dup2(ruleset, 3) >= 0) ruleset = 3;
  syscall(SYS_close_range, ruleset == 3 ? 4 : 3, ~0U, 0);
  SetLimits(h, *cgroup != 0);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);  // the only disposition of ours that exec would keep
  if (h.Flags & kSandbox) DropPrivileges(h);
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) Fail();
  if (ruleset >= 0 && syscall(kSysRestrictSelf, ruleset, 0) != 0) Fail();
  if (ruleset >= 0) close(ruleset);
  char home[4200], tmp[4200];
  Prefixed(home, sizeof home, "HOME=", p.workDir);
  Prefixed(tmp, sizeof tmp, "TMPDIR=", p.workDir);
  char* env[] = {const_cast<char*>("PATH=/usr/local/bin:/usr/bin:/bin"), const_cast<char*>("LANG=C.UTF-8"), home,
                 tmp, nullptr};
  execve(p.program, p.args, env);
  Fail();
}

// vfork: the supervisor's pages are not copied, and it waits only until the exec.
// BecomeChild never returns and changes nothing of the supervisor's but its own frame.
cpu_set_t gAllCpus;  // the supervisor's own CPUs, which every child may use

// A child starts on the CPU of the thread that asked for it, whose caches hold what the
// tester just wrote; it is not pinned there (a busy CPU must not cost a solution its
// time): the child takes back every CPU before its exec, and the scheduler moves it freely.
// (Without the supervisor's own affinity set for the fork, the fork's balancing would
// start the child on some idle CPU with cold caches, even when the supervisor is on the
// right one.) Returns the child's pid and, in execErrno, why it could not become its
// program.
__attribute__((noinline)) pid_t Spawn(const Parsed& p, int ruleset, const char* cgroup, int* execErrno) {
  const int cpu = p.header.Cpu;
  cpu_set_t one;
  CPU_ZERO(&one);
  const bool placed = cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &gAllCpus) &&
                      (CPU_SET(cpu, &one), sched_setaffinity(0, sizeof one, &one) == 0);
  gChildErrno = 0;
  pid_t pid = vfork();
  if (pid == 0) {
    if (placed) sched_setaffinity(0, sizeof gAllCpus, &gAllCpus);
    BecomeChild(p, ruleset, cgroup);
  }
  const int forkErrno = errno;
  *execErrno = gChildErrno;
  if (placed) sched_setaffinity(0, sizeof gAllCpus, &gAllCpus);
  errno = forkErrno;
  return pid;
}

void MakeCgroup(Job& job, const Request& h) {
  job.cgroup[0] = 0;
  if (!gCgroupBase[0] || h.MemoryLimitBytes <= 0) return;
  static unsigned serial = 0;
  char dir[2100], file[2200], value[32];
  snprintf(dir, sizeof dir, "%s/korvane-%d-%u", gCgroupBase, int(getpid()), serial++);
  if (mkdir(dir, 0700) != 0) return;
  // The bound ends a program soon after it passes the limit; the peak decides the verdict.
  snprintf(value, sizeof value, "%lld", (long long)(h.MemoryLimitBytes + h.MemoryLimitBytes / 2 + (32 << 20)));
  snprintf(file, sizeof file, "%s/%s", dir, gCgroupV2 ? "memory.max" : "memory.limit_in_bytes");
  if (!WriteText(file, value)) {
    rmdir(dir);
    return;
  }
  snprintf(file, sizeof file, "%s/%s", dir, gCgroupV2 ? "memory.swap.max" : "memory.memsw.limit_in_bytes");
  WriteText(file, gCgroupV2 ? "0" : value);
  snprintf(job.cgroup, sizeof job.cgroup, "%s", dir);
}

void StartJob(char* message, size_t size) {
  Parsed p;
  Answer answer{};
  answer.Kind = kEnded;
  if (!Parse(message, size, &p)) {
    answer.ExecErrno = EINVAL;
    Send(answer);
    return;
  }
  answer.Id = p.header.Id;
  Job* job = nullptr;
  for (Job& j : gJobs)
    if (!j.used && !job) job = &j;
  if (!job) {
    answer.ExecErrno = EAGAIN;
    Send(answer);
    return;
  }
  bool ownedRuleset = false;
  int ruleset = (p.header.Flags & kSandbox) && gAbi > 0
                    ? RulesetFor(p.reads, p.header.ReadCount, p.writes, p.header.WriteCount, &ownedRuleset)
                    : -1;
  MakeCgroup(*job, p.header);
  // The clock starts before the fork, so that the wall time is never less than the
  // child's own life.
  const int64_t start = NowNs();
  int execErrno = 0;
  pid_t pid = Spawn(p, ruleset, job->cgroup, &execErrno);
  const int forkErrno = errno;
  if (ownedRuleset && ruleset >= 0) close(ruleset);
  if (pid < 0) {
    if (job->cgroup[0]) rmdir(job->cgroup);
    answer.ExecErrno = forkErrno;
    Send(answer);
    return;
  }
  job->used = true;
  job->id = p.header.Id;
  job->pid = pid;
  job->execErrno = execErrno;
  job->startNs = start;
  job->deadlineNs = p.header.WallLimitNs < 0 ? INT64_MAX : start + p.header.WallLimitNs;
  job->endedBy = kEndedByItself;
}

// ---- Ending what is left.

bool IsJobPid(pid_t pid) {
  for (const Job& j : gJobs)
    if (j.used && j.pid == pid) return true;
  return false;
}

// Ends every process handed to us (a child's leftover that left its group) and what
// those leave in turn, reaping them all. A job's own child is not a leftover.
void EndLeftovers() {
  for (int round = 0; round < 1000; ++round) {
    char file[64], list[8192];
    snprintf(file, sizeof file, "/proc/self/task/%d/children", int(getpid()));
    if (!ReadText(file, list, sizeof list)) return;
    pid_t strays[512];
    int count = 0;
    for (char* at = list; *at && count < 512;) {
      char* end;
      long pid = strtol(at, &end, 10);
      if (end == at) break;
      at = end;
      if (pid > 0 && !IsJobPid(pid_t(pid))) strays[count++] = pid_t(pid);
    }
    if (count == 0) return;
    for (int i = 0; i < count; ++i) {
      kill(-strays[i], SIGKILL);
      kill(strays[i], SIGKILL);
    }
    for (int i = 0; i < count; ++i)
      while (waitpid(strays[i], nullptr, 0) < 0 && errno == EINTR) {
      }
  }
}

void KillCgroup(const char* cgroup) {
  char file[2200], list[8192];
  snprintf(file, sizeof file, "%s/cgroup.procs", cgroup);
  if (!ReadText(file, list, sizeof list)) return;
  for (char* at = list; *at;) {
    char* end;
    long pid = strtol(at, &end, 10);
    if (end == at) break;
    at = end;
    if (pid > 0) kill(pid_t(pid), SIGKILL);
  }
}

void FinishJob(Job& job, int status, const rusage& usage, int64_t endNs) {
  Answer answer{};
  answer.Kind = kEnded;
  answer.Id = job.id;
  kill(-job.pid, SIGKILL);  // the group outlives its leader while a member lives
  if (job.cgroup[0]) KillCgroup(job.cgroup);
  job.used = false;
  EndLeftovers();
  answer.ExecErrno = job.execErrno;
  if (job.cgroup[0]) {
    char events[2200];
    snprintf(events, sizeof events, "%s/%s", job.cgroup, gCgroupV2 ? "memory.events" : "memory.oom_control");
    if (KeyValue(events, "oom_kill") > 0) job.endedBy = kEndedByMemoryBound;
    rmdir(job.cgroup);
  }
  answer.Status = status;
  answer.StartNs = job.startNs;
  answer.WallNs = endNs - job.startNs;
  answer.CpuMicros = int64_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec +
                     usage.ru_stime.tv_usec;
  answer.PeakKiB = usage.ru_maxrss;
  answer.EndedBy = job.endedBy;
  Send(answer);
}

void ReapChildren() {
  for (;;) {
    int status = 0;
    rusage usage{};
    pid_t pid = wait4(-1, &status, WNOHANG, &usage);
    if (pid <= 0) return;
    const int64_t end = NowNs();
    for (Job& job : gJobs)
      if (job.used && job.pid == pid) FinishJob(job, status, usage, end);
  }
}

void KillDueJobs(int64_t now) {
  for (Job& job : gJobs)
    if (job.used && job.deadlineNs <= now && job.endedBy == kEndedByItself) {
      job.endedBy = kEndedByTimeLimit;
      kill(-job.pid, SIGKILL);
      kill(job.pid, SIGKILL);
    }
}

[[noreturn]] void EndEverything() {
  for (Job& job : gJobs)
    if (job.used) {
      kill(-job.pid, SIGKILL);
      kill(job.pid, SIGKILL);
      if (job.cgroup[0]) KillCgroup(job.cgroup);
    }
  for (Job& job : gJobs)
    if (job.used) {
      while (waitpid(job.pid, nullptr, 0) < 0 && errno == EINTR) {
      }
      job.used = false;
      if (job.cgroup[0]) rmdir(job.cgroup);
    }
  EndLeftovers();
  _exit(0);
}

int64_t NextDeadline() {
  int64_t next = INT64_MAX;
  for (const Job& job : gJobs)
    if (job.used && job.endedBy == kEndedByItself && job.deadlineNs < next) next = job.deadlineNs;
  return next;
}

void SayHello() {
  Answer hello{};
  hello.Kind = kHello;
  hello.LandlockAbi = uint32_t(gAbi);
  hello.Features = gFeatures;
  Send(hello);
}

}  // namespace

// korvane-run [--no-sandbox] [--landlock-abi-max N]
int main(int argc, char** argv) {
  const pid_t parent = getppid();
  setpgid(0, 0);  // out of the terminal's group: Ctrl-C reaches the tester first
  sigset_t watched;
  sigemptyset(&watched);
  sigaddset(&watched, SIGCHLD);
  sigaddset(&watched, SIGTERM);
  sigaddset(&watched, SIGHUP);
  sigaddset(&watched, SIGINT);
  sigprocmask(SIG_BLOCK, &watched, nullptr);
  signal(SIGPIPE, SIG_IGN);
  int signals = signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 0;  // the tester went before the line above
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  fcntl(gSocket, F_SETFD, FD_CLOEXEC);

  gRoot = geteuid() == 0;
  if (sched_getaffinity(0, sizeof gAllCpus, &gAllCpus) != 0) CPU_ZERO(&gAllCpus);
  long abi = syscall(kSysCreateRuleset, nullptr, 0, 1 /* LANDLOCK_CREATE_RULESET_VERSION */);
  gAbi = abi > 0 ? int(abi) : 0;
  bool sandboxed = true;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--no-sandbox")) sandboxed = false;
    if (!strcmp(argv[i], "--landlock-abi-max") && i + 1 < argc && atoi(argv[i + 1]) < gAbi) gAbi = atoi(argv[++i]);
  }
  if (gRoot) gFeatures |= kRunsAsRoot;
  FindCgroup();
  if (sandboxed) {
    HideShadow();
    if (LeaveNetwork()) gFeatures |= kHasNetworkNamespace;
    if (gRoot) EmptyBoundingSet();
  }
  SayHello();

  static char message[kMaxMessage];
  for (;;) {
    pollfd fds[2] = {{gSocket, POLLIN, 0}, {signals, POLLIN, 0}};
    const int64_t next = NextDeadline();
    timespec wait{};
    timespec* timeout = nullptr;
    if (next != INT64_MAX) {
      int64_t left = next - NowNs();
      if (left < 0) left = 0;
      wait = {time_t(left / 1000000000), long(left % 1000000000)};
      timeout = &wait;
    }
    int ready = ppoll(fds, 2, timeout, nullptr);
    if (ready < 0 && errno != EINTR) EndEverything();
    KillDueJobs(NowNs());
    if (fds[1].revents & POLLIN) {
      signalfd_siginfo info;
      bool leave = false;
      while (read(signals, &info, sizeof info) == ssize_t(sizeof info))
        if (info.ssi_signo != SIGCHLD) leave = true;
      if (leave) EndEverything();
      ReapChildren();
    }
    if (fds[0].revents & POLLIN) {
      ssize_t n = recv(gSocket, message, sizeof message, 0);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) EndEverything();
      if (n > 0) StartJob(message, size_t(n));
    } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      EndEverything();
    }
  }
}
