// Runner overhead: RunAndWait and RunWithTimeLimit on a trivial program, against a
// bare posix_spawn + waitpid loop in the same run; and how late an exit is noticed.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "base/QuietUi.h"
#include "testing/ProcessRunner.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

template <typename F>
double MedianMicros(int runs, F&& f) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    auto start = Clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "exit-note") {
    FILE* f = std::fopen(argv[2], "w");
    std::fprintf(f, "%lld", (long long)std::chrono::nanoseconds(Clock::now().time_since_epoch()).count());
    std::fclose(f);
    return 0;
  }
  const char* program = argc > 1 ? argv[1] : "/bin/true";
  int runs = argc > 2 ? atoi(argv[2]) : 1000;
  korvane::QuietUi ui(false);
  korvane::NullProgressBar bar;
  char* args[] = {const_cast<char*>(program), nullptr};
  double bare = MedianMicros(runs, [&] {
    pid_t pid;
    posix_spawn(&pid, program, nullptr, nullptr, args, environ);
    int status;
    waitpid(pid, &status, 0);
  });
  double wait = MedianMicros(runs, [&] { korvane::RunAndWait({program, {}}, {}, ui); });
  double limited =
      MedianMicros(runs, [&] { korvane::RunWithTimeLimit({program, {}}, "/tmp", 5000, 0, bar); });
  // Lateness: the child notes the monotonic clock just before it exits; the runner's
  // return is compared with that.
  std::vector<double> late;
  const char* note = "/tmp/korvane-bench-exit";
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  for (int i = 0; i < std::min(runs, 500); ++i) {
    korvane::RunWithTimeLimit({self, {"exit-note", note}}, "/tmp", 5000, 0, bar);
    auto returned = Clock::now().time_since_epoch();
    long long exitNs = 0;
    if (FILE* f = std::fopen(note, "r")) {
      if (std::fscanf(f, "%lld", &exitNs) != 1) exitNs = 0;
      std::fclose(f);
    }
    late.push_back(double(std::chrono::nanoseconds(returned).count() - exitNs) / 1000.0);
  }
  std::sort(late.begin(), late.end());
  std::printf("program %s, %d runs (median)\n", program, runs);
  std::printf("bare posix_spawn+waitpid : %8.1f us\n", bare);
  std::printf("RunAndWait               : %8.1f us (%.2fx)\n", wait, wait / bare);
  std::printf("RunWithTimeLimit         : %8.1f us (%.2fx)\n", limited, limited / bare);
  std::printf("exit noticed after       : %8.1f us (median of %zu runs)\n", late[late.size() / 2],
              late.size());
}
