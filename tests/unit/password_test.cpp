// SPDX-License-Identifier: MIT
// The seeded sequence and the passwords it draws. The expected passwords were cross-checked
// against a separate model of the generator (test-vectors/model.py).
#include "generator/char_table.h"
#include "generator/password.h"

#include "row_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace quorvel {
namespace {

// One drawing as the tests compare it. The string is built from the buffer up to its first NUL, so
// its size is that of the finished password and not of the buffer.
struct Generated {
    std::string password;
    std::uint32_t classes; // what GeneratePassword found in the table
};

// Builds a fresh table and draws one password from it. The seed arrives by value, so
// GeneratePassword advances a copy and two calls with the same arguments start alike; a test that
// needs the advanced seed calls GeneratePassword itself.
Generated GenerateWithState(std::uint32_t seed, int length, const char *phrase,
                            const char *use_string = DefaultUseString, bool layout = false) {
    CharTableEntries table;
    BuildCharTable(table, use_string, layout);
    char password[PasswordBufferSize];
    // The filler makes an unwritten byte visible, because the loop below expects zeros from the
    // end of the password to the end of the buffer.
    std::memset(password, 'X', sizeof password);
    const std::uint32_t classes = GeneratePassword(seed, length, phrase, table, password);
    // Length 8 checks from byte 8 on, and a negative length checks the buffer from byte 0. A
    // length beyond the buffer skips the loop, so a test of that case has to look at the size of
    // the password.
    for (int i = length > 0 ? length : 0; i < PasswordBufferSize; ++i) {
        EXPECT_EQ(password[i], '\0') << "byte " << i << " after the password";
    }
    return {password, classes};
}

std::string Generate(std::uint32_t seed, int length, const char *phrase,
                     const char *use_string = DefaultUseString, bool layout = false) {
    return GenerateWithState(seed, length, phrase, use_string, layout).password;
}

TEST(NextRandom, FollowsTheClassicSequence) {
    // A step multiplies the state by 1103515245 and adds 12345; the result is bits 16 to 30 of the
    // new state. From 1 the state becomes 1103527590, whose upper half is 16838.
    std::uint32_t seed = 1;
    EXPECT_EQ(NextRandom(seed), 16838);
    EXPECT_EQ(NextRandom(seed), 5758);
    EXPECT_EQ(NextRandom(seed), 10113);
    EXPECT_EQ(NextRandom(seed), 17515);
}

TEST(NextRandom, WrapsModulo32Bits) {
    // This seed acts as -1: -1103515245 + 12345 is -1103502900, or 3191464396 modulo 2^32. Its
    // upper half is 48697, and dropping the top bit (32768) leaves 15929.
    std::uint32_t seed = 0xFFFFFFFFu;
    EXPECT_EQ(NextRandom(seed), 15929);
    EXPECT_EQ(seed, 3191464396u);
}

struct PasswordCase {
    const char *name;
    std::uint32_t seed;
    int length;
    const char *phrase;
    const char *use_string;
    std::string expected;
};

class GeneratePasswordTest : public testing::TestWithParam<PasswordCase> {};

TEST_P(GeneratePasswordTest, MatchesKnownPassword) {
    const PasswordCase &c = GetParam();
    EXPECT_EQ(Generate(c.seed, c.length, c.phrase, c.use_string), c.expected);
}

// The seed 0xFFFFFFFB is -5 read as unsigned. A changed character here means that passwords users
// already derived from a seed would no longer come out the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeneratePasswordTest,
    testing::Values(
        PasswordCase{"Default", 12345, 8, "", DefaultUseString, "1P14MzK%"},
        PasswordCase{"SeedZero", 0, 8, "", DefaultUseString, "2c4MNK%!"},
        PasswordCase{"Longest", 1, 32, "", DefaultUseString, "2woJG.ndW0zm9#XPvuyBs4wzKzh0wRug"},
        PasswordCase{"NegativeSeedReadUnsigned", 0xFFFFFFFBu, 8, "", DefaultUseString, "5Cr%e0PA"},
        PasswordCase{"Phrase", 3, 12, "Secret42", DefaultUseString, "!ffwr280nUdt"},
        PasswordCase{"PhraseOfSymbols", 4, 8, "!!!!", DefaultUseString, "6g8y6#1P"},
        PasswordCase{"PhraseLongerThanPassword", 5, 32, "a long pass phrase!", DefaultUseString,
                     "i2qHqqFgvqxGhojSbLCR3.!Jezgz6MYr"},
        PasswordCase{"LettersOnly", 2, 10, "", "abcXYZ", "YZcacYYYca"},
        PasswordCase{"DigitsOnly", 6, 6, "", "0123456789", "833565"},
        // With nothing allowed every draw is refused and the last one stays, whatever it is.
        PasswordCase{"EmptySet", 1, 8, "", "", "!~#,if+\x04"}),
    RowName());

// The seed comes back advanced by every draw the password took (the run keeps it as its seed
// record); the states were read from the model after the same drawings.
TEST(GeneratePassword, LeavesTheSeedAsTheDrawingLeftIt) {
    struct {
        std::uint32_t seed;
        int length;
        const char *phrase;
        const char *use_string;
        std::uint32_t after;
    } const rows[] = {{12345, 8, "", DefaultUseString, 3668764404u},
                      {3, 12, "Secret42", DefaultUseString, 1435302278u},
                      {1, 8, "", "", 2462394569u}}; // every draw refused: 127 per position
    for (const auto &row : rows) {
        CharTableEntries table;
        BuildCharTable(table, row.use_string, false);
        char password[PasswordBufferSize];
        std::uint32_t seed = row.seed;
        // Called directly and not through Generate, since the advanced seed comes back in the
        // reference argument.
        GeneratePassword(seed, row.length, row.phrase, table, password);
        EXPECT_EQ(seed, row.after) << "seed " << row.seed;
    }
}

