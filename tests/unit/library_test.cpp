// SPDX-License-Identifier: MIT
// libquorvel's C interface: what each argument means, and many threads at once.
#include "quorvel/quorvel.h"

#include "row_name.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Calls the C interface directly and compares its results with fixed values. The password rows let
// quorvel_password fill a buffer and check the returned count, the text and the zero bytes behind
// it; the clock rows check how quorvel_clock_seed combines seconds and milliseconds. The last test
// builds one long text of passwords on a single thread, then repeats it on eight threads at once,
// each writing to its own string, and compares after all have been joined.
struct PasswordCase {
    const char *name;
    std::uint32_t seed;
    std::int32_t length;
    const char *phrase;
    const char *use_string;
    int layout;
    std::string expected;
};

class QuorvelPasswordTest : public testing::TestWithParam<PasswordCase> {};

TEST_P(QuorvelPasswordTest, WritesWhatTheProgramPrints) {
    const PasswordCase &c = GetParam();
    char out[QUORVEL_PASSWORD_MAX + 1];
    std::memset(out, 'X', sizeof out); // every byte must be written
    const int n = quorvel_password(c.seed, c.length, c.phrase, c.use_string, c.layout, out);
    EXPECT_EQ(n, static_cast<int>(c.expected.size()));
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), c.expected);
    for (std::size_t i = c.expected.size(); i < sizeof out; ++i) {
        EXPECT_EQ(out[i], '\0') << "byte " << i;
    }
}

// Null selects the built-in set, while "" is a set with nothing in it. For the phrase, null and ""
// mean the same.
const char *const Default = nullptr;

// EmptySetDrawsAZeroLater asks for 6 characters, but a zero is drawn after two, so the count is 2.
// "a long pass phrase!" is exactly 19 characters, so "and more" is dropped. INT32_MIN has no
// positive counterpart in 32 bits, so the length must be limited without negating it. The bytes
// \xc3\xa9 are split from "abc" because a hexadecimal escape would take those letters in as
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuorvelPasswordTest,
    testing::Values(
        // quorvel 12345, and the same with the default set spelled out
        PasswordCase{"NullPhraseAndDefaultSet", 12345, 8, nullptr, Default, 0, "1P14MzK%"},
        PasswordCase{"EmptyPhraseIsNoPhrase", 12345, 8, "", Default, 0, "1P14MzK%"},
        PasswordCase{"DefaultSetSpelledOut", 12345, 8, nullptr,
                     "!#$%,.0123456789ABCDEFGH JKLMN PQRSTUVWXYZabcdefghijk mnopqrstuvwxyz", 0,
                     "1P14MzK%"},
        PasswordCase{"SeedZeroUsedAsGiven", 0, 8, nullptr, Default, 0, "2c4MNK%!"},
        PasswordCase{"HighSeed", 0xFFFFFFFBu, 8, nullptr, Default, 0, "5Cr%e0PA"},
        // -s: 0..5 give 6, above 32 or negative give 32
        PasswordCase{"LengthZeroGivesSix", 6, 0, nullptr, "0123456789", 0, "833565"},
        PasswordCase{"LengthFiveGivesSix", 6, 5, nullptr, "0123456789", 0, "833565"},
        PasswordCase{"LengthAboveMaximum", 1, 33, nullptr, Default, 0,
                     "2woJG.ndW0zm9#XPvuyBs4wzKzh0wRug"},
        PasswordCase{"NegativeLengthGivesMaximum", 1, -1, nullptr, Default, 0,
                     "2woJG.ndW0zm9#XPvuyBs4wzKzh0wRug"},
        PasswordCase{"SmallestLengthGivesMaximum", 1, INT32_MIN, nullptr, Default, 0,
                     "2woJG.ndW0zm9#XPvuyBs4wzKzh0wRug"},
        // -p: printable bytes up to the first other one, at most 19
        PasswordCase{"Phrase", 3, 12, "Secret42", Default, 0, "!ffwr280nUdt"},
        PasswordCase{"PhraseCutAtAControlByte", 3, 12, "Secret42\tmore", Default, 0,
                     "!ffwr280nUdt"},
        PasswordCase{"PhraseCutAt19", 5, 32, "a long pass phrase!and more", Default, 0,
                     "i2qHqqFgvqxGhojSbLCR3.!Jezgz6MYr"},
        PasswordCase{"PhraseStoppedByAHighByte", 3, 12, "\xc3\xa9Secret42", Default, 0,
                     "!4mEgPiXnUdt"},
        // -u: "" is the empty set; filtered like the phrase; blanks ignored
        PasswordCase{"UseString", 2, 10, nullptr, "abcXYZ", 0, "YZcacYYYca"},
        PasswordCase{"UseStringCutAtALineFeed", 2, 10, nullptr, "abcXYZ\n0123", 0, "YZcacYYYca"},
        PasswordCase{"UseStringStoppedByAHighByte", 1, 8, nullptr,
                     "\xc3\xa9"
                     "abc",
                     0, "!~#,if+\x04"},
        PasswordCase{"EmptySet", 1, 8, nullptr, "", 0, "!~#,if+\x04"},
        // a drawn zero byte ends the password early
        PasswordCase{"EmptySetDrawsAZeroFirst", 6, 8, nullptr, "", 0, ""},
        PasswordCase{"EmptySetDrawsAZeroLater", 30, 6, nullptr, "", 0, "\\N"},
        // -l: any non-zero value
        PasswordCase{"LayoutDropsSymbols", 7, 8, nullptr, "!\"#()", 1, "!!#!##!#"},
        PasswordCase{"LayoutAnyNonZero", 7, 8, nullptr, "!\"#()", -5, "!!#!##!#"},
        PasswordCase{"NoLayout", 7, 8, nullptr, "!\"#()", 0, "!)\"(#(#("}),
    RowName());

