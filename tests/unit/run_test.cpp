// SPDX-License-Identifier: MIT
// The command line, the length clamp, the clock seed, the program name, the reading of the
// settings and the run sequence with its effects replaced.
#include "app/read_settings.h"
#include "app/run.h"
#include "app/run_error.h"
#include "common/settings.h"
#include "common/version.h"
#include "generator/password.h"

#include "row_name.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace quorvel {
namespace {

// An argument vector: the program path, then the arguments, then the null pointer.
std::vector<char *> MakeArgv(const std::vector<const char *> &arguments) {
    // The vector holds pointers, not copies, so the argument strings must outlive it. The
    // const_cast is there because main-style argument vectors are char **, while the arguments
    // here are mostly string literals, which must not be written through.
    std::vector<char *> argv{const_cast<char *>("quorvel")};
    for (const char *argument : arguments) {
        argv.push_back(const_cast<char *>(argument));
    }
    // Callers pass size() - 1 as the count, because this null entry is not an argument: {"-c",
    // "12345"} makes four entries and a count of 3.
    argv.push_back(nullptr);
    return argv;
}

// Shared by the command line and program name tests. SetDefaultSettings runs on it before each
// reading, so flags, seed and buffers of an earlier call do not leak into the next; toggles in
// particular would otherwise start from the wrong state.
Settings Read; // what ReadArguments read

// Defaults, then the given arguments after the program path; returns what the reading met.
int ReadArguments(std::initializer_list<const char *> arguments) {
    std::vector<char *> argv = MakeArgv(arguments);
    SetDefaultSettings(Read, argv[0]);
    return ReadCommandLine(Read, static_cast<int>(argv.size() - 1), argv.data());
}

TEST(ReadCommandLine, TogglesCancelInPairs) {
    ReadArguments({"-v", "-c", "-e", "-l", "-m", "-j", "-v"});
    // FlagVerbose is absent because -v came twice, first and last, with other options between:
    // pairs cancel wherever they stand. The second reading holds -e, -l, -m and -j twice and -c
    // once, so the clipboard flag alone is left. That also shows that the flags start from zero
    // again on each reading.
    EXPECT_EQ(Read.RunFlags, FlagClipboard | FlagEasy | FlagLayout | FlagShow | FlagJapanese);
    ReadArguments({"-c", "-e", "-l", "-m", "-j", "-e", "-l", "-m", "-j"});
    EXPECT_EQ(Read.RunFlags, FlagClipboard);
}

TEST(ReadCommandLine, OnlyTheSecondCharacterCountsInAnyCase) {
    // "-Verbose" counts as -v and "-Sx" as -s, which then takes "12" as its value. The x is not
    // read as part of the value or as another option.
    ReadArguments({"-Verbose", "-Sx", "12"});
    EXPECT_EQ(Read.RunFlags, FlagVerbose);
    EXPECT_EQ(Read.RequestedLength, 12);
}

TEST(ReadCommandLine, UnknownOptionsAndLoneDashAreBad) {
    for (const char *option : {"-x", "-", "-1", "-?"}) {
        ReadArguments({option});
        EXPECT_EQ(Read.RunFlags, FlagBadOption) << option;
        // Flipping the flag, as the toggles do, would clear it on the second option and hide the
        // mistake, so it has to be set and stay set.
        ReadArguments({option, option}); // no toggle: a second one leaves it bad
        EXPECT_EQ(Read.RunFlags, FlagBadOption) << option;
    }
}

TEST(ReadCommandLine, ValueOptionsTakeTheNextArgumentWhateverItIs) {
    // Each value option consumes its neighbour before that is looked at as an option: -p takes
    // "-v", -u takes "-m" and -s takes "-c". No toggle is reached, hence the zero flags. "-c" is
    // not a number, so the length becomes 0 rather than staying at its default of 8.
    ReadArguments({"-p", "-v", "-u", "-m", "-s", "-c"});
    EXPECT_EQ(Read.RunFlags, 0u);
    EXPECT_STREQ(Read.PassPhraseBuffer, "-v");
    EXPECT_STREQ(Read.UseStringBuffer, "-m");
    EXPECT_EQ(Read.RequestedLength, 0);
}

TEST(ReadCommandLine, ValueOptionAtTheEndIsIgnored) {
    ReadArguments({"-p"});
    EXPECT_STREQ(Read.PassPhraseBuffer, "");
    // With nothing after it, -s leaves the default length of 8 in place; the null pointer that
    // ends the vector must not be read as a value.
    ReadArguments({"-s"});
    EXPECT_EQ(Read.RequestedLength, 8);
}

TEST(ReadCommandLine, ValuesAreCutToTheirBuffers) {
    // A named string, because c_str() has to stay valid while the arguments are read. Of its 100
    // characters 19 are kept. The -u value is cut for another reason: it ends at the tab, so
    // "ab\tcd" gives "ab".
    const std::string long_phrase(100, 'p');
    ReadArguments({"-p", long_phrase.c_str(), "-u", "ab\tcd"});
    EXPECT_EQ(std::string(Read.PassPhraseBuffer), std::string(19, 'p'));
    EXPECT_STREQ(Read.UseStringBuffer, "ab");
}

TEST(ReadCommandLine, LaterSeedReplacesEarlier) {
    ReadArguments({"12", "34"});
    EXPECT_EQ(Read.SeedOption, 34);
    // The later argument wins even when it is no number: "abc" reads as 0 and replaces 123.
    ReadArguments({"123", "abc"});
    EXPECT_EQ(Read.SeedOption, 0);
    // The leading space keeps this from being an option, since the first character is not a dash.
    // The number reading then skips the space and keeps the sign, which gives -5.
    ReadArguments({" -5"});
    EXPECT_EQ(Read.SeedOption, -5);
}

TEST(ReadCommandLine, OutOfRangeGivesErange) {
    // The value does not fit in 32 bits, so it is held at INT32_MAX and the error is returned, not
    // dropped. The last two calls return 0 after this one, so a range error belongs to one reading
    // and does not carry over.
    EXPECT_EQ(ReadArguments({"-s", "99999999999"}), ERANGE);
    EXPECT_EQ(Read.RequestedLength, INT32_MAX);
    EXPECT_EQ(ReadArguments({"-4294967296", "-s", "7"}), 0); // an option, not a number
    EXPECT_EQ(ReadArguments({"-s", "7", "7"}), 0);
}

// One length as asked for and the length that must come out.
struct ClampCase {
    std::int32_t requested;
    std::int32_t clamped;
};

class ClampLengthTest : public testing::TestWithParam<ClampCase> {};

TEST_P(ClampLengthTest, KeepsSixToThirtyTwo) {
    EXPECT_EQ(ClampPasswordLength(GetParam().requested), GetParam().clamped);
}

// Both edges are tried from each side: 5 and 6 give 6, 32 and 33 give 32. Negative lengths go to
// the upper bound, not the lower, as they would if compared as unsigned numbers: -1 and INT32_MIN
// both give 32. A plain signed clamp would give 6 there and change the passwords made for such
// input.
INSTANTIATE_TEST_SUITE_P(Cases, ClampLengthTest,
                         testing::Values(ClampCase{0, 6}, ClampCase{5, 6}, ClampCase{6, 6},
                                         ClampCase{32, 32}, ClampCase{33, 32}, ClampCase{-1, 32},
                                         ClampCase{INT32_MIN, 32}, ClampCase{INT32_MAX, 32}));

// The expected seed is the low 16 bits of the seconds times 32768, plus the milliseconds, in
// unsigned 32-bit arithmetic. With easy set, the milliseconds alone are the seed.
struct SeedCase {
    const char *name;
    std::int64_t seconds;
    std::int32_t milliseconds;
    bool easy;
    std::uint32_t seed;
};

class ClockSeedTest : public testing::TestWithParam<SeedCase> {};

TEST_P(ClockSeedTest, CombinesSecondsAndMilliseconds) {
    const SeedCase &c = GetParam();
    EXPECT_EQ(ClockSeed(c.seconds, c.milliseconds, c.easy), c.seed);
}

// For 1798000000 seconds the low 16 bits are 19840, and 19840 * 32768 + 250 = 650117370. The
// largest regular value is 65535 * 32768 + 999 = 2147451879, which no longer fits a signed 32-bit
// integer. Seconds of -1 have the low bits 0xFFFF and give 0x7FFF8000. Milliseconds of -1 wrap to
// 0xFFFFFFFF, as no range check is applied to them.
INSTANTIATE_TEST_SUITE_P(Cases, ClockSeedTest,
                         testing::Values(SeedCase{"Epoch", 0, 0, false, 0},
                                         SeedCase{"OneSecond", 1, 5, false, 32768 + 5},
                                         SeedCase{"Largest", 0xFFFF, 999, false, 2147451879},
                                         SeedCase{"OnlyLow16BitsOfSeconds", 0x10000, 7, false, 7},
                                         SeedCase{"Today", 1798000000, 250, false, 650117370},
                                         SeedCase{"NegativeSeconds", -1, 0, false, 0x7FFF8000},
                                         SeedCase{"MillisecondsAsGiven", 0, -1, true, 0xFFFFFFFFu},
                                         SeedCase{"EasyIgnoresSeconds", 1798000000, 250, true,
                                                  250}),
                         RowName());

struct NameCase {
    // Becomes part of the test's name through RowName, so within one suite it must be unique and
    // made of letters and digits.
    const char *name;
    const char *path;
    const char *shown;
};

class ProgramNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ProgramNameTest, TakesThePartAfterTheLastSeparator) {
    SetDefaultSettings(Read, GetParam().path);
    EXPECT_STREQ(Read.ProgramName, GetParam().shown);
}

