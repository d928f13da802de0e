// SPDX-License-Identifier: MIT
// Turning a use-string into the allowed-character table and the classes it covers.
#include "generator/char_table.h"

#include "row_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quorvel {
namespace {

// Walks the codes from 0 upwards, so the result is in ascending character order whatever order the
// use-string had; an expected set written in another order would fail.
std::string AllowedCharacters(const CharTableEntries &table) {
    std::string allowed;
    for (int c = 0; c < CharTableSize; ++c) {
        if (IsAllowed(table, static_cast<unsigned char>(c))) {
            allowed += static_cast<char>(c);
        }
    }
    return allowed;
}

// Leaves out I, O and l but keeps the digits 0 and 1.
const std::string DefaultSet = "!#$%,.0123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

// allowed is the whole expected set in ascending order, and classes is the union of the classes of
// its characters.
struct TableCase {
    const char *name;
    std::string use_string;
    bool layout;
    std::string allowed;
    std::uint32_t classes;
};

class BuildCharTableTest : public testing::TestWithParam<TableCase> {};

TEST_P(BuildCharTableTest, AllowsExactlyTheseCharacters) {
    const TableCase &c = GetParam();
    CharTableEntries table;
    std::memset(table, 'x', sizeof table); // every entry must be rewritten
    BuildCharTable(table, c.use_string.c_str(), c.layout);
    EXPECT_EQ(AllowedCharacters(table), c.allowed);
    EXPECT_EQ(TableClasses(table), c.classes);
    // Entry 127 holds zero, unlike refused entries such as 'B', which hold a blank.
    EXPECT_EQ(table[127], 0);
}

// 0x2B is the upper, lower and digit bits (0x2A in the mask cases below) plus ClassPunctA for
// !#$%,. in the default set. In layout mode '?' is the one survivor outside ClassPunctA, which is
// why that row also expects ClassPunctB. A tab or carriage return is skipped and the scan goes on
// to the A after it, whereas a line feed ends it and def is lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildCharTableTest,
    testing::Values(TableCase{"Default", DefaultUseString, false, DefaultSet, 0x2B},
                    TableCase{"DefaultInLayoutMode", DefaultUseString, true, DefaultSet, 0x2B},
                    TableCase{"LayoutDropsQuoteAndParentheses", "!\"#()", true, "!#", ClassPunctA},
                    TableCase{"LayoutKeepsItsNineSymbols", "!#$%,-./?\"&'()*+:;<=>@[\\]^_`{|}~",
                              true, "!#$%,-./?", ClassPunctA | ClassPunctB},
                    TableCase{"EverySymbolWithoutLayout", "{|}~[\\]^_`:;<=>?@", false,
                              ":;<=>?@[\\]^_`{|}~", ClassPunctB | ClassPunctC | ClassPunctD},
                    TableCase{"LineFeedEndsTheScan", "abc\ndef", false, "abc", ClassLower},
                    TableCase{"OnlyBlanks", "     ", false, "", 0},
                    TableCase{"Empty", "", false, "", 0},
                    TableCase{"HighBytesAndControlsIgnored", "\xc3\xa9\x7f\t\rA", false, "A",
                              ClassUpper}),
    RowName());

// The blanks fill indexes 0 to 127 and allow nothing, so an A in the result could only come from
// reading index 128.
TEST(BuildCharTable, LooksAtNoMoreThan128Bytes) {
    std::string use_string(128, ' ');
    use_string += "A"; // byte 129: beyond the scan
    CharTableEntries table;
    BuildCharTable(table, use_string.c_str(), false);
    EXPECT_EQ(AllowedCharacters(table), "");
}

TEST(BuildCharTable, RefusedEntriesHoldBlanks) {
    CharTableEntries table;
    BuildCharTable(table, "A", false);
    EXPECT_EQ(table['A'], 'A');
    EXPECT_EQ(table['B'], ' ');
    EXPECT_EQ(table[0], ' ');
}

// n is given apart from the size of bytes, so a row can ask for fewer bytes than it holds, or for
// a negative count.
struct MaskCase {
    const char *name;
    std::string bytes;
    std::int32_t n;
    std::uint32_t mask;
};

class ComputeClassMaskTest : public testing::TestWithParam<MaskCase> {};

TEST_P(ComputeClassMaskTest, UnitesTheClassesMet) {
    const MaskCase &c = GetParam();
    EXPECT_EQ(ComputeClassMask(c.bytes.data(), c.n), c.mask);
}

// The NUL rows give std::string an explicit length, since it would otherwise end at the first NUL
// and the b after it would never be there to ignore. The literal after \xff is split because b1
// would be read as more hex digits of the escape. ClassEdges steps through 13 characters at the
// borders of the ranges and must set all seven bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, ComputeClassMaskTest,
    testing::Values(MaskCase{"LettersAndDigit", std::string("Ab1\0\0\0", 6), 3, 0x2A},
                    MaskCase{"StopsAtNul", std::string("A\0b", 3), 3, ClassUpper},
                    MaskCase{"StopsAtFF",
                             "A\xff"
                             "b1",
                             4, ClassUpper},
                    MaskCase{"HighBytesAddNothing", "\x80\xc3\xfe", 3, 0},
                    MaskCase{"BlankAndDeleteAddNothing", " \x7f", 2, 0},
                    MaskCase{"OnlyFirstNBytes", "aB", 1, ClassLower},
                    MaskCase{"ZeroLength", "aB", 0, 0}, MaskCase{"NegativeLength", "aB", -1, 0},
                    MaskCase{"ClassEdges", "!/0:@AZ[`az{~", 13, 0x7F}),
    RowName());

} // namespace
} // namespace quorvel