TEST(QuorvelPassword, NullOutWritesNothing) {
    EXPECT_EQ(quorvel_password(12345, 8, nullptr, nullptr, 0, nullptr), -1);
}

struct ClockCase {
    const char *name;
    std::int64_t seconds;
    std::int32_t milliseconds;
    int easy;
    std::uint32_t seed;
};

class QuorvelClockSeedTest : public testing::TestWithParam<ClockCase> {};

TEST_P(QuorvelClockSeedTest, CombinesTheReading) {
    const ClockCase &c = GetParam();
    EXPECT_EQ(quorvel_clock_seed(c.seconds, c.milliseconds, c.easy), c.seed);
}

// The low 16 bits of the seconds are multiplied by 32768 and the milliseconds go below them: 1
// second and 5 milliseconds give 32773. For 1798000000 those bits are 19840, and 19840 * 32768 +
// 250 = 650117370. Seconds of -1 have 65535 there, giving 0x7FFF8000. Milliseconds are not held to
// 0..999: -1 sets all 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuorvelClockSeedTest,
    testing::Values(ClockCase{"Epoch", 0, 0, 0, 0}, ClockCase{"OneSecond", 1, 5, 0, 32773},
                    ClockCase{"Largest", 0xFFFF, 999, 0, 2147451879},
                    ClockCase{"Today", 1798000000, 250, 0, 650117370},
                    ClockCase{"EasyIsMillisecondsOnly", 1798000000, 250, 1, 250},
                    ClockCase{"EasyAnyNonZero", 1798000000, 250, 7, 250},
                    ClockCase{"NegativeSeconds", -1, 0, 0, 0x7FFF8000u},
                    ClockCase{"MillisecondsAsGiven", 0, -1, 0, 0xFFFFFFFFu}),
    RowName());

TEST(QuorvelVersion, IsTheBannersVersion) {
    EXPECT_STREQ(quorvel_version(), QUORVEL_TEST_VERSION);
}

// Each thread makes the same passwords as one thread alone; a shared state in the generator
// would mix their sequences up.
TEST(QuorvelPassword, ManyThreadsAtOnce) {
    constexpr int Threads = 8;
    constexpr std::uint32_t Seeds = 2000;
    const auto make = [](std::uint32_t seed, std::string &all) {
        char out[QUORVEL_PASSWORD_MAX + 1];
        // Runs through 6 to 32, so the length limits never change it: seed 26 gives 32 and seed 27
        // gives 6.
        const auto length = static_cast<std::int32_t>(6 + seed % 27);
        const int n = quorvel_password(seed, length, seed % 3 == 0 ? "Phrase9x" : nullptr,
                                       seed % 5 == 0 ? "abcdef0123" : nullptr,
                                       static_cast<int>(seed % 2), out);
        all.append(out, static_cast<std::size_t>(n));
        all += '\n';
    };
    std::string expected;
    for (std::uint32_t seed = 1; seed <= Seeds; ++seed) {
        make(seed, expected);
    }
    // Sized before the threads start, so that no string moves while a thread appends to it.
    std::vector<std::string> results(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        // t is copied because the loop goes on changing it while threads run; the rest is taken by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (std::uint32_t seed = 1; seed <= Seeds; ++seed) {
                make(seed, results[static_cast<std::size_t>(t)]);
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    for (int t = 0; t < Threads; ++t) {
        EXPECT_EQ(results[static_cast<std::size_t>(t)], expected) << "thread " << t;
    }
    // The comparisons above would pass if every run were wrong in the same way; this ties the text
    // to a known password. 1 is divisible by neither 3 nor 5, so there is no phrase and the
    // default set is used.
    EXPECT_EQ(expected.substr(0, 8), "8h0#Rug\n"); // seed 1, length 7, -l
}

} // namespace
