// Supervisor overhead: one child started through korvane-run (sandboxed and not)
// against a bare posix_spawn + waitpid of it in the same run.
//   bench_runner [PROGRAM [RUNS]]
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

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

double ThroughSupervisor(bool sandboxed, const char* program, int runs, int maxAbi = -1) {
  korvane::SandboxSettings sandbox;
  sandbox.On = sandboxed;
  sandbox.MaxLandlockAbi = maxAbi;
  korvane::Supervisor supervisor(sandbox);
  if (!supervisor.Start()) {
    std::fprintf(stderr, "korvane-run cannot be started\n");
    return 0;
  }
  korvane::NullProgressBar bar;
  korvane::ChildRequest request;
  request.Command = {program, {}};
  request.WorkingDirectory = "/tmp";
  request.WriteFolders = {"/tmp"};
  request.Limits.WallMs = 5000;
  return MedianMicros(runs, [&] { supervisor.Run(request, bar); });
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = argc > 1 ? argv[1] : "/bin/true";
  int runs = argc > 2 ? atoi(argv[2]) : 1000;
  char* args[] = {const_cast<char*>(program), nullptr};
  double bare = MedianMicros(runs, [&] {
    pid_t pid;
    posix_spawn(&pid, program, nullptr, nullptr, args, environ);
    int status;
    waitpid(pid, &status, 0);
  });
  double plain = ThroughSupervisor(false, program, runs);
  double sandboxed = ThroughSupervisor(true, program, runs);
  double noLandlock = ThroughSupervisor(true, program, runs, 0);
  std::printf("%s, median of %d runs\n", program, runs);
  std::printf("posix_spawn + waitpid     : %8.1f us\n", bare);
  std::printf("supervisor, no sandbox    : %8.1f us (%.2fx)\n", plain, plain / bare);
  std::printf("supervisor, sandboxed     : %8.1f us (%.2fx)\n", sandboxed, sandboxed / bare);
  std::printf("  the same without Landlock: %6.1f us (%.2fx)\n", noLandlock, noLandlock / bare);
}
