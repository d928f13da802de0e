// SPDX-License-Identifier: MIT
// clock_std.h --- the C library clock's reading as the program takes it (POSIX systems)
#pragma once

#include "app/clock.h"

#include <cstdint>

namespace quorvel {

// Whole seconds and nanoseconds (0..999999999), as timespec_get gives them, to seconds and
// milliseconds: the nanoseconds are cut down to whole milliseconds, never rounded up, so the
// milliseconds stay within 0..999 and the seconds are never moved on.
ClockReading ClockFromTimespec(std::int64_t seconds, std::int64_t nanoseconds);

} // namespace quorvel
