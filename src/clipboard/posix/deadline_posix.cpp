// SPDX-License-Identifier: MIT
// deadline_posix.cpp --- timeouts on the monotonic clock
#include "clipboard/posix/deadline_posix.h"

namespace quorvel {

// Keeps a timeout as an absolute point on the monotonic clock, so that several waits can share one
// bound and setting the wall clock moves none of them. DeadlineIn reads the clock and
// DeadlineAfter does the arithmetic.
constexpr long NanosecondsPerSecond = 1000000000L;
constexpr long NanosecondsPerMillisecond = 1000000L;

Deadline DeadlineAfter(const Deadline &start, long milliseconds) {
    Deadline later = start;
    later.at.tv_sec += milliseconds / 1000;
    later.at.tv_nsec += (milliseconds % 1000) * NanosecondsPerMillisecond;
    // One carry is enough: 0.7 s plus 1500 ms gives 1 s and 1200000000 ns, which becomes 2.2 s.
    if (later.at.tv_nsec >= NanosecondsPerSecond) {
        later.at.tv_sec += 1;
        later.at.tv_nsec -= NanosecondsPerSecond;
    }
    return later;
}

Deadline DeadlineIn(long milliseconds) {
    Deadline now;
    clock_gettime(CLOCK_MONOTONIC, &now.at);
    return DeadlineAfter(now, milliseconds);
}

long MillisecondsLeft(const Deadline &deadline) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative: from 3.9 s to 5.1 s is 2000 - 800 = 1200.
    return static_cast<long>(deadline.at.tv_sec - now.tv_sec) * 1000 +
           (deadline.at.tv_nsec - now.tv_nsec) / NanosecondsPerMillisecond;
}

const Deadline &Sooner(const Deadline &a, const Deadline &b) {
    if (a.at.tv_sec != b.at.tv_sec) {
        return a.at.tv_sec < b.at.tv_sec ? a : b;
    }
    return a.at.tv_nsec <= b.at.tv_nsec ? a : b;
}

void SleepMilliseconds(long milliseconds) {
    const timespec pause = {milliseconds / 1000, (milliseconds % 1000) * NanosecondsPerMillisecond};
    nanosleep(&pause, nullptr);
}

} // namespace quorvel
