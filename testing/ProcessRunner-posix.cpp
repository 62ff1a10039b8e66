#include "testing/ProcessRunner.h"

#include "testing/RunHelper.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

extern char** environ;

namespace korvane {

namespace {

int64_t NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

constexpr int64_t kNsPerMs = 1000000;

// Direct children of this process, read from /proc; reparented orphans show up here.
std::set<pid_t> ChildrenOfSelf() {
  std::set<pid_t> children;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return children;
  while (dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
    pid_t pid;
    while (list >> pid) children.insert(pid);
  }
  closedir(tasks);
  return children;
}

// Ends every child that appeared since `before` (what a solution left behind and the
// subreaper was handed), and whatever those leave in turn, reaping them all.
void EndLeftovers(std::set<pid_t> before) {
  for (;;) {
    std::set<pid_t> strays;
    for (pid_t pid : ChildrenOfSelf())
      if (!before.count(pid)) strays.insert(pid);
    if (strays.empty()) return;
    for (pid_t pid : strays) {
      kill(-pid, SIGKILL);
      if (kill(pid, SIGKILL) != 0 && errno == EPERM) before.insert(pid);  // not ours to end
    }
    for (pid_t pid : strays)
      if (!before.count(pid))
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
  }
}

bool ReadReport(int fd, RunHelperReport* report) {
  char* bytes = reinterpret_cast<char*>(report);
  size_t got = 0;
  while (got < sizeof *report) {
    ssize_t n = read(fd, bytes + got, sizeof *report - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += size_t(n);
  }
  return true;
}

// The peak memory and CPU time of a process still running, from /proc.
void LiveStats(pid_t pid, RunStats* stats) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value;
  while (status >> key) {
    if (key == "VmHWM:" && status >> value) stats->PeakMemoryKiB = value;
    status.ignore(4096, '\n');
  }
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), {});
  size_t close = all.rfind(')');
  if (close == std::string::npos) return;
  std::istringstream fields(all.substr(close + 1));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atoll(field.c_str());
    if (i == 15) stime = std::atoll(field.c_str());
  }
  stats->CpuSeconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// How every child starts: standard streams on /dev/null, korvane-run's report pipe on
