// SPDX-License-Identifier: MIT
// deadline_posix.h --- timeouts on the monotonic clock
#pragma once

#include <ctime>

namespace quorvel {

struct Deadline {
    timespec at; // CLOCK_MONOTONIC
};

Deadline DeadlineIn(long milliseconds);
Deadline DeadlineAfter(const Deadline &start, long milliseconds);
// Whole milliseconds left; 0 or less once the deadline has passed.
long MillisecondsLeft(const Deadline &deadline);
const Deadline &Sooner(const Deadline &a, const Deadline &b);
// Sleeps for the given time (a signal may cut it short).
void SleepMilliseconds(long milliseconds);

} // namespace quorvel