// A backslash takes precedence over a slash wherever it stands: in "a\\b/c.exe" the cut falls
// after the backslash, and the slash remains in the name. A path that ends in a separator leaves
// an empty name, not the last directory.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramNameTest,
    testing::Values(NameCase{"Bare", "quorvel", "quorvel"},
                    NameCase{"Slash", "/usr/bin/quorvel", "quorvel"},
                    NameCase{"Backslash", "C:\\tools\\quorvel.exe", "quorvel.exe"},
                    NameCase{"BackslashWinsOverLaterSlash", "a\\b/c.exe", "b/c.exe"},
                    NameCase{"TrailingBackslash", "C:\\tools\\", ""}),
    RowName());

// A settings text as the loader hands it over, in a block of the loader's size.
struct LoadedText {
    // Owns the bytes that text.buffer points to, so the text is good only as long as this object
    // lives. Moving the object keeps the pointer right, because the vector hands over its
    // allocation; a copy would still point into the original's block.
    std::vector<char> block;
    ConfigText text;
};

LoadedText MakeText(const char *bytes, int error) {
    LoadedText loaded;
    // The state for no settings file: null buffer, size 0, and the error given. An empty string is
    // a different case, an existing but empty file, and gets a block of its own below.
    loaded.text = {nullptr, 0, error};
    if (bytes != nullptr) {
        const std::size_t n = std::strlen(bytes);
        // The block is filled with zeros first, so whatever lies behind the copied bytes reads as
        // the end of the text. The size handed on is that of the whole block, not the length of
        // the text.
        loaded.block.assign(
            static_cast<std::size_t>(ConfigBufferSize(static_cast<std::int64_t>(n))), '\0');
        std::memcpy(loaded.block.data(), bytes, n);
        loaded.text = {loaded.block.data(), static_cast<std::int32_t>(loaded.block.size()), error};
    }
    return loaded;
}

