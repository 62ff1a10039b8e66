#include "supervisor/Spare.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "supervisor/Box.h"
#include "supervisor/Closer.h"
#include "supervisor/Jobs.h"
#include "supervisor/Memory.h"

namespace kr {

namespace {

// Two: a solution's and then its checker's, or a pair's.
Spare gSpares[2];
// A spare that ended before it was taken could not set itself up: the next would fail
// the same way, so children are made in full from then on, which says why.
bool gSparesFail = false;

void Make(Spare& s) {
  const int slot = FreeSlot();
  if (slot < 0) return;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    ReleaseSlot(slot);
    return;
  }
  const int procs = CgroupProcsAhead(slot);
  const pid_t pid = pid_t(syscall(SYS_clone, CLONE_NEWNS | CLONE_NEWPID | CLONE_NEWIPC | SIGCHLD, 0, 0, 0, 0));
  if (pid == 0) RunSpare(ends[1], slot, procs);
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    ReleaseSlot(slot);
    return;
  }
  s = {pid, slot, ends[0], BoxGeneration(), KeepMountNamespace(pid)};
}

}  // namespace

void MakeSpares() {
  if (!gRun.box || !gSpareRequests || gSparesFail) return;
  for (Spare& s : gSpares)
    if (!s.pid) Make(s);
}

Spare* TakeSpare(Spare* taken) {
  for (Spare& s : gSpares) {
    if (!s.pid) continue;
    if (s.generation != BoxGeneration()) {
      DropSpare(s);
      continue;
    }
    *taken = s;
    s.pid = 0;
    return taken;
  }
  return nullptr;
}

pid_t StartInSpare(Spare& spare, const Launch& l, int child, const char* request, size_t size, int* told) {
  memset(const_cast<ChildReport*>(&gReports[spare.slot]), 0, sizeof(ChildReport));
  memcpy(gSpareRequests + size_t(spare.slot) * kMaxMessage, request, size);
  SpareStart start{uint32_t(size), child, l.ruleset >= 0, 0};
  int fds[4], count = 0;
  if (l.ruleset >= 0) fds[count++] = l.ruleset;
  for (int k = 0; k < 3; ++k)
    if (l.streams[k] >= 0) {
      start.streams |= 1 << k;
      fds[count++] = l.streams[k];
    }
  iovec io{&start, sizeof start};
  alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &io;
  message.msg_iovlen = 1;
  if (count > 0) {
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(size_t(count) * sizeof(int));
    cmsghdr* c = CMSG_FIRSTHDR(&message);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(size_t(count) * sizeof(int));
    memcpy(CMSG_DATA(c), fds, size_t(count) * sizeof(int));
  }
  if (sendmsg(spare.control, &message, MSG_NOSIGNAL) != ssize_t(sizeof start)) {
    DropSpare(spare);
    return -1;
  }
  *told = spare.control;
  return spare.pid;
}

void DropSpare(Spare& s) {
  if (!s.pid) return;
  kill(s.pid, SIGKILL);  // reaped as a leftover
  close(s.control);
  HandOver(s.mountNamespace);
  ReleaseSlot(s.slot);
  s.pid = 0;
}

bool SpareEnded(pid_t pid) {
  for (Spare& s : gSpares)
    if (s.pid == pid) {
      gSparesFail = true;
      close(s.control);
      HandOver(s.mountNamespace);
      ReleaseSlot(s.slot);
      s.pid = 0;
      return true;
    }
  return false;
}

void DropSpares() {
  for (Spare& s : gSpares) DropSpare(s);
}

}  // namespace kr
