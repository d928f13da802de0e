// SPDX-License-Identifier: MIT
// The C library clock's reading in seconds and milliseconds, from fixed readings, and the
// real clock against the C library's own time().
#include "app/clock_std.h"

#include "row_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

namespace quorvel {
namespace {

struct TimespecCase {
    const char *name;
    std::int64_t seconds;
    std::int64_t nanoseconds;
    std::int32_t milliseconds;
};

class ClockFromTimespecTest : public testing::TestWithParam<TimespecCase> {};

TEST_P(ClockFromTimespecTest, KeepsSecondsAndCutsNanosecondsToMilliseconds) {
    const TimespecCase &c = GetParam();
    const ClockReading reading = ClockFromTimespec(c.seconds, c.nanoseconds);
    EXPECT_EQ(reading.seconds, c.seconds);
    EXPECT_EQ(reading.milliseconds, c.milliseconds);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, ClockFromTimespecTest,
    testing::Values(TimespecCase{"StartOfSecond", 1767225600, 0, 0},
                    TimespecCase{"JustBelowOneMillisecond", 1767225600, 999999, 0},
                    TimespecCase{"OneMillisecond", 1767225600, 1000000, 1},
                    TimespecCase{"Typical", 1767225600, 123456789, 123},
                    TimespecCase{"LastNanosecondIsNotRoundedUp", 1767225600, 999999999, 999},
                    // Beyond 32-bit seconds (the year 2106): the seed takes their low bits.
                    TimespecCase{"SecondsBeyond32Bits", 4354819200, 500000000, 500},
                    TimespecCase{"Epoch", 0, 7000000, 7}),
    RowName());

TEST(ReadClockTest, AgreesWithTheCLibraryTime) {
    const std::time_t before = std::time(nullptr);
    const ClockReading reading = ReadClock();
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(reading.seconds, static_cast<std::int64_t>(before));
    EXPECT_LE(reading.seconds, static_cast<std::int64_t>(after));
    EXPECT_GE(reading.milliseconds, 0);
    EXPECT_LE(reading.milliseconds, 999);
}

} // namespace
} // namespace quorvel