// The last three fields are what must come out. The length is the one after clamping, so an
// asked-for 3 is listed as 6.
struct ReadCase {
    const char *name;
    const char *text; // null: no settings file
    int load_error;
    std::vector<const char *> arguments;
    int error;
    std::int32_t length;
    std::string phrase;
};

class ReadSettingsTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadSettingsTest, GivesTheSettingsAndTheLastError) {
    const ReadCase &c = GetParam();
    const LoadedText loaded = MakeText(c.text, c.load_error);
    std::vector<char *> argv{const_cast<char *>("quorvel")};
    for (const char *argument : c.arguments) {
        argv.push_back(const_cast<char *>(argument));
    }
    argv.push_back(nullptr);
    Settings settings;
    errno = EINTR; // whatever errno holds has no part in the reading's error
    const int error =
        ReadSettings(settings, loaded.text, static_cast<int>(argv.size() - 1), argv.data());
    errno = 0;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(settings.PasswordLength, c.length);
    EXPECT_EQ(settings.PassPhraseBuffer, c.phrase);
    EXPECT_STREQ(settings.ProgramName, "quorvel");
}

// The file sets both a length and a phrase, so the cases can show that the command line replaces
// one of them and leaves the other.
const char *const Section = "[QuorvelLandrix]\nPassLength=12\nPassPhrase=file\n";
const char *const HugeLength = "[QuorvelLandrix]\nPassLength=99999999999\n";

