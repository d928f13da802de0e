// SPDX-License-Identifier: MIT
// Copying settings text and finding bytes in it.
#include "common/text.h"

#include "row_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quorvel {
namespace {

// One copy: n is the size of the destination including the terminator, so at most n - 1 characters
// can be expected.
struct CopyCase {
    const char *name;
    std::string source;
    std::size_t n;
    std::string expected;
};

class CopyPrintableTest : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyPrintableTest, CopiesPrintablePrefixWithinLimit) {
    const CopyCase &c = GetParam();
    char destination[24];
    // The buffer is larger than the biggest n in the rows (20), so byte n exists and still holds
    // the filler unless the copy went too far.
    std::memset(destination, 'X', sizeof destination);
    CopyPrintable(destination, c.source.c_str(), c.n);
    EXPECT_EQ(std::string(destination, std::strlen(destination)), c.expected);
    // Starts at the terminator: the whole rest of the n bytes must be zero, not just the first
    // byte after the text.
    for (std::size_t i = c.expected.size(); i < c.n; ++i) {
        EXPECT_EQ(destination[i], '\0') << "byte " << i << " not cleared";
    }
    EXPECT_EQ(destination[c.n], 'X') << "wrote past n";
}

// Limit 20 keeps 19 of the 26 letters. A blank counts as printable, while tab, carriage return,
// 0x7F and bytes from 0x80 up end the copy.
INSTANTIATE_TEST_SUITE_P(Cases, CopyPrintableTest,
                         testing::Values(CopyCase{"Whole", "abc def", 20, "abc def"},
                                         CopyCase{"CutAtLimit", "abcdefghijklmnopqrstuvwxyz", 20,
                                                  "abcdefghijklmnopqrs"},
                                         CopyCase{"StopsAtCarriageReturn", "abc\r\n", 20, "abc"},
                                         CopyCase{"StopsAtTab", "ab\tc", 20, "ab"},
                                         CopyCase{"StopsAtDelete",
                                                  "ab\x7f"
                                                  "c",
                                                  20, "ab"},
                                         CopyCase{"StopsAtHighByte", "ab\xc3\xa9", 20, "ab"},
                                         CopyCase{"LeadingBlankKept", " x", 20, " x"},
                                         CopyCase{"TwoBytesHoldOneCharacter", "abc", 2, "a"},
                                         CopyCase{"OneByteIsEmpty", "abc", 1, ""}),
                         RowName());

TEST(CopyPrintable, ZeroSizeWritesNothing) {
    char destination[2] = {'X', 'X'};
    // With no room even for a terminator, the destination must stay untouched.
    CopyPrintable(destination, "abc", 0);
    EXPECT_EQ(destination[0], 'X');
}

TEST(FindAfter, FirstAndLastOccurrence) {
    const char *text = "a=b=c";
    // The result points behind the byte found: the signs stand at 1 and 3, giving text + 2 and
    // text + 4.
    EXPECT_EQ(FindAfter(text, '='), text + 2);
    EXPECT_EQ(FindAfterLast(text, '='), text + 4);
    EXPECT_EQ(FindAfter(text, '#'), nullptr);
    EXPECT_EQ(FindAfterLast(text, '#'), nullptr);
}

TEST(FindAfter, NulIsNeverFound) {
    // Unlike strchr, the search leaves out the terminator; a pointer behind it would lie outside
    // the string.
    EXPECT_EQ(FindAfter("abc", '\0'), nullptr);
    EXPECT_EQ(FindAfterLast("abc", '\0'), nullptr);
}

} // namespace
} // namespace quorvel
