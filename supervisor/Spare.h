#pragma once
// Box inits made ahead: a spare has its namespaces, its own /proc, /tmp and /dev/shm and
// its slot's cgroup before any request names it, so that a child starts in the time its
// program's own steps take. One that holds an older box than the supervisor's (a folder
// was put in since) is let go of, and the child is made in full instead.
#include <stddef.h>
#include <sys/types.h>

#include "supervisor/Child.h"

namespace kr {

struct Spare {
  pid_t pid;  // 0: none
  int slot;
  int control;
  unsigned long long generation;
  int mountNamespace;
};

// Makes spares up to their number, where the box is and spares have not failed.
void MakeSpares();
// A spare that holds the box as it is, taken out of the spares, or null.
Spare* TakeSpare(Spare* taken);
// Starts launch in a taken spare (its slot is launch's) with request at its slot: the
// spare's pid, or -1 (the spare is then let go of). told is then the spare's control,
// on which it says that its tree is gone.
pid_t StartInSpare(Spare& spare, const Launch& launch, int child, const char* request, size_t size, int* told);
// Lets a spare go (taken or not), with its slot.
void DropSpare(Spare& spare);
// A spare ended before it was taken: forgets it, and makes no more. Whether pid was one.
bool SpareEnded(pid_t pid);
void DropSpares();

}  // namespace kr
