// SPDX-License-Identifier: MIT
// copier_probe.cpp --- preloaded into the program by rows of the clipboard table, to see what
// the copier does with the password where nothing outside the process could:
//
//   QUORVEL_TEST_FAIL_FORK=1   fork() fails (EAGAIN) in every process that fork() made: the
//                              run still starts its copier, but the copier can start no tool,
//                              as under a process limit
//   QUORVEL_TEST_WIPE_LOG=F    each explicit_bzero() of a buffer that starts with the text
//   QUORVEL_TEST_WIPE_TEXT=T   T adds a line to the file F: "wiped stack" for a buffer on the
//                              stack, "wiped static" for one elsewhere
//
// The settings are read as the program starts: the copier wipes its environment.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool FailForks = false;
bool Forked = false;
char WipeLog[4096];
char WipeText[256];

__attribute__((constructor)) void ReadSettings() {
    const char *fail = std::getenv("QUORVEL_TEST_FAIL_FORK");
    FailForks = fail != nullptr && std::strcmp(fail, "1") == 0;
    const char *log = std::getenv("QUORVEL_TEST_WIPE_LOG");
    const char *text = std::getenv("QUORVEL_TEST_WIPE_TEXT");
    if (log != nullptr && text != nullptr && std::strlen(log) < sizeof WipeLog &&
        std::strlen(text) < sizeof WipeText) {
        std::strcpy(WipeLog, log);
        std::strcpy(WipeText, text);
    }
}

void NoteWipe(const void *memory, std::size_t size) {
    const std::size_t length = std::strlen(WipeText);
    if (WipeLog[0] == '\0' || length == 0 || size < length ||
        std::memcmp(memory, WipeText, length) != 0) {
        return;
    }
    // A buffer of the program's own static data lies in the program's mapping; one on the
    // stack (or on a sanitizer's stand-in for the stack) lies in no loaded object.
    Dl_info object = {};
    const bool on_stack = dladdr(memory, &object) == 0;
    const char *line = on_stack ? "wiped stack\n" : "wiped static\n";
    const int file = open(WipeLog, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (file >= 0) {
        (void)!write(file, line, std::strlen(line));
        close(file);
    }
}

void Zero(void *memory, std::size_t size) {
    volatile unsigned char *bytes = static_cast<volatile unsigned char *>(memory);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = 0;
    }
}

} // namespace

extern "C" pid_t fork() {
    using Fork = pid_t (*)();
    static const Fork real = reinterpret_cast<Fork>(dlsym(RTLD_NEXT, "fork"));
    if (FailForks && Forked) {
        errno = EAGAIN;
        return -1;
    }
    const pid_t pid = real();
    if (pid == 0) {
        Forked = true;
    }
    return pid;
}

// The C library declares the buffer write-only; the probe reads it before it is zeroed.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

extern "C" void explicit_bzero(void *memory, std::size_t size) {
    NoteWipe(memory, size);
    Zero(memory, size);
}

// What explicit_bzero becomes where the compiler knows the buffer's size (_FORTIFY_SOURCE).
extern "C" void __explicit_bzero_chk(void *memory, std::size_t size, std::size_t) {
    NoteWipe(memory, size);
    Zero(memory, size);
}
