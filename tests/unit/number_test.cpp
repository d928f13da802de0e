// SPDX-License-Identifier: MIT
// The 32-bit strtol rule, whatever the width of long on this platform.
#include "common/number.h"

#include "row_name.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>

namespace quorvel {
namespace {

struct NumberCase {
    const char *name;
    const char *text;
    std::int32_t value;
    // When true, value is the 32-bit limit on the side where the number left the range.
    bool out_of_range;
};

class ConvertNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(ConvertNumberTest, ConvertsAndReportsRange) {
    const NumberCase &c = GetParam();
    constexpr int Untouched = 12345; // an error number a successful conversion must leave alone
    int error = Untouched;
    EXPECT_EQ(ConvertNumber(c.text, error), c.value);
    // The error is written only when the number is out of range, so a caller can use one variable
    // for several conversions and an earlier ERANGE survives a later good number.
    EXPECT_EQ(error, c.out_of_range ? ERANGE : Untouched);
}

// The prefix picks the base: 0x7B is 7 * 16 + 11 and 0173 is 64 + 56 + 3, both 123, while "018"
// stops at the 8 and gives 1. Having no digits gives 0 without an error. 0xFFFFFFFF is read as
// 4294967295 and clamped, not taken as -1. The two longest numbers do not fit 64 bits either, so a
// wider conversion that overflows must still end at the 32-bit limit with ERANGE.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertNumberTest,
    testing::Values(
        NumberCase{"Decimal", "123", 123, false}, NumberCase{"Hexadecimal", "0x7B", 123, false},
        NumberCase{"HexadecimalUpperX", "0X7b", 123, false},
        NumberCase{"Octal", "0173", 123, false}, NumberCase{"OctalStopsAtEight", "018", 1, false},
        NumberCase{"LeadingWhiteSpaceAndSign", " \t\n-5", -5, false},
        NumberCase{"PlusSign", "+7", 7, false}, NumberCase{"StopsAtMisfit", "12abc", 12, false},
        NumberCase{"DigitThenB", "9b", 9, false}, NumberCase{"NoDigits", "abc", 0, false},
        NumberCase{"PrefixWithoutDigits", "0x", 0, false}, NumberCase{"Empty", "", 0, false},
        NumberCase{"Largest", "2147483647", INT32_MAX, false},
        NumberCase{"Smallest", "-2147483648", INT32_MIN, false},
        NumberCase{"JustAbove", "2147483648", INT32_MAX, true},
        NumberCase{"AllBitsHex", "0xFFFFFFFF", INT32_MAX, true},
        NumberCase{"UnsignedMaximum", "4294967295", INT32_MAX, true},
        NumberCase{"JustBelow", "-2147483649", INT32_MIN, true},
        NumberCase{"BeyondSixtyFourBits", "99999999999999999999999", INT32_MAX, true},
        NumberCase{"FarBelow", "-99999999999999999999999", INT32_MIN, true}),
    RowName());

} // namespace
} // namespace quorvel
