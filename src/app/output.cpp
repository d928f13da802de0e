// SPDX-License-Identifier: MIT
// output.cpp --- formatted standard output that reports what it lost
#include "app/output.h"

#include "app/console.h"
#include "app/run_error.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace quorvel {

// Longer than any line the program prints but a usage line with a program path far beyond
// MAX_PATH; such a line goes to the console as bytes, as a file would get it.
constexpr std::size_t ConsoleLineSize = 2048;

// The outcome of a stream call that reported `failed`, given the errno it left. errno starts
// clear before the call, because a C runtime may set the stream's error flag without an error
// number (the Windows one can, on a short write), and lost output must still end the run with
// status 1.
static int StreamOutcome(bool failed, int error_number) {
    if (!failed) {
        return 0;
    }
    return error_number != 0 ? error_number : OutputLost;
}

static int PrintBytes(const char *format, std::va_list arguments) {
    errno = 0;
    const int written = std::vprintf(format, arguments);
    const int error_number = errno;
    // The Windows C runtime writes a character device such as the console unbuffered, and its
    // printf then counts the characters even when the write failed; only the stream's error
    // flag shows the failure.
    return StreamOutcome(written < 0 || std::ferror(stdout) != 0, error_number);
}

static int PrintToConsole(const char *format, std::va_list arguments) {
    std::va_list again;
    va_copy(again, arguments);
    char line[ConsoleLineSize];
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    const int outcome = length >= 0 && static_cast<std::size_t>(length) < sizeof line
                            ? WriteConsoleText(line, static_cast<std::size_t>(length))
                            : PrintBytes(format, again);
    va_end(again);
    return outcome;
}

int Print(const char *format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    const int outcome =
        OutputIsConsole() ? PrintToConsole(format, arguments) : PrintBytes(format, arguments);
    va_end(arguments);
    return outcome;
}

void PrintProblem(const char *line) {
    // Standard error is unbuffered: one call, so that the line arrives whole.
    std::fprintf(stderr, "%s\n", line);
}

int FlushOutput() {
    errno = 0;
    const int flushed = std::fflush(stdout);
    const int error_number = errno;
    return StreamOutcome(flushed != 0 || std::ferror(stdout) != 0, error_number);
}

} // namespace quorvel
