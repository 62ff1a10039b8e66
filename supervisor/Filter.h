#pragma once
// The system-call filter every child gets after its box is set, just before its exec:
// what no solution or checker needs and what would reach past the box is refused with
// EPERM (keyrings, tracing another process, the kernel's own tools, mounts and
// namespaces, unix sockets by path), and every call of another architecture (i386,
// x32) with ENOSYS. socketpair stays, since Python and Java need it; clone3 reads as
// missing (ENOSYS), so that the C library falls back to clone, whose flags are seen.

namespace kr {

// Whether this kernel takes a filter (asked once, at the start).
bool FilterAvailable();
// Sets the filter on the calling thread; false with errno. Needs no_new_privs.
bool SetFilter();

}  // namespace kr
