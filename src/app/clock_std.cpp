// SPDX-License-Identifier: MIT
// clock_std.cpp --- the real-time clock through the C library (POSIX systems)
#include "app/clock_std.h"

#include <ctime>

namespace quorvel {

ClockReading ClockFromTimespec(std::int64_t seconds, std::int64_t nanoseconds) {
    return {seconds, static_cast<std::int32_t>(nanoseconds / 1000000)};
}

ClockReading ReadClock() {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return ClockFromTimespec(static_cast<std::int64_t>(now.tv_sec),
                             static_cast<std::int64_t>(now.tv_nsec));
}

} // namespace quorvel
