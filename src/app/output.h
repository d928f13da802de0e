// SPDX-License-Identifier: MIT
// output.h --- formatted standard output that reports what it lost
#pragma once

namespace quorvel {

// printf to standard output. Returns 0 when the text was written, else the C library's error
// number for the failed write, or OutputLost (app/run_error.h) when the stream's error flag is
// set without one.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
int Print(const char *format, ...);

// Writes one line (its text given without the line feed) to standard error. What it meets is
// not reported: standard error never decides the exit status.
void PrintProblem(const char *line);

// Flushes standard output. Returns 0, the error number, or OutputLost, as Print does.
int FlushOutput();

} // namespace quorvel