// A value from the command line replaces the file's before the clamp: 12 from the file, then 3
// from -s, gives 6. A number out of range is held at the largest value and so clamps to 32, and
// its ERANGE replaces an earlier ENOENT. "0x100000000" is read as hexadecimal and is one more than
// 32 bits hold. In the last case the oversized number is the seed; the good 7 after it sets the
// length but does not clear the error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadSettingsTest,
    testing::Values(ReadCase{"Defaults", "", 0, {}, 0, 8, ""},
                    ReadCase{"NoFile", nullptr, ENOENT, {}, ENOENT, 8, ""},
                    ReadCase{"WriteProtectedFile", nullptr, EACCES, {"-s", "10"}, EACCES, 10, ""},
                    ReadCase{"FileThenCommandLine", Section, 0, {"-p", "line"}, 0, 12, "line"},
                    ReadCase{"CommandLineLengthWins", Section, 0, {"-s", "3"}, 0, 6, "file"},
                    ReadCase{"NumberInTheFileOutOfRange", HugeLength, 0, {}, ERANGE, 32, ""},
                    ReadCase{"NumberOnTheCommandLineAfterNoFile",
                             nullptr,
                             ENOENT,
                             {"-s", "0x100000000"},
                             ERANGE,
                             32,
                             ""},
                    ReadCase{"RangeErrorStaysAfterAGoodNumber",
                             nullptr,
                             0,
                             {"99999999999", "-s", "7"},
                             ERANGE,
                             7,
                             ""}),
    RowName());

// What the replaced effects saw, and what they give back; one run at a time.
struct Seen {
    std::string output;
    std::string clipboard;
    // The counters and error fields without an initialiser become zero through Seen{}, which the
    // tests assign before a run. failing_print needs its own -1, since 0 would make the first
    // print fail.
    int clock_reads;
    int flushes;
    std::string loaded_for;
    const char *text;
    int load_error;
    int prints;               // print calls so far
    int failing_print = -1;   // the print call (from 0) that returns print_error; -1: none
    int print_error;          // what it returns (app/run_error.h)
    int flush_error;          // what the flush returns
    int errno_noise;          // set in errno by every print and the clipboard, failing or not
    CopyFailure copy_failure; // what the clipboard returns
    std::string problems;     // the lines written to standard error
};
// Global because the effects are plain functions without a context argument; this is the one place
// where they and the tests meet. A test that did not reset it would see the output and counts of
// the test before.
Seen seen;

ClockReading FixedClock() {
    ++seen.clock_reads;
    return {1798000000, 250}; // seed 650117370
}

ConfigText LoadFromSeen(const char *program_path) {
    seen.loaded_for = program_path;
    // The load error is passed on whether or not there is a text, so a test sets both fields to
    // describe a missing file.
    ConfigText text{nullptr, 0, seen.load_error};
    if (seen.text != nullptr) {
        const std::size_t n = std::strlen(seen.text);
        text.size = ConfigBufferSize(static_cast<std::int64_t>(n));
        // A new zeroed heap block for every load, unlike the vector in MakeText. Nothing here
        // keeps the pointer, so the block goes with the returned ConfigText.
        text.buffer = static_cast<char *>(std::calloc(static_cast<std::size_t>(text.size), 1));
        std::memcpy(text.buffer, seen.text, n);
    }
    return text;
}

CopyFailure KeepClipboard(const char *text) {
    // Copied into a string, since the test looks at it after the run, when the run's own buffer
    // may have changed.
    seen.clipboard = text;
    errno = seen.errno_noise;
    return seen.copy_failure;
}

void KeepProblem(const char *line) {
    seen.problems += line;
    seen.problems += '\n';
}

int PrintToSeen(const char *format, ...) {
    char line[512];
    std::va_list arguments;
    va_start(arguments, format);
    const int n = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the whole line would have had, so 512 or more means that the
    // line was cut. That is reported here rather than showing up later as a puzzling difference in
    // the output.
    EXPECT_TRUE(n >= 0 && n < static_cast<int>(sizeof line));
    // The line is recorded even when this call is about to report a failure, so the expected
    // output can be compared in full for failing runs too.
    seen.output += line;
    errno = seen.errno_noise;
    // The comparison uses the count before the increase, so calls are numbered from 0: with
    // failing_print at 2 the third call fails. A value of -1 matches no call. The error travels in
    // the return value, while errno carries unrelated noise.
    return seen.prints++ == seen.failing_print ? seen.print_error : 0;
}

int CountFlush() {
    ++seen.flushes;
    return seen.flush_error;
}

