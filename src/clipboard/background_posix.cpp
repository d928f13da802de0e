// SPDX-License-Identifier: MIT
// background_posix.cpp --- a process of ours that outlives the run
#include "clipboard/background_posix.h"

#include "clipboard/pipe_posix.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

extern char **environ;

namespace quorvel {

#if defined(__linux__)
// Moves the environment into memory of its own, so that the strings the kernel shows as
// /proc/PID/environ can be wiped while getenv, and the tools we start, still see it.
static bool MoveEnvironment() {
    std::size_t count = 0;
    std::size_t bytes = 0;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        ++count;
        bytes += std::strlen(*entry) + 1;
    }
    void *block = std::malloc((count + 1) * sizeof(char *) + bytes);
    if (block == nullptr) {
        return false;
    }
    char **entries = static_cast<char **>(block);
    char *strings = reinterpret_cast<char *>(entries + count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t size = std::strlen(environ[i]) + 1;
        std::memcpy(strings, environ[i], size);
        entries[i] = strings;
        strings += size;
    }
    entries[count] = nullptr;
    environ = entries;
    return true;
}

// Where the kernel keeps the argument and environment strings it shows as /proc/PID/cmdline
// and environ: fields 48 to 51 of /proc/self/stat. False when they cannot be read.
static bool FindProcessStrings(unsigned long bounds[4]) {
    char stat[4096];
    const int file = open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    const ssize_t length = read(file, stat, sizeof stat - 1);
    close(file);
    if (length <= 0) {
        return false;
    }
    stat[length] = '\0';
    // The command name (field 2) is in parentheses and may hold blanks: count after its end.
    const char *field = std::strrchr(stat, ')');
    if (field == nullptr) {
        return false;
    }
    int number = 2;
    for (const char *at = field + 1; *at != '\0' && number < 51; ++at) {
        if (*at == ' ') {
            ++number;
            if (number >= 48) {
                bounds[number - 48] = std::strtoul(at + 1, nullptr, 10);
            }
        }
    }
    return number == 51 && bounds[0] < bounds[1] && bounds[2] <= bounds[3];
}

// Writes zeros over the strings, keeping only the program's name (the first argument), so
// that ps still shows what runs.
static void WipeProcessStrings() {
    unsigned long bounds[4] = {};
    if (!MoveEnvironment() || !FindProcessStrings(bounds)) {
        return;
    }
    char *arguments = reinterpret_cast<char *>(bounds[0]);
    const std::size_t name = strnlen(arguments, bounds[1] - bounds[0] - 1) + 1;
    std::memset(arguments + name, 0, bounds[1] - bounds[0] - name);
    std::memset(reinterpret_cast<void *>(bounds[2]), 0, bounds[3] - bounds[2]);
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
