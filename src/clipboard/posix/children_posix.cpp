// SPDX-License-Identifier: MIT
// children_posix.cpp --- the processes a process of ours has started, as Linux lists them
#include "clipboard/posix/children_posix.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel {

int ChildrenOf(pid_t pid, pid_t children[MaxChildren]) {
#if defined(__linux__)
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/task/%d/children", static_cast<int>(pid),
                  static_cast<int>(pid));
    const int file = open(name, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return 0;
    }
    char list[MaxChildren * 12];
    const ssize_t got = read(file, list, sizeof list - 1);
    close(file);
    int count = 0;
    long child = 0;
    // "123 456 ": numbers, each followed by a blank; a number cut off at the end is left out.
    for (ssize_t i = 0; i < got && count < MaxChildren; ++i) {
        if (list[i] >= '0' && list[i] <= '9') {
            child = child * 10 + (list[i] - '0');
            if (child > (1L << 30)) {
                return count; // not a process id
            }
            continue;
        }
        if (child > 0) {
            children[count++] = static_cast<pid_t>(child);
        }
        child = 0;
    }
    return count;
#else
    (void)pid;
    (void)children;
    return 0;
#endif
}

} // namespace quorvel