// Filled by position, so the order must follow the members of RunEffects: clock, loader,
// clipboard, print, problem line, flush.
const RunEffects TestEffects = {FixedClock,  LoadFromSeen, KeepClipboard,
                                PrintToSeen, KeepProblem,  CountFlush};

// Output of every run starts with this text, a usage listing included, so the cases list just what
// follows it.
const std::string Banner =
    std::string("QuorvelLandrix  Ver.") + VersionText +
    "\t\nReproducible passwords: the same seed always gives the same password.\n";

// Describes one whole run: settings text, load error and arguments go in; the output, exit status,
// clipboard content and number of clock readings must come out.
struct RunCase {
    const char *name;
    const char *text;
    int load_error;
    std::vector<const char *> arguments;
    std::string output; // after the banner
    int status;
    std::string clipboard;
    int clock_reads;
};

class RunProgramTest : public testing::TestWithParam<RunCase> {};

TEST_P(RunProgramTest, UsesOnlyTheEffectsItIsGiven) {
    const RunCase &c = GetParam();
    seen = Seen{};
    seen.text = c.text;
    seen.load_error = c.load_error;
    // A full path on purpose: the loader must receive it unchanged, while the usage line shows the
    // last part alone.
    std::vector<char *> argv{const_cast<char *>("/opt/tools/quorvel")};
    for (const char *argument : c.arguments) {
        argv.push_back(const_cast<char *>(argument));
    }
    argv.push_back(nullptr);
    errno = 0;
    const int status = RunProgram(static_cast<int>(argv.size() - 1), argv.data(), TestEffects);
    errno = 0;
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(seen.output, Banner + c.output);
    EXPECT_EQ(seen.clipboard, c.clipboard);
    EXPECT_EQ(seen.clock_reads, c.clock_reads);
    // Exactly one flush in each of these runs, including the one that ends with an errno line and
    // the one that prints the usage.
    EXPECT_EQ(seen.flushes, 1);
    EXPECT_EQ(seen.loaded_for, "/opt/tools/quorvel");
}

// A given seed must leave the clock unread, and without one it is read once. The fixed clock makes
// the two clock cases give the same password, with -v adding just the line start and the seed. A
// missing settings file does not stop the run: the password is still printed, then the error
// number, and the status is 1. With the clipboard on, the output shows eight asterisks and the
// real password goes to the clipboard alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunProgramTest,
    testing::Values(
        RunCase{"SeedGiven", "", 0, {"-v", "12345"}, "\n(12345) You Passwd\t1P14MzK%\n", 0, "", 0},
        RunCase{"NoArguments", "", 0, {}, "You Passwd\t6H,4on!.\n", 0, "", 1},
        RunCase{"SeedFromTheClock",
                "",
                0,
                {"-v"},
                "\n(650117370) You Passwd\t"
                "6H,4on!."
                "\n",
                0,
                "",
                1},
        RunCase{"NoSettingsFile",
                nullptr,
                ENOENT,
                {"12345"},
                "You Passwd\t1P14MzK%\nerrno=2\n",
                1,
                "",
                0},
        RunCase{"ClipboardFromTheFile",
                "[QuorvelLandrix]\nUseClipboard\n",
                0,
                {"12345"},
                "You Passwd\t********\n",
                0,
                "1P14MzK%",
                0},
        RunCase{"ListingReadsNoClock", "", 0, {"-x"}, "Usage: quorvel -[elmpsuv]\n", 0, "", 0}),
    RowName());

// A copy that did not reach the clipboard is said in one line on standard error, which names
// why and never shows the password; standard output and the exit status stay as they are.
struct CopyFailureCase {
    const char *name;
    CopyFailure failure;
    std::string problems;
};

class CopyFailureTest : public testing::TestWithParam<CopyFailureCase> {};

TEST_P(CopyFailureTest, SaidOnStandardErrorAlone) {
    const CopyFailureCase &c = GetParam();
    seen = Seen{};
    // An empty settings file and no load error, so the failed copy is the one thing that can go
    // wrong in this run.
    seen.text = "";
    seen.copy_failure = c.failure;
    std::vector<char *> argv = MakeArgv({"-c", "12345"});
    const int status = RunProgram(static_cast<int>(argv.size() - 1), argv.data(), TestEffects);
    errno = 0;
    EXPECT_EQ(status, 0);
    EXPECT_EQ(seen.output, Banner + "You Passwd\t********\n");
    EXPECT_EQ(seen.problems, c.problems);
    // Searches for the password that seed 12345 gives, so a message that quoted it would fail here
    // even if the expected text in the table were changed to match.
    EXPECT_EQ(seen.problems.find("1P14MzK%"), std::string::npos);
}

