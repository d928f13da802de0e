// The seeded sequence and the passwords it draws. The expected passwords were cross-checked
// against a separate model of the generator (test-vectors/model.py).
#include "common/settings.h"
#include "generator/char_table.h"
#include "generator/password.h"

#include "row_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Generate(std::uint32_t seed, int length, const char *phrase,
                     const char *use_string = DefaultUseString, bool layout = false) {
    SetDefaultSettings("quorvel");
    RunSettings.PasswordLength = length;
    std::strncpy(RunSettings.PassPhraseBuffer, phrase, PassPhraseSize - 1);
    BuildCharTable(use_string, layout);
    RandomSeed = seed;
    GeneratePassword();
    return PasswordBuffer;
}

TEST(NextRandom, FollowsTheClassicSequence) {
    RandomSeed = 1;
    EXPECT_EQ(NextRandom(), 16838);
    EXPECT_EQ(NextRandom(), 5758);
    EXPECT_EQ(NextRandom(), 10113);
    EXPECT_EQ(NextRandom(), 17515);
}

TEST(NextRandom, WrapsModulo32Bits) {
    RandomSeed = 0xFFFFFFFFu;
    NextRandom();
    EXPECT_EQ(RandomSeed, 0xFFFFFFFFu * 1103515245u + 12345u);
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

TEST(GeneratePassword, SameTableGivesSamePassword) {
    const std::string expected = Generate(777, 12, "");
    // Other order, repeats, blanks and ignored bytes build the same table.
    const std::string shuffled(
        "zyxwvutsrqponmkjihgfedcbaZYXWVUTSRQPNMLKJHGFEDCBA9876543210.,%$#!!!  \xc3\xa9");
    EXPECT_EQ(Generate(777, 12, "", shuffled.c_str()), expected);
    EXPECT_EQ(Generate(777, 12, "", DefaultUseString, true), expected);
}

TEST(GeneratePassword, PhraseBytesBeyondTheLengthDoNotMatter) {
    EXPECT_EQ(Generate(99, 6, "abcdefXYZ"), Generate(99, 6, "abcdef123"));
}

TEST(GeneratePassword, EvenPositionsFollowOnlyTheClassOfTheirPhraseByte) {
    // Position 2 is guided; B and Q both ask for an upper-case letter.
    EXPECT_EQ(Generate(31, 8, "xyBz"), Generate(31, 8, "xyQz"));
    EXPECT_NE(Generate(31, 8, "xyBz"), Generate(31, 8, "xybz"));
}

TEST(GeneratePassword, FinishedPasswordHoldsEveryAvailableClass) {
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        const std::string password = Generate(seed, 6, "");
        ASSERT_EQ(password.size(), 6u) << "seed " << seed;
        EXPECT_EQ(ComputeClassMask(password.c_str(), 33), AvailableClasses) << "seed " << seed;
    }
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
    AvailableClasses = c.available;
    EXPECT_EQ(Guide(static_cast<unsigned char>(c.ch), 0x80), c.expected);
}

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
    BuildCharTable("", false);
    RandomSeed = 42;
    PickChar(ClassDigit, 0);
    std::uint32_t expected = 42;
    for (int i = 0; i < 127; ++i) {
        expected = expected * 1103515245u + 12345u;
    }
    EXPECT_EQ(RandomSeed, expected);
}

TEST(PickChar, MapsIntoTheLowestRequestedClass) {
    BuildCharTable(DefaultUseString, false);
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        RandomSeed = seed;
        const unsigned char c = PickChar(ClassDigit | ClassLower, 0);
        EXPECT_TRUE(c >= '0' && c <= '9') << "seed " << seed << " gave " << c;
    }
}

} // namespace
