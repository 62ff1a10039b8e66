// korvane-run PROGRAM [ARGS...]: runs PROGRAM as its own child and reports on file
// descriptor 3 its pid, then how it ended with its peak memory and CPU time; then ends
// the way PROGRAM ended. Links nothing of the tester, so that it stays small.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "testing/RunHelper.h"

namespace {

void Report(const korvane::RunHelperReport& report) {
  const char* bytes = reinterpret_cast<const char*>(&report);
  size_t left = sizeof report;
  while (left > 0) {
    ssize_t n = write(korvane::kHelperReportFd, bytes, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    left -= size_t(n);
  }
}

// Ends as the program ended: with its exit status, or by the same signal (without a core
// file of our own).
int EndLike(int status) {
  if (!WIFSIGNALED(status)) return WEXITSTATUS(status);
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  signal(WTERMSIG(status), SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, WTERMSIG(status));
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(WTERMSIG(status));
  return 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 127;
  fcntl(korvane::kHelperReportFd, F_SETFD, FD_CLOEXEC);
  int failed[2];
  if (pipe2(failed, O_CLOEXEC) != 0) return 127;
  pid_t pid = fork();
  if (pid == 0) {
    execv(argv[1], argv + 1);
    int err = errno;
    (void)!write(failed[1], &err, sizeof err);
    _exit(127);
  }
  close(failed[1]);
  korvane::RunHelperReport report{korvane::kHelperStarted, pid, 0, 0, 0, 0};
  if (pid < 0) {
    report.Kind = korvane::kHelperEnded;
    report.ExecErrno = errno;
    Report(report);
    return 127;
  }
  Report(report);
  int err = 0;
  ssize_t got;
  while ((got = read(failed[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  report.Kind = korvane::kHelperEnded;
  report.ExecErrno = got == sizeof err ? err : 0;
  report.Status = status;
  report.PeakMemoryKiB = usage.ru_maxrss;
  report.CpuMicros = int64_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000 + usage.ru_utime.tv_usec +
                     usage.ru_stime.tv_usec;
  Report(report);
  return report.ExecErrno != 0 ? 127 : EndLike(status);
}
