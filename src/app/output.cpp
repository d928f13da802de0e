// output.cpp --- formatted standard output that leaves the error number alone
#include "app/output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

void Print(const char *format, ...) {
    const int saved_errno = errno;
    std::va_list arguments;
    va_start(arguments, format);
    const int written = std::vprintf(format, arguments);
    va_end(arguments);
    // The Windows C runtime writes a character device such as the console unbuffered, and its
    // printf then counts the characters even when the write failed; only the stream's error
    // flag shows the failure.
    if (written >= 0 && std::ferror(stdout) == 0) {
        errno = saved_errno;
    }
}

void FlushOutput() {
    const int saved_errno = errno;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
        errno = saved_errno;
    }
}
