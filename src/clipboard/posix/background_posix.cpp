// SPDX-License-Identifier: MIT
// background_posix.cpp --- a process of ours that outlives the run
#include "clipboard/posix/background_posix.h"

#include "clipboard/posix/descriptors_posix.h"
#include "clipboard/posix/process_strings_posix.h"

#include <csignal>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace quorvel {

bool BecomeBackgroundProcess(int keep) {
    if (setsid() < 0) {
        return false;
    }
#if defined(__linux__)
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
    WipeProcessStrings();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) {
        std::signal(signal_number, SIG_DFL);
    }
    // A client that goes away while we write to it must not end us.
    std::signal(SIGPIPE, SIG_IGN);
    if (chdir("/") != 0) {
        return false;
    }
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) {
        return false;
    }
    for (int fd = 0; fd <= 2; ++fd) {
        if (fd != keep && dup2(null, fd) < 0) {
            return false;
        }
    }
    if (keep > 2) {
        CloseDescriptors(3, keep - 1);
        CloseDescriptors(keep + 1, -1);
    } else {
        CloseDescriptors(3, -1);
    }
    return true;
}

} // namespace quorvel
