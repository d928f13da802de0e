// The command line, the length clamp, the clock seed and the program name.
#include "app/run.h"
#include "common/settings.h"

#include "row_name.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Defaults, then the given arguments after the program path.
void ReadArguments(std::initializer_list<const char *> arguments) {
    std::vector<char *> argv{const_cast<char *>("quorvel")};
    for (const char *argument : arguments) {
        argv.push_back(const_cast<char *>(argument));
    }
    argv.push_back(nullptr);
    SetDefaultSettings(argv[0]);
    ReadCommandLine(static_cast<int>(argv.size() - 1), argv.data());
}

TEST(ReadCommandLine, TogglesCancelInPairs) {
    ReadArguments({"-v", "-c", "-e", "-l", "-m", "-j", "-v"});
    EXPECT_EQ(RunSettings.RunFlags,
              FlagClipboard | FlagEasy | FlagLayout | FlagShow | FlagJapanese);
}

TEST(ReadCommandLine, OnlyTheSecondCharacterCountsInAnyCase) {
    ReadArguments({"-Verbose", "-Sx", "12"});
    EXPECT_EQ(RunSettings.RunFlags, FlagVerbose);
    EXPECT_EQ(RunSettings.RequestedLength, 12);
}

TEST(ReadCommandLine, UnknownOptionsAndLoneDashAreBad) {
    for (const char *option : {"-x", "-", "-1", "-?"}) {
        ReadArguments({option});
        EXPECT_EQ(RunSettings.RunFlags, FlagBadOption) << option;
    }
}

TEST(ReadCommandLine, ValueOptionsTakeTheNextArgumentWhateverItIs) {
    ReadArguments({"-p", "-v", "-u", "-m", "-s", "-c"});
    EXPECT_EQ(RunSettings.RunFlags, 0u);
    EXPECT_STREQ(RunSettings.PassPhraseBuffer, "-v");
    EXPECT_STREQ(RunSettings.UseStringBuffer, "-m");
    EXPECT_EQ(RunSettings.RequestedLength, 0);
}

TEST(ReadCommandLine, ValueOptionAtTheEndIsIgnored) {
    ReadArguments({"-p"});
    EXPECT_STREQ(RunSettings.PassPhraseBuffer, "");
    ReadArguments({"-s"});
    EXPECT_EQ(RunSettings.RequestedLength, 8);
}

TEST(ReadCommandLine, ValuesAreCutToTheirBuffers) {
    const std::string long_phrase(100, 'p');
    ReadArguments({"-p", long_phrase.c_str(), "-u", "ab\tcd"});
    EXPECT_EQ(std::string(RunSettings.PassPhraseBuffer), std::string(19, 'p'));
    EXPECT_STREQ(RunSettings.UseStringBuffer, "ab");
}

TEST(ReadCommandLine, LaterSeedReplacesEarlier) {
    ReadArguments({"12", "34"});
    EXPECT_EQ(RunSettings.SeedOption, 34);
    ReadArguments({"123", "abc"});
    EXPECT_EQ(RunSettings.SeedOption, 0);
    ReadArguments({" -5"});
    EXPECT_EQ(RunSettings.SeedOption, -5);
}

TEST(ReadCommandLine, OutOfRangeLeavesErange) {
    errno = 0;
    ReadArguments({"-s", "99999999999"});
    EXPECT_EQ(RunSettings.RequestedLength, INT32_MAX);
    EXPECT_EQ(errno, ERANGE);
    errno = 0;
}

struct ClampCase {
    std::int32_t requested;
    std::int32_t clamped;
};

class ClampLengthTest : public testing::TestWithParam<ClampCase> {};

TEST_P(ClampLengthTest, KeepsSixToThirtyTwo) {
    SetDefaultSettings("quorvel");
    RunSettings.RequestedLength = GetParam().requested;
    ClampLength();
    EXPECT_EQ(RunSettings.PasswordLength, GetParam().clamped);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClampLengthTest,
                         testing::Values(ClampCase{0, 6}, ClampCase{5, 6}, ClampCase{6, 6},
                                         ClampCase{32, 32}, ClampCase{33, 32}, ClampCase{-1, 32},
                                         ClampCase{INT32_MIN, 32}, ClampCase{INT32_MAX, 32}));

struct SeedCase {
    const char *name;
    std::int64_t seconds;
    std::int32_t milliseconds;
    bool easy;
    std::int32_t seed;
};

class ClockSeedTest : public testing::TestWithParam<SeedCase> {};

TEST_P(ClockSeedTest, CombinesSecondsAndMilliseconds) {
    const SeedCase &c = GetParam();
    EXPECT_EQ(ClockSeed({c.seconds, c.milliseconds}, c.easy), c.seed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockSeedTest,
    testing::Values(SeedCase{"Epoch", 0, 0, false, 0},
                    SeedCase{"OneSecond", 1, 5, false, 32768 + 5},
                    SeedCase{"Largest", 0xFFFF, 999, false, 2147451879},
                    SeedCase{"OnlyLow16BitsOfSeconds", 0x10000, 7, false, 7},
                    SeedCase{"Today", 1798000000, 250, false, ((1798000000 & 0xFFFF) << 15) + 250},
                    SeedCase{"EasyIgnoresSeconds", 1798000000, 250, true, 250}),
    RowName());

struct NameCase {
    const char *name;
    const char *path;
    const char *shown;
};

class ProgramNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ProgramNameTest, TakesThePartAfterTheLastSeparator) {
    SetDefaultSettings(GetParam().path);
    EXPECT_STREQ(RunSettings.ProgramName, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramNameTest,
    testing::Values(NameCase{"Bare", "quorvel", "quorvel"},
                    NameCase{"Slash", "/usr/bin/quorvel", "quorvel"},
                    NameCase{"Backslash", "C:\\tools\\quorvel.exe", "quorvel.exe"},
                    NameCase{"BackslashWinsOverLaterSlash", "a\\b/c.exe", "b/c.exe"},
                    NameCase{"TrailingBackslash", "C:\\tools\\", ""}),
    RowName());

} // namespace
