// SPDX-License-Identifier: MIT
// output.h --- formatted standard output that leaves the error number alone
#pragma once

// printf to standard output. A successful print restores errno: the library may set it while it
// looks at the stream (isatty on a file or pipe), and the run's exit status must not depend on
// where standard output goes. A failed print (or one that left the stream's error flag set)
// keeps the error it reported.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void Print(const char *format, ...);

// Flushes standard output, keeping errno when the flush succeeds and the stream shows no error.
void FlushOutput();
