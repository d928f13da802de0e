// SPDX-License-Identifier: MIT
// output.cpp --- formatted standard output that leaves the error number alone
#include "app/output.h"

#include "app/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

// Longer than any line the program prints but a usage line with a program path far beyond
// MAX_PATH; such a line goes to the console as bytes, as a file would get it.
constexpr std::size_t ConsoleLineSize = 2048;

// A C runtime may set the stream's error flag without an error number (the Windows one can, on
// a short write); lost output must still end the run with status 1.
static void ReportLostOutput() {
    if (errno == 0) {
        errno = EIO;
    }
}

static bool PrintBytes(const char *format, std::va_list arguments) {
    const int written = std::vprintf(format, arguments);
    // The Windows C runtime writes a character device such as the console unbuffered, and its
    // printf then counts the characters even when the write failed; only the stream's error
    // flag shows the failure.
    return written >= 0 && std::ferror(stdout) == 0;
}

static bool PrintToConsole(const char *format, std::va_list arguments) {
    std::va_list again;
    va_copy(again, arguments);
    char line[ConsoleLineSize];
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    const bool printed = length >= 0 && static_cast<std::size_t>(length) < sizeof line
                             ? WriteConsoleText(line, static_cast<std::size_t>(length))
                             : PrintBytes(format, again);
    va_end(again);
    return printed;
}

void Print(const char *format, ...) {
    const int saved_errno = errno;
    std::va_list arguments;
    va_start(arguments, format);
    const bool printed =
        OutputIsConsole() ? PrintToConsole(format, arguments) : PrintBytes(format, arguments);
    va_end(arguments);
    if (printed) {
        errno = saved_errno;
    } else {
        ReportLostOutput();
    }
}

void FlushOutput() {
    const int saved_errno = errno;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        errno = saved_errno;
    } else {
        ReportLostOutput();
    }
}
