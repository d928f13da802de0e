// SPDX-License-Identifier: MIT
// Seeds and lengths read the same on a C library that reads 0b as binary: this program is
// linked with such a strtoll (tests/doubles/c23_strtoll.cpp).
#include "common/number.h"

#include "row_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

namespace quorvel {
namespace {

TEST(C23Strtoll, TheStandInReadsBinary) {
    EXPECT_EQ(std::strtoll("0b101", nullptr, 0), 5); // or the rows below prove nothing
}

struct BinaryCase {
    const char *name;
    const char *text;
    std::int32_t value;
};

class BinaryPrefixTest : public testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryPrefixTest, ReadsTheZeroAndAMisfit) {
    int error = 0;
    EXPECT_EQ(ConvertNumber(GetParam().text, error), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Cases, BinaryPrefixTest,
                         testing::Values(BinaryCase{"Binary", "0b101", 0},
                                         BinaryCase{"UpperB", "0B11", 0},
                                         BinaryCase{"WhiteSpaceAndPlus", " +0B1100", 0},
                                         BinaryCase{"Minus", "-0b1", 0}),
                         RowName());

} // namespace
} // namespace quorvel
