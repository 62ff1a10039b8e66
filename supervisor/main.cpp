// korvane-run: the run supervisor. The tester starts it once per run with its end of a
// socket on descriptor 3 and asks it to start each program (testing/SupervisorProtocol.h).
// It makes the box once (Box.h), forks every child itself, measures and bounds each tree
// (its clock, its memory, what it writes), relays what a pair of children say to each
// other, and the moment the tester goes, it ends every child and then itself.
//   korvane-run [--no-sandbox] [--landlock-abi-max N] [--read DIR]... [--hide DIR]...
//               [--user UID:GID] [--no-box] [--poll-memory]
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <initializer_list>

#include "supervisor/Box.h"
#include "supervisor/Child.h"
#include "supervisor/Closer.h"
#include "supervisor/Filter.h"
#include "supervisor/Jobs.h"
#include "supervisor/Landlock.h"
#include "supervisor/Memory.h"
#include "supervisor/Spare.h"

namespace kr {

int gNull = -1;  // /dev/null, for every child's streams that go nowhere

namespace {

struct Options {
  bool box = true;
  bool pollMemory = false;
};

char* Folder(char* path) {
  for (char* last = path + strlen(path) - 1; last > path && *last == '/'; --last) *last = 0;
  return path;
}

Options ReadOptions(int argc, char** argv) {
  Options o;
  static char* reads[4096];
  static char* hides[64];
  gRun.reads = reads;
  gRun.hides = hides;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool more = i + 1 < argc;
    if (!strcmp(a, "--no-sandbox")) gRun.sandbox = false;
    if (!strcmp(a, "--no-box")) o.box = false;
    if (!strcmp(a, "--poll-memory")) o.pollMemory = true;
    if (!strcmp(a, "--landlock-abi-max") && more && atoi(argv[i + 1]) < gRun.landlockAbi)
      gRun.landlockAbi = atoi(argv[++i]);
    if (!strcmp(a, "--read") && more && gRun.readCount < 4096) reads[gRun.readCount++] = Folder(argv[++i]);
    if (!strcmp(a, "--hide") && more && gRun.hideCount < 64) hides[gRun.hideCount++] = Folder(argv[++i]);
    if (!strcmp(a, "--user") && more) {
      char* colon = strchr(argv[++i], ':');
      gRun.switchUser = colon != nullptr;
      gRun.uid = uid_t(atol(argv[i]));
      gRun.gid = gid_t(colon ? atol(colon + 1) : 0);
    }
  }
  return o;
}

// No child may gain a capability by exec: the supervisor keeps its own (it mounts, and a
// switch to Sandbox_user needs them) but empties the bounding set that every child inherits.
void EmptyBoundingSet() {
  for (int cap = 0; cap < 64; ++cap)
    if (prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) {
      gRun.boundingSetEmpty = errno == EINVAL;  // past the last capability
      return;
    }
  gRun.boundingSetEmpty = true;
}

void SetUp(const Options& o) {
  FindMemoryCgroup(o.pollMemory);
  if (gRun.sandbox) {
    if (o.box && MakeBox()) {
      gRun.features |= kHasBox | kHasNetworkNamespace | (gRun.userNamespace ? kHasUserNamespace : 0);
    } else {
      MakeFallback();
    }
    if (gRun.root || gRun.userNamespace) EmptyBoundingSet();
    gRun.filter = FilterAvailable();
    if (gRun.filter) gRun.features |= kHasFilter;
  }
  if (gRun.root) gRun.features |= kRunsAsRoot;
  gNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  MakeReports();
  if (gRun.box) StartCloser();
  MakeSpares();
}

void SayHello() {
  Answer hello{};
  hello.Kind = kHello;
  hello.Version = kProtocolVersion;
  hello.LandlockAbi = uint32_t(gRun.landlockAbi);
  hello.Features = gRun.features;
  hello.PollMs = kTickMs;
  Send(hello);
}

// Waits for the socket, the signals, the relays and the next limit; false when the
// tester is gone.
bool Serve(int signals, char* message) {
  static pollfd fds[2 + 9 * kMaxChildren];  // relays and the inits that tell
  // While a child runs, or between requests: the next request finds its spare ready.
  MakeSpares();
  const int64_t now = NowNs();
  const int64_t next = NextCheck(now);
  fds[0] = {gSocket, POLLIN, 0};
  fds[1] = {signals, POLLIN, 0};
  const int room = int(sizeof fds / sizeof fds[0]) - 2;
  const int relays = RelayWaits(fds + 2, room);
  const int told = ToldWaits(fds + 2 + relays, room - relays);
  timespec wait{};
  timespec* timeout = nullptr;
  if (next != INT64_MAX) {
    const int64_t left = next > now ? next - now : 0;
    wait = {time_t(left / 1000000000), long(left % 1000000000)};
    timeout = &wait;
  }
  const int ready = ppoll(fds, nfds_t(2 + relays + told), timeout, nullptr);
  if (ready < 0 && errno != EINTR) return false;
  const int64_t after = NowNs();
  CheckLimits(after);
  if (ready > 0) MoveRelays(fds + 2, relays);
  if (ready > 0) Told(fds + 2 + relays, told);
  if (fds[1].revents & POLLIN) {
    signalfd_siginfo info;
    bool leave = false;
    while (read(signals, &info, sizeof info) == ssize_t(sizeof info))
      if (info.ssi_signo != SIGCHLD) leave = true;
    if (leave) return false;
    ReapChildren();
  }
  if (fds[0].revents & POLLIN) {
    const ssize_t n = recv(gSocket, message, kMaxMessage, 0);
    if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) return false;
    if (n > 0) StartJob(message, size_t(n));
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    return false;
  }
  return true;
}

}  // namespace

}  // namespace kr

int main(int argc, char** argv) {
  using namespace kr;
  const pid_t parent = getppid();
  setpgid(0, 0);  // out of the terminal's group: Ctrl-C reaches the tester first
  sigset_t watched;
  sigemptyset(&watched);
  for (int s : {SIGCHLD, SIGTERM, SIGHUP, SIGINT}) sigaddset(&watched, s);
  sigprocmask(SIG_BLOCK, &watched, nullptr);
  signal(SIGPIPE, SIG_IGN);
  const int signals = signalfd(-1, &watched, SFD_CLOEXEC | SFD_NONBLOCK);
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) return 0;  // the tester went before the line above
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  fcntl(gSocket, F_SETFD, FD_CLOEXEC);
  gRun.root = geteuid() == 0;
  gRun.sandbox = true;
  gRun.landlockAbi = LandlockAbi();
  if (sched_getaffinity(0, sizeof gRun.allCpus, &gRun.allCpus) != 0) CPU_ZERO(&gRun.allCpus);
  SetUp(ReadOptions(argc, argv));
  SayHello();
  static char message[kMaxMessage];
  while (Serve(signals, message)) {
  }
  EndEverything();
}
