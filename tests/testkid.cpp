// A tiny misbehaving program for the runner's and the engine's tests.
// testkid MODE [ARG]:
//   exit N          exit with status N
//   sleep MS        sleep, then exit 0
//   loop            spin forever
//   crash           die of SIGSEGV
//   fork-loop FILE  fork a looping grandchild, write its pid to FILE, then loop
//   setsid FILE     fork a grandchild that calls setsid and loops, write its pid, exit 0
//   background FILE fork a looping grandchild, write its pid to FILE, exit 0
//   args FILE       write the working directory and the arguments to FILE, one per line
//   alloc MIB       touch that many MiB of memory, then exit 0
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

[[noreturn]] void Spin() {
  for (;;) pause();
}

pid_t ForkLooper(bool newSession, const char* pidFile) {
  pid_t pid = fork();
  if (pid == 0) {
    if (newSession) setsid();
    Spin();
  }
  FILE* f = fopen(pidFile, "w");
  fprintf(f, "%d\n", pid);
  fclose(f);
  return pid;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  std::string mode = argv[1];
  const char* arg = argc > 2 ? argv[2] : "";
  if (mode == "exit") return atoi(arg);
  if (mode == "sleep") {
    long ms = atol(arg);
    timespec ts{ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&ts, nullptr);
    return 0;
  }
  if (mode == "loop") for (;;) {}
  if (mode == "crash") {
    raise(SIGSEGV);
    return 1;
  }
  if (mode == "fork-loop") {
    ForkLooper(false, arg);
    Spin();
  }
  if (mode == "setsid") {
    ForkLooper(true, arg);
    return 0;
  }
  if (mode == "background") {
    ForkLooper(false, arg);
    return 0;
  }
  if (mode == "alloc") {
    size_t size = size_t(atol(arg)) << 20;
    char* block = static_cast<char*>(malloc(size));
    for (size_t i = 0; i < size; i += 4096) block[i] = 1;
    return block[size / 2] == 1 ? 0 : 1;
  }
  if (mode == "args") {
    FILE* f = fopen(arg, "w");
    char cwd[4096];
    fprintf(f, "%s\n", getcwd(cwd, sizeof cwd));
    for (int i = 3; i < argc; ++i) fprintf(f, "%s\n", argv[i]);
    fclose(f);
    return 0;
  }
  return 101;
}
