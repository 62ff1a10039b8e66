#include "supervisor/Filter.h"

#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>

namespace kr {

namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
constexpr unsigned kX32Bit = 0x40000000;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
constexpr unsigned kX32Bit = 0;
#else
#error "korvane-run's filter knows x86-64 and AArch64"
#endif

#ifndef __NR_open_tree_attr
#define __NR_open_tree_attr 467
#endif

// Refused with EPERM whatever their arguments.
constexpr int kDenied[] = {
    __NR_keyctl,             __NR_add_key,            __NR_request_key,        __NR_ptrace,
    __NR_process_vm_readv,   __NR_process_vm_writev,  __NR_perf_event_open,    __NR_bpf,
    __NR_userfaultfd,        __NR_io_uring_setup,     __NR_io_uring_enter,     __NR_io_uring_register,
    __NR_mount,              __NR_umount2,            __NR_pivot_root,         __NR_fsopen,
    __NR_fsconfig,           __NR_fsmount,            __NR_fspick,             __NR_move_mount,
    __NR_open_tree,          __NR_mount_setattr,      __NR_open_tree_attr,     __NR_setns,
    __NR_unshare,            __NR_kexec_load,         __NR_kexec_file_load,    __NR_init_module,
    __NR_finit_module,       __NR_delete_module,      __NR_swapon,             __NR_swapoff,
    __NR_reboot,             __NR_acct,               __NR_chroot,             __NR_syslog,
};

constexpr unsigned kNewNamespaces =
    CLONE_NEWNS | CLONE_NEWUTS | CLONE_NEWIPC | CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNET | CLONE_NEWCGROUP;

constexpr size_t kDeniedCount = sizeof kDenied / sizeof kDenied[0];
constexpr uint32_t kAllow = SECCOMP_RET_ALLOW;
constexpr uint32_t kPermission = SECCOMP_RET_ERRNO | EPERM;
constexpr uint32_t kMissing = SECCOMP_RET_ERRNO | ENOSYS;

constexpr uint32_t Arg(int n) { return uint32_t(offsetof(seccomp_data, args) + 8 * n); }

// Where a jump goes: a shared return or a call's own block of argument checks.
enum Label { kDeny, kNoSuchCall, kClone, kSocket, kSocketPair, kLabelCount };

struct Rule {
  uint32_t nr;
  Label to;
};

// The program, written once. The kernel runs it for every system call number when a
// child sets it, to learn which are always allowed: so the numbers are searched as a
// tree rather than one after the other, which costs a child a few microseconds where a
// list of forty cost it some hundreds.
struct Program {
  static constexpr unsigned kMax = 2 * kDeniedCount + 64;
  sock_filter code[kMax];
  int target[kMax];  // where each jump's true branch goes: a Label, or -1 for its own offset
  unsigned length = 0;
  unsigned placed[kLabelCount] = {};
  void Add(sock_filter f, int to = -1) {
    target[length] = to;
    code[length++] = f;
  }
  void Load(uint32_t offset) { Add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset)); }
  void Return(uint32_t value) { Add(BPF_STMT(BPF_RET | BPF_K, value)); }
  // When A compares so to value, go to the label; else on.
  void JumpIf(uint16_t compare, uint32_t value, Label to) { Add(BPF_JUMP(BPF_JMP | compare | BPF_K, value, 0, 0), to); }
  void Place(Label l) { placed[l] = length; }
  // Points the jumps at their labels, all of which come after them.
  void Finish() {
    for (unsigned i = 0; i < length; ++i)
      if (target[i] >= 0) code[i].jt = uint8_t(placed[target[i]] - i - 1);
  }
  // The numbers of rules[lo, hi), sorted, searched; a number not among them is allowed.
  void Search(const Rule* rules, unsigned lo, unsigned hi) {
    if (hi - lo <= 4) {
      for (unsigned i = lo; i < hi; ++i) JumpIf(BPF_JEQ, rules[i].nr, rules[i].to);
      Return(kAllow);
      return;
    }
    const unsigned mid = (lo + hi) / 2;
    const unsigned at = length;
    Add(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, rules[mid].nr, 0, 0));
    Search(rules, lo, mid);
    code[at].jt = uint8_t(length - at - 1);
    Search(rules, mid, hi);
  }
};

unsigned SortedRules(Rule* rules) {
  unsigned n = 0;
  for (int nr : kDenied) rules[n++] = {uint32_t(nr), kDeny};
  rules[n++] = {__NR_clone3, kNoSuchCall};
  rules[n++] = {__NR_clone, kClone};
  rules[n++] = {__NR_socket, kSocket};
  rules[n++] = {__NR_socketpair, kSocketPair};
  for (unsigned i = 1; i < n; ++i)
    for (unsigned j = i; j > 0 && rules[j - 1].nr > rules[j].nr; --j) {
      const Rule r = rules[j];
      rules[j] = rules[j - 1];
      rules[j - 1] = r;
    }
  return n;
}

Program Build() {
  Program p;
  p.Load(offsetof(seccomp_data, arch));
  p.Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0));
  p.Return(kMissing);
  p.Load(offsetof(seccomp_data, nr));
  if (kX32Bit) p.JumpIf(BPF_JGE, kX32Bit, kNoSuchCall);
  Rule rules[kDeniedCount + 4];
  p.Search(rules, 0, SortedRules(rules));
  // clone with a new namespace's flag.
  p.Place(kClone);
  p.Load(Arg(0));
  p.JumpIf(BPF_JSET, kNewNamespaces, kDeny);
  p.Return(kAllow);
  // socket(AF_UNIX, ...): a socket by path is the only door out of the box left.
  p.Place(kSocket);
  p.Load(Arg(0));
  p.JumpIf(BPF_JEQ, AF_UNIX, kDeny);
  p.Return(kAllow);
  // socketpair(AF_UNIX, SOCK_DGRAM): a datagram socket may still be sent to a path.
  p.Place(kSocketPair);
  p.Load(Arg(1));
  p.Add(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, 0xf));
  p.JumpIf(BPF_JEQ, SOCK_DGRAM, kDeny);
  p.Return(kAllow);
  p.Place(kDeny);
  p.Return(kPermission);
  p.Place(kNoSuchCall);
  p.Return(kMissing);
  p.Finish();
  return p;
}

Program gProgram = Build();

}  // namespace

bool FilterAvailable() { return prctl(PR_GET_SECCOMP, 0, 0, 0, 0) >= 0; }

bool SetFilter() {
  sock_fprog program{static_cast<unsigned short>(gProgram.length), gProgram.code};
  return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

}  // namespace kr