TEST(GeneratePassword, SameTableGivesSamePassword) {
    const std::string expected = Generate(777, 12, "");
    // Other order, repeats, blanks and ignored bytes build the same table.
    const std::string shuffled(
        "zyxwvutsrqponmkjihgfedcbaZYXWVUTSRQPNMLKJHGFEDCBA9876543210.,%$#!!!  \xc3\xa9");
    EXPECT_EQ(Generate(777, 12, "", shuffled.c_str()), expected);
    // With the default set, turning the layout argument on must leave the password as it was.
    EXPECT_EQ(Generate(777, 12, "", DefaultUseString, true), expected);
}

TEST(GeneratePassword, PhraseBytesBeyondTheLengthDoNotMatter) {
    // The phrases agree in their first six bytes, as many as the password has positions, and
    // differ from the seventh on.
    EXPECT_EQ(Generate(99, 6, "abcdefXYZ"), Generate(99, 6, "abcdef123"));
}

TEST(GeneratePassword, EvenPositionsFollowOnlyTheClassOfTheirPhraseByte) {
    // Position 2 is guided; B and Q both ask for an upper-case letter.
    EXPECT_EQ(Generate(31, 8, "xyBz"), Generate(31, 8, "xyQz"));
    // A lower-case b asks for another class than B, so the same seed must lead to another
    // password.
    EXPECT_NE(Generate(31, 8, "xyBz"), Generate(31, 8, "xybz"));
}

TEST(GeneratePassword, FinishedPasswordHoldsEveryAvailableClass) {
    // Six is the shortest length ClampPasswordLength lets through, so it leaves the least room for
    // the four classes in 0x2B (bits 0, 1, 3 and 5).
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        const Generated g = GenerateWithState(seed, 6, "");
        ASSERT_EQ(g.password.size(), 6u) << "seed " << seed;
        EXPECT_EQ(g.classes, 0x2Bu) << "seed " << seed;
        // The mask is worked out again from the finished text and must equal the one found in the
        // table; a password lacking a class would lose that bit.
        EXPECT_EQ(ComputeClassMask(g.password.c_str(), 33), g.classes) << "seed " << seed;
    }
}

TEST(GeneratePassword, NeverWritesPastTheBuffer) {
    EXPECT_EQ(Generate(1, 1000, "").size(), 32u);
    EXPECT_EQ(Generate(1, 0, ""), "");
    EXPECT_EQ(Generate(1, -7, ""), "");
}

struct GuideCase {
    const char *name;
    std::uint32_t available;
    char ch;
    std::uint32_t expected;
};

class GuideTest : public testing::TestWithParam<GuideCase> {};

TEST_P(GuideTest, PicksTheClassThePhraseByteAsksFor) {
    const GuideCase &c = GetParam();
    // The last argument is the answer for a byte that gives no usable guidance. The value 0x80
    // lies outside the masks offered in the rows, so it cannot be mistaken for a class.
    EXPECT_EQ(Guide(c.available, static_cast<unsigned char>(c.ch), 0x80), c.expected);
}

// An upper-case letter or a digit needs ClassUpper to be available: DigitWithoutUpper falls back
// to 0x80 although ClassDigit is offered. A symbol falls back even when the low seven bits are
// set.
INSTANTIATE_TEST_SUITE_P(Cases, GuideTest,
                         testing::Values(GuideCase{"DigitWithUpper", 0x2B, '7', ClassDigit},
                                         GuideCase{"UpperWithUpper", 0x2B, 'Q', ClassUpper},
                                         GuideCase{"LowerWithLower", 0x2B, 'q', ClassLower},
                                         GuideCase{"DigitWithoutUpper", ClassDigit | ClassLower,
                                                   '7', 0x80},
                                         GuideCase{"UpperWithoutUpper", ClassLower, 'Q', 0x80},
                                         GuideCase{"LowerWithoutLower", ClassUpper, 'q', 0x80},
                                         GuideCase{"Symbol", 0x7F, '!', 0x80}),
                         RowName());

TEST(PickChar, GivesUpAfter127Draws) {
    CharTableEntries table;
    BuildCharTable(table, "", false);
    // PickChar advances this variable, so its final value shows how many draws were made; one draw
    // more or less would leave another state.
    std::uint32_t seed = 42;
    const unsigned char c = PickChar(seed, table, ClassDigit, 0);
    EXPECT_EQ(seed, 4283340949u); // 127 steps from 42
    EXPECT_EQ(c, '1');            // the last draw, refused like the others
}

TEST(PickChar, MapsIntoTheLowestRequestedClass) {
    CharTableEntries table;
    BuildCharTable(table, DefaultUseString, false);
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        // PickChar changes the state it is given, so it gets a copy; passing the loop variable
        // itself would upset the count of seeds.
        std::uint32_t state = seed;
        // Two classes are asked for, yet the result must be a digit: the lowest set bit of the
        // mask decides.
        const unsigned char c = PickChar(state, table, ClassDigit | ClassLower, 0);
        EXPECT_TRUE(c >= '0' && c <= '9') << "seed " << seed << " gave " << c;
    }
}

} // namespace
} // namespace quorvel
