// SPDX-License-Identifier: MIT
// clock_std.cpp --- the real-time clock through the C library (POSIX systems)
#include "app/clock.h"

#include <ctime>

namespace quorvel {

ClockReading ReadClock() {
    std::timespec now{};
    std::timespec_get(&now, TIME_UTC);
    return {static_cast<std::int64_t>(now.tv_sec),
            static_cast<std::int32_t>(now.tv_nsec / 1000000)};
}

} // namespace quorvel
