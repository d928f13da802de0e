// SPDX-License-Identifier: MIT
// children_posix.h --- the processes a process of ours has started, as Linux lists them
#pragma once

#include <sys/types.h>

namespace quorvel {

constexpr int MaxChildren = 16;

// Fills children with the process ids of the process's children (its main thread's, from
// /proc/PID/task/PID/children) and returns how many, at most MaxChildren; 0 where the list
// cannot be read (the process has gone, or this is not Linux).
int ChildrenOf(pid_t pid, pid_t children[MaxChildren]);

} // namespace quorvel
