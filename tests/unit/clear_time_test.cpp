// SPDX-License-Identifier: MIT
// The clear time read from QUORVEL_CLIP_TIME: strict decimal 1..3600, anything else keeps.
#include "clipboard/clear_time.h"

#include "row_name.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// value is the variable's text, with nullptr for an unset variable; seconds 0 means the text is
// not accepted and the clipboard is kept.
struct ClearTimeRow {
    const char *name;
    const char *value;
    int seconds;
};

class ClearTime : public testing::TestWithParam<ClearTimeRow> {};

// errno is cleared first because a successful call need not reset it. The second check matters
// most for the Huge row, where a strtol-style conversion would leave ERANGE behind.
TEST_P(ClearTime, ReadsStrictly) {
    errno = 0;
    EXPECT_EQ(quorvel::ParseClearSeconds(GetParam().value), GetParam().seconds);
    EXPECT_EQ(errno, 0);
}

// 0045 must give 45, not the 37 of an octal reading. The sign and leading blank rows are forms
// strtol itself would accept.
INSTANTIATE_TEST_SUITE_P(
    Values, ClearTime,
    testing::Values(ClearTimeRow{"Unset", nullptr, 0}, ClearTimeRow{"Empty", "", 0},
                    ClearTimeRow{"Zero", "0", 0}, ClearTimeRow{"One", "1", 1},
                    ClearTimeRow{"LeadingZeros", "0045", 45}, ClearTimeRow{"Max", "3600", 3600},
                    ClearTimeRow{"JustOver", "3601", 0},
                    ClearTimeRow{"Huge", "99999999999999999999", 0}, ClearTimeRow{"Word", "abc", 0},
                    ClearTimeRow{"Plus", "+5", 0}, ClearTimeRow{"Minus", "-5", 0},
                    ClearTimeRow{"Blank", " 5", 0}, ClearTimeRow{"TrailingBlank", "5 ", 0},
                    ClearTimeRow{"Hex", "0x10", 0}, ClearTimeRow{"Fraction", "1.5", 0},
                    ClearTimeRow{"Suffix", "10s", 0}),
    RowName());

} // namespace
