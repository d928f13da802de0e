// SPDX-License-Identifier: MIT
// process_strings_posix.cpp --- wiping the arguments and environment that /proc shows
#include "clipboard/posix/process_strings_posix.h"

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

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
void WipeProcessStrings() {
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
void WipeProcessStrings() {}
#endif

} // namespace quorvel