// its descriptor, in the working directory, with default signals, in a group of its own.
struct SpawnSettings {
  SpawnSettings(const std::filesystem::path& workingDirectory, int reportFd) {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (reportFd >= 0) posix_spawn_file_actions_adddup2(&actions, reportFd, kHelperReportFd);
    if (!workingDirectory.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // A group of its own, so that one kill reaches everything it starts.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
  ~SpawnSettings() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
};

// One child, led in a process group of its own, from spawn to reaping. A measured child
// runs under korvane-run, which alone can tell its true peak memory.
class Child {
 public:
  ~Child() {
    if (pidfd_ >= 0) close(pidfd_);
    if (report_ >= 0) close(report_);
  }

  // Returns 0 or the errno of the failed start.
  int Spawn(const CommandLine& command, const std::filesystem::path& workingDirectory, const RunnerOptions& options,
            bool measured = false) {
    std::error_code ec;
    std::filesystem::path program = command.Program.empty()
                                        ? command.Program
                                        : std::filesystem::absolute(command.Program, ec);
    std::vector<std::string> argv{program.native()};
    argv.insert(argv.end(), command.Arguments.begin(), command.Arguments.end());
    int reportEnds[2] = {-1, -1};
    if (measured && !program.empty() && !HelperPath().empty() && pipe2(reportEnds, O_CLOEXEC) == 0) {
      report_ = reportEnds[0];
      fcntl(report_, F_SETFL, O_NONBLOCK);
      argv.insert(argv.begin(), HelperPath());
      program = HelperPath();
    }
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    SpawnSettings settings(workingDirectory, reportEnds[1]);
    before_ = ChildrenOfSelf();
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The clock starts before the spawn, so that the wall time is never less than the
    // child's own life.
    start_ = NowNs();
    int err = program.empty() ? ENOENT
                              : posix_spawn(&pid_, program.c_str(), &settings.actions, &settings.attr,
                                            args.data(), environ);
    if (reportEnds[1] >= 0) close(reportEnds[1]);
    if (err != 0) {
      prctl(PR_SET_CHILD_SUBREAPER, 0);
      return err;
    }
    if (!options.ForcePolling) pidfd_ = int(syscall(SYS_pidfd_open, pid_, 0));
    return 0;
  }

  int64_t StartNs() const { return start_; }

  // true when the child has ended by the deadline (it is not reaped yet).
  bool WaitUntil(int64_t deadlineNs) {
    if (pidfd_ >= 0) return WaitOnPidfd(deadlineNs);
    return WaitByPolling(deadlineNs);
  }

  // Kills the child's group and everything it left, reaps the child, returns its exit code
  // (RunCannotStart when korvane-run could not start the program).
  int Finish(bool killFirst, RunStats* stats) {
    RunHelperReport started{}, ended{};
    const bool helped = report_ >= 0 && ReadReport(report_, &started);
    RunStats live;
    if (killFirst && helped) LiveStats(started.Pid, &live);
    if (killFirst) kill(-pid_, SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(pid_, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    int64_t end = NowNs();
    kill(-pid_, SIGKILL);  // the group outlives its leader while a member lives
    EndLeftovers(before_);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    const bool reported = helped && ReadReport(report_, &ended) && ended.Kind == kHelperEnded;
    if (reported && ended.ExecErrno != 0) return RunCannotStart;
    if (stats) {
      stats->Started = true;
      stats->Signaled = WIFSIGNALED(status);
      stats->WallSeconds = double(end - start_) / 1e9;
      stats->CpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                          double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
      stats->MemoryMeasured = helped;
      if (reported) {
        stats->CpuSeconds = double(ended.CpuMicros) / 1e6;
        stats->PeakMemoryKiB = long(ended.PeakMemoryKiB);
      } else if (helped) {
        stats->CpuSeconds = live.CpuSeconds;
        stats->PeakMemoryKiB = live.PeakMemoryKiB;
      }
    }
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
  }

 private:
  bool WaitOnPidfd(int64_t deadlineNs) {
    pollfd fd{pidfd_, POLLIN, 0};
    for (;;) {
      int64_t left = deadlineNs - NowNs();
      if (left < 0) left = 0;
      timespec ts{time_t(left / 1000000000), long(left % 1000000000)};
      int r = ppoll(&fd, 1, &ts, nullptr);
      if (r > 0) return true;
      if (r == 0) return false;
      if (errno != EINTR) return Ended();
    }
  }

  // Where pidfd_open is refused: look often enough to notice an end within a millisecond.
  bool WaitByPolling(int64_t deadlineNs) {
    int64_t pause = 20000;
    for (;;) {
      if (Ended()) return true;
      int64_t left = deadlineNs - NowNs();
      if (left <= 0) return false;
      int64_t step = std::min(pause, left);
      timespec ts{time_t(step / 1000000000), long(step % 1000000000)};
      nanosleep(&ts, nullptr);
      pause = std::min<int64_t>(pause * 2, kNsPerMs);
    }
  }

  bool Ended() {
    siginfo_t info{};
    if (waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
    return info.si_pid != 0;
  }

  pid_t pid_ = -1;
  int pidfd_ = -1;
  int report_ = -1;  // korvane-run's reports
  int64_t start_ = 0;
  std::set<pid_t> before_;
};

// The opener's full path, found before forking so that the child only calls execve.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return name;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace

const std::string& HelperPath() {
  static const std::string path = [] {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::string helper = (self.parent_path() / kHelperName).native();
    return !ec && access(helper.c_str(), X_OK) == 0 ? helper : std::string();
  }();
  return path;
}

int RunAndWait(const CommandLine& command, const std::filesystem::path& workingDirectory, Ui& ui,
               RunStats* stats, const RunnerOptions& options) {
  Child child;
  if (int err = child.Spawn(command, workingDirectory, options)) {
    ui.Message(std::to_string(err));
    return RunCannotStart;
  }
  child.WaitUntil(INT64_MAX);
  return child.Finish(false, stats);
}

int RunWithTimeLimit(const CommandLine& command, const std::filesystem::path& workingDirectory,
                     int limitMs, int /*memoryLimit*/, ProgressBar& timeBar, RunStats* stats,
                     const RunnerOptions& options) {
  timeBar.SetRange(0, limitMs);
  Child child;
  if (child.Spawn(command, workingDirectory, options, options.MeasureMemory) != 0) return RunCannotStart;
  int64_t elapsed = 0;
  bool running = true;
  timeBar.SetPosition(0);
  // Every step ends at a deadline counted from the start, so late wake-ups never add up.
  while (running && int64_t(limitMs) - elapsed > 1000) {
    running = !child.WaitUntil(child.StartNs() + (elapsed + 1000) * kNsPerMs);
    elapsed += 1000;
    timeBar.SetPosition(int(elapsed));
  }
  if (running) {
    uint32_t rest = uint32_t(int64_t(limitMs) - elapsed);  // a negative limit waits ~49.7 days
    if (!child.WaitUntil(child.StartNs() + (elapsed + int64_t(rest)) * kNsPerMs)) {
      timeBar.SetPosition(limitMs);
      child.Finish(true, stats);
      return RunTimedOut;
    }
  }
  timeBar.SetPosition(0);
  return child.Finish(false, stats);
}

void StartShellCommand(const std::filesystem::path& document) {
  const char* named = std::getenv("KORVANE_OPENER");
  std::string opener = FindProgram(named && *named ? named : "xdg-open");
  if (opener.empty()) return;
  std::string doc = document.native();
  char* argv[] = {opener.data(), doc.data(), nullptr};
  int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  // Fork twice so that the opener belongs to init, not to us: nothing to reap later,
  // and the subreaper never mistakes a browser for a solution's leftover.
  pid_t middle = fork();
  if (middle == 0) {
    setsid();
    if (fork() == 0) {
      if (devnull >= 0) {
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
      }
      execve(argv[0], argv, environ);
      _exit(127);
    }
    _exit(0);
  }
  if (devnull >= 0) close(devnull);
  if (middle > 0)
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace korvane