// The first case makes sure that a successful copy writes nothing to standard error. In the others
// the line starts with the program name taken from the argument vector, and just the reason after
// the last colon differs.
INSTANTIATE_TEST_SUITE_P(
    Cases, CopyFailureTest,
    testing::Values(
        CopyFailureCase{"Copied", CopyFailure::None, ""},
        CopyFailureCase{"NoDisplay", CopyFailure::NoDisplay,
                        "quorvel: the password was not copied to the clipboard: DISPLAY and "
                        "WAYLAND_DISPLAY are not set\n"},
        CopyFailureCase{"NoTool", CopyFailure::NoTool,
                        "quorvel: the password was not copied to the clipboard: no clipboard tool "
                        "was found\n"},
        CopyFailureCase{"Unreachable", CopyFailure::Unreachable,
                        "quorvel: the password was not copied to the clipboard: the display could "
                        "not be reached\n"},
        CopyFailureCase{"TimedOut", CopyFailure::TimedOut,
                        "quorvel: the password was not copied to the clipboard: the desktop did "
                        "not answer in time\n"},
        CopyFailureCase{"Busy", CopyFailure::Busy,
                        "quorvel: the password was not copied to the clipboard: the clipboard "
                        "stayed busy\n"},
        CopyFailureCase{"Refused", CopyFailure::Refused,
                        "quorvel: the password was not copied to the clipboard: the clipboard "
                        "refused it\n"}),
    RowName());

// Of several failures the most telling is given: a refusal says more than a timeout, which
// says more than a display out of reach, which says more than no tool at all.
TEST(CopyFailure, MostTellingWins) {
    // The same pair is tried in both orders, so the answer must come from the rank of the failures
    // and not from which was met first. None ranks below a failure, which makes it a fit starting
    // value when results are combined.
    EXPECT_EQ(MoreTelling(CopyFailure::NoTool, CopyFailure::Unreachable), CopyFailure::Unreachable);
    EXPECT_EQ(MoreTelling(CopyFailure::Unreachable, CopyFailure::NoTool), CopyFailure::Unreachable);
    EXPECT_EQ(MoreTelling(CopyFailure::TimedOut, CopyFailure::Unreachable), CopyFailure::TimedOut);
    EXPECT_EQ(MoreTelling(CopyFailure::Refused, CopyFailure::TimedOut), CopyFailure::Refused);
    EXPECT_EQ(MoreTelling(CopyFailure::None, CopyFailure::NoTool), CopyFailure::NoTool);
}

// A step that fails decides the exit status and the errno line; the last error met wins, and
// output lost without an error number keeps the one met before it. errno itself, whatever the
// effects leave in it, has no part in the outcome.
struct FailureCase {
    const char *name;
    int load_error;
    std::vector<const char *> arguments;
    int failing_print; // -1: none
    int print_error;
    int flush_error;
    int errno_noise;
    std::string last_line; // the run's last line of output
    int status;
};

class RunFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(RunFailureTest, TheLastErrorDecides) {
    const FailureCase &c = GetParam();
    seen = Seen{};
    // Text and error go together: without a load error there is an empty settings file, with one
    // there is no text at all.
    seen.text = c.load_error == 0 ? "" : nullptr;
    seen.load_error = c.load_error;
    seen.failing_print = c.failing_print;
    seen.print_error = c.print_error;
    seen.flush_error = c.flush_error;
    seen.errno_noise = c.errno_noise;
    std::vector<char *> argv = MakeArgv(c.arguments);
    errno = c.errno_noise;
    const int status = RunProgram(static_cast<int>(argv.size() - 1), argv.data(), TestEffects);
    errno = 0;
    EXPECT_EQ(status, c.status);
    // The output ends in a newline, so the search starts one character before it and finds the
    // newline that ends the line above. For "ab\ncd\n", of size 6, it starts at 4, finds 2 and
    // gives 3, where "cd\n" begins. The banner ensures that there is a line above.
    const std::size_t last_start = seen.output.rfind('\n', seen.output.size() - 2) + 1;
    EXPECT_EQ(seen.output.substr(last_start), c.last_line);
}

