// SPDX-License-Identifier: MIT
// clock.h --- the real-time clock, the one reading a clock seed needs
#pragma once

#include <cstdint>

namespace quorvel {

struct ClockReading {
    std::int64_t seconds;      // whole seconds since 1970-01-01 UTC
    std::int32_t milliseconds; // 0..999
};

// Reads the system's real-time clock once.
ClockReading ReadClock();

} // namespace quorvel
