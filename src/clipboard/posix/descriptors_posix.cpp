// SPDX-License-Identifier: MIT
// descriptors_posix.cpp --- the text pipe to a child, and the descriptors a child must not keep
#include "clipboard/posix/descriptors_posix.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvel {

bool OpenTextPipe(int fds[2]) {
#if defined(__linux__)
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
#else
    if (pipe(fds) != 0) {
        return false;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#endif
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    return true;
}

bool WriteWithoutSigpipe(int fd, const char *data, std::size_t length) {
    sigset_t sigpipe;
    sigset_t old_mask;
    sigset_t pending;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &sigpipe, &old_mask);
    sigpending(&pending);
    const bool was_pending = sigismember(&pending, SIGPIPE) == 1;

    bool complete = true;
    while (length > 0) {
        const ssize_t written = write(fd, data, length);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            complete = false;
            break;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }

    // Take away only a SIGPIPE this write raised; one that was pending before is not ours.
    if (!was_pending) {
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1) {
            int taken = 0;
            sigwait(&sigpipe, &taken);
        }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    return complete;
}

// One above the highest descriptor number there can be, for the loops where the kernel cannot
// do the work in one call. The hard limit, not the soft one: a descriptor opened before the
// soft limit was lowered stays open above it.
static int DescriptorCeiling() {
    constexpr rlim_t Most = 1 << 20; // the kernel's own default ceiling (fs.nr_open)
    rlimit limit = {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max == RLIM_INFINITY ||
        limit.rlim_max > Most) {
        return static_cast<int>(Most);
    }
    return static_cast<int>(limit.rlim_max);
}

void CloseDescriptors(int lowest, int highest) {
    if (highest >= 0 && highest < lowest) {
        return;
    }
#if defined(SYS_close_range)
    const unsigned last = highest < 0 ? ~0U : static_cast<unsigned>(highest);
    if (syscall(SYS_close_range, lowest, last, 0) == 0) {
        return;
    }
#endif
    const int ceiling = DescriptorCeiling();
    const int end = highest < 0 || highest >= ceiling ? ceiling : highest + 1;
    for (int fd = lowest; fd < end; ++fd) {
        close(fd);
    }
}

} // namespace quorvel
