// SPDX-License-Identifier: MIT
// background_posix.cpp --- a process of ours that outlives the run
#include "clipboard/background_posix.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace quorvel {

#if defined(__linux__)
// The kernel knows where the argument and environment strings lie (fields 48 to 51 of
// /proc/self/stat); writing zeros over them is what /proc/PID/cmdline and environ then show.
static void WipeProcessStrings() {
    char stat[4096];
    const int file = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return;
    }
    const ssize_t length = read(file, stat, sizeof stat - 1);
    close(file);
    if (length <= 0) {
        return;
    }
    stat[length] = '\0';
    // The command name (field 2) is in parentheses and may hold blanks: count after its end.
    const char *field = std::strrchr(stat, ')');
    if (field == nullptr) {
        return;
    }
    unsigned long bounds[4] = {};
    int number = 2;
    for (const char *at = field + 1; *at != '\0' && number < 51; ++at) {
        if (*at == ' ') {
            ++number;
            if (number >= 48) {
                std::sscanf(at + 1, "%lu", &bounds[number - 48]);
            }
        }
    }
    for (int pair = 0; pair < 4; pair += 2) {
        if (bounds[pair] != 0 && bounds[pair + 1] > bounds[pair]) {
            std::memset(reinterpret_cast<void *>(bounds[pair]), 0, bounds[pair + 1] - bounds[pair]);
        }
    }
}
#else
static void WipeProcessStrings() {}
#endif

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
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) {
        std::signal(signal_number, SIG_DFL);
    }
    if (chdir("/") != 0) {
        return false;
    }
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) {
        return false;
    }
    for (int fd = 0; fd <= 2; ++fd) {
        if (fd != keep) {
            dup2(null, fd);
        }
    }
    const long limit = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (limit > 0 ? limit : 1024); ++fd) {
        if (fd != keep) {
            close(fd);
        }
    }
    return true;
}

} // namespace quorvel
