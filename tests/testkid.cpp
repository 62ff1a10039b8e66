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
//   alloc-steps MIB take that many MiB one at a time, touching each, then exit 0
//   reserve GIB MIB reserve GIB GiB with PROT_NONE, touch MIB MiB of it, exit 0
//   write MIB FILE  write that many MiB into FILE, then exit 0
//   connect PORT    exit 0 when a TCP connection to 127.0.0.1:PORT succeeds, else 3
//   pid-loop FILE   write its own pid to FILE, then loop
//   burn MS         use that many ms of CPU time, then exit 0
//   kill-ancestors  SIGKILL its parent and grandparent; exit 0 when either went, else 3
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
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

void WritePid(const char* file) {
  FILE* f = fopen(file, "w");
  fprintf(f, "%d\n", getpid());
  fclose(f);
}

pid_t ParentOf(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
  FILE* f = fopen(path, "r");
  if (!f) return 0;
  char all[1024] = "";
  size_t n = fread(all, 1, sizeof all - 1, f);
  fclose(f);
  all[n] = 0;
  const char* close = strrchr(all, ')');
  int parent = 0;
  if (close) sscanf(close + 2, "%*c %d", &parent);
  return pid_t(parent);
}

int Connect(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(uint16_t(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 ? 0 : 3;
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
  if (mode == "alloc-steps") {
    for (long i = 0; i < atol(arg); ++i) {
      char* block = static_cast<char*>(malloc(1 << 20));
      if (!block) return 4;
      memset(block, 1, 1 << 20);
    }
    return 0;
  }
  if (mode == "reserve") {
    size_t reserved = size_t(atol(arg)) << 30;
    char* area = static_cast<char*>(mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
    if (area == MAP_FAILED) return 4;
    size_t used = size_t(atol(argc > 3 ? argv[3] : "0")) << 20;
    if (mprotect(area, used, PROT_READ | PROT_WRITE) != 0) return 5;
    memset(area, 1, used);
    return 0;
  }
  if (mode == "write") {
    FILE* f = fopen(argc > 3 ? argv[3] : "out", "w");
    static char block[1 << 20];
    memset(block, 'x', sizeof block);
    for (long i = 0; f && i < atol(arg); ++i)
      if (fwrite(block, 1, sizeof block, f) != sizeof block) return 4;
    return f && fclose(f) == 0 ? 0 : 4;
  }
  if (mode == "connect") return Connect(atoi(arg));
  if (mode == "burn") {
    const clock_t until = clock() + clock_t(atol(arg)) * CLOCKS_PER_SEC / 1000;
    volatile unsigned spin = 0;
    while (clock() < until) spin = spin + 1;
    return 0;
  }
  if (mode == "pid-loop") {
    WritePid(arg);
    Spin();
  }
  if (mode == "kill-ancestors") {
    pid_t parent = getppid();
    pid_t grandparent = ParentOf(parent);
    bool killed = kill(parent, SIGKILL) == 0;
    killed = (grandparent > 1 && kill(grandparent, SIGKILL) == 0) || killed;
    return killed ? 0 : 3;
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
