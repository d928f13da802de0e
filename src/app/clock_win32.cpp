// SPDX-License-Identifier: MIT
// clock_win32.cpp --- the real-time clock from the Windows system time
#include "app/clock.h"

#include <windows.h>

namespace quorvel {

ClockReading ReadClock() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // FILETIME counts 100 ns intervals since 1601-01-01 UTC.
    constexpr std::uint64_t IntervalsPerMillisecond = 10000;
    constexpr std::uint64_t MillisecondsFrom1601To1970 = 11644473600000ull;
    const std::uint64_t intervals =
        (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    const std::uint64_t milliseconds =
        intervals / IntervalsPerMillisecond - MillisecondsFrom1601To1970;
    return {static_cast<std::int64_t>(milliseconds / 1000),
            static_cast<std::int32_t>(milliseconds % 1000)};
}

} // namespace quorvel