// Print numbers count from the start of the run, banner included, so adding or splitting a print
// call moves them and these rows must follow. OutputLost carries no error number: after ENOENT the
// result stays 2, after a print failing with EBADF it stays 9, and with nothing before it the run
// reports EIO, 5. The flush error appears in the errno line, so the flush has to come before that
// line is printed.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunFailureTest,
    testing::Values(
        FailureCase{"NothingFails", 0, {"12345"}, -1, 0, 0, 0, "You Passwd\t1P14MzK%\n", 0},
        FailureCase{"ErrnoLeftBySucceedingCallsIsNoFailure",
                    0,
                    {"-c", "12345"},
                    -1,
                    0,
                    0,
                    ENOTTY,
                    "You Passwd\t********\n",
                    0},
        FailureCase{"NoSettingsFile", ENOENT, {"12345"}, -1, 0, 0, EINTR, "errno=2\n", 1},
        FailureCase{"FailedPrint", 0, {"12345"}, 2, EPIPE, 0, 0, "errno=32\n", 1},
        FailureCase{"FailedPrintAfterNoFile", ENOENT, {"12345"}, 0, ENOSPC, 0, 0, "errno=28\n", 1},
        FailureCase{"LostOutputKeepsTheEarlierError",
                    ENOENT,
                    {"12345"},
                    2,
                    OutputLost,
                    0,
                    0,
                    "errno=2\n",
                    1},
        FailureCase{"LostOutputAloneIsEio", 0, {"12345"}, 1, OutputLost, 0, 0, "errno=5\n", 1},
        FailureCase{"LostOutputDoesNotReplaceAFailedPrint",
                    0,
                    {"12345"},
                    0,
                    EBADF,
                    OutputLost,
                    0,
                    "errno=9\n",
                    1},
        FailureCase{"FailedFlushWins", ENOENT, {"12345"}, -1, 0, EBADF, 0, "errno=9\n", 1},
        FailureCase{"RangeErrorAfterNoFile",
                    ENOENT,
                    {"-s", "0x100000000", "7"},
                    -1,
                    0,
                    0,
                    0,
                    "errno=34\n",
                    1},
        FailureCase{"FailedUsageLine", 0, {"-m", "-v"}, 5, EIO, 0, 0, "errno=5\n", 1},
        FailureCase{"FailedLastTableRow", ENOENT, {"-m"}, 8, EPIPE, 0, 0, "errno=32\n", 1}),
    RowName());

TEST(RunProgram, SecondRunInOneProcessIsTheSame) {
    seen = Seen{};
    seen.text = "";
    std::vector<char *> argv = MakeArgv({"-v", "-s", "12", "-p", "Secret42", "3"});
    const int argc = static_cast<int>(argv.size() - 1);
    EXPECT_EQ(RunProgram(argc, argv.data(), TestEffects), 0);
    const std::string first = seen.output;
    // Read after the run, so it is the state the generator ended in. A second run that went on
    // from there instead of seeding again would give another password and another end state.
    const std::uint32_t seed = RandomSeed;
    // Just the output is cleared; the settings text must stay for the next run.
    seen.output.clear();
    EXPECT_EQ(RunProgram(argc, argv.data(), TestEffects), 0);
    EXPECT_EQ(seen.output, first);
    EXPECT_EQ(RandomSeed, seed);
    // Fixed values as well as the comparison with the first run, since two runs could agree and
    // both be wrong. The password has the 12 characters asked for with -s.
    EXPECT_STREQ(PasswordBuffer, "!ffwr280nUdt");
    EXPECT_EQ(AvailableClasses, 0x2Bu);
    EXPECT_EQ(CharTable['I'], ' ');

    // A listing after it starts from the records of a fresh process: no password left over.
    std::vector<char *> listing = MakeArgv({"-m", "7"});
    // Seed 7 is on the command line, yet RandomSeed must be 0 afterwards: a listing resets the
    // generator's records and does not seed them.
    EXPECT_EQ(RunProgram(static_cast<int>(listing.size() - 1), listing.data(), TestEffects), 0);
    EXPECT_EQ(RandomSeed, 0u);
    EXPECT_EQ(AvailableClasses, 0u);
    // Every byte is checked, because a string comparison would stop at the first null and miss
    // remains of the earlier password behind it.
    for (const char byte : PasswordBuffer) {
        EXPECT_EQ(byte, '\0');
    }
}

} // namespace
} // namespace quorvel
