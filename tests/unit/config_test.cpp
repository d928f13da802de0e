// SPDX-License-Identifier: MIT
// Naming and parsing the settings file. The fixtures keep the rules existing files rely on,
// odd ones included.
#include "config/config_file.h"

#include "app/read_settings.h"
#include "common/settings.h"
#include "row_name.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quorvel {
namespace {

struct PathCase {
    const char *name;
    const char *program_path;
    const char *config_path;
};

class MakeConfigPathTest : public testing::TestWithParam<PathCase> {};

TEST_P(MakeConfigPathTest, NamesTheFileAfterTheProgram) {
    const PathCase &c = GetParam();
    // The longest result is the program path with ".ini" appended, which needs 4 more characters
    // and the closing zero: "tool" takes 9 of the 10 bytes given here. The 'X' filling means that
    // the zero must come from MakeConfigPath and not from a vector that began as zeros.
    std::vector<char> path(std::string(c.program_path).size() + 6, 'X');
    MakeConfigPath(path.data(), c.program_path);
    EXPECT_STREQ(path.data(), c.config_path);
}

// A ".exe" in any mix of capitals is overwritten by ".ini" where it stands, even in a directory
// name or at the start of a longer word, and then nothing is appended. Without one, ".ini" goes on
// the end, so "tool.com" becomes "tool.com.ini" and an empty path becomes ".ini".
INSTANTIATE_TEST_SUITE_P(
    Cases, MakeConfigPathTest,
    testing::Values(PathCase{"Exe", "tool.exe", "tool.ini"},
                    PathCase{"ExeInCapitals", "tool.EXE", "tool.ini"},
                    PathCase{"ExeMixedCase", "C:\\bin\\Tool.eXe", "C:\\bin\\Tool.ini"},
                    PathCase{"NoExtension", "tool", "tool.ini"},
                    PathCase{"OtherExtension", "tool.com", "tool.com.ini"},
                    PathCase{"ShortExtension", "tool.ex", "tool.ex.ini"},
                    PathCase{"DotInDirectory", "my.dir\\tool", "my.dir\\tool.ini"},
                    PathCase{"ExeDirectory", "C:\\a.EXE\\b\\tool", "C:\\a.ini\\b\\tool"},
                    PathCase{"LongerWordAfterDot", "tool.executable", "tool.inicutable"},
                    PathCase{"RelativeUnixPath", "./quorvel", "./quorvel.ini"},
                    PathCase{"Empty", "", ".ini"}),
    RowName());

struct ParseCase {
    const char *name;
    // A std::string, because some rows hold zero bytes inside the text that would end a C string
    // early.
    std::string text;
    // 8 is the default, so a row that expects 8 says that no length was applied.
    std::int32_t length;
    std::string phrase;
    std::string use_string;
    bool clipboard;
};

// Parses text as the file reader hands it over: the bytes, then zero bytes up to the size
// rounded the reader's way; the parser must report expected_error.
Settings Parse(const std::string &text, int expected_error = 0) {
    Settings settings;
    SetDefaultSettings(settings, "quorvel");
    // Set after the defaults so that the marker is what the parser finds. It tells "UseString=",
    // which empties the buffer, from a file that never names the key and leaves "D".
    settings.UseStringBuffer[0] = 'D'; // marks "left as it was"
    settings.UseStringBuffer[1] = '\0';
    std::vector<char> buffer(
        static_cast<std::size_t>(ConfigBufferSize(static_cast<std::int64_t>(text.size()))), '\0');
    // copy writes the bytes of the text, zero bytes included, but no closing zero; the zeros
    // behind the text are those the vector was filled with.
    text.copy(buffer.data(), text.size());
    // The parser gets the padded size, not that of the text: one byte of text arrives as 256
    // bytes, and an empty file as 224 zeros.
    EXPECT_EQ(ParseConfigText(settings, buffer.data(), static_cast<std::int32_t>(buffer.size())),
              expected_error);
    return settings;
}

class ParseConfigTextTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseConfigTextTest, AppliesTheSection) {
    const ParseCase &c = GetParam();
    const Settings settings = Parse(c.text);
    EXPECT_EQ(settings.RequestedLength, c.length);
    EXPECT_EQ(settings.PassPhraseBuffer, c.phrase);
    EXPECT_EQ(settings.UseStringBuffer, c.use_string);
    EXPECT_EQ((settings.RunFlags & FlagClipboard) != 0, c.clipboard);
    // Neither the defaults nor any row may leave a flag other than the clipboard one set.
    EXPECT_EQ(settings.RunFlags & ~FlagClipboard, 0u);
}

const std::string Header = "[QuorvelLandrix]\n";

// A key without '=' on its line takes the value behind the next '=' further down:
// "PassLength\n\nName=20" gives 20, and before "PassPhrase=abc" it converts "abc" to 0 while the
// phrase line still counts for itself. Number conversion skips white space across line ends, so
// "PassLength=\n12" gives 12. UseClipboard flips its flag, so twice cancels. Phrases keep 19
// characters and UseString 127. Literals are split after \xFF and \xA9 because a following c, d or
// a would be read as part of the hexadecimal escape; the UTF-16 rows pass a length of 6 to keep
// their zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseConfigTextTest,
    testing::Values(
        ParseCase{"TypicalFile",
                  "# my settings\n" + Header +
                      "PassLength=12\nPassPhrase=Secret Words\nUseString=abc012\nUseClipboard\n",
                  12, "Secret Words", "abc012", true},
        ParseCase{"Empty", "", 8, "", "D", false},
        ParseCase{"OneCharacterLine", Header + "x\nPassLength=12\n", 12, "", "D", false},
        ParseCase{"KeysBeforeTheSectionIgnored", "PassLength=12\nUseClipboard\n" + Header, 8, "",
                  "D", false},
        ParseCase{"SectionNeverEnds", Header + "[Other]\nPassLength=12\n", 12, "", "D", false},
        ParseCase{"LowerCaseKeysIgnored", Header + "passlength=12\nuseclipboard\n", 8, "", "D",
                  false},
        ParseCase{"KeysMatchAsPrefixes", Header + "PassLengthMax=9\nUseClipboardNow\n", 9, "", "D",
                  true},
        ParseCase{"IndentedKeys", Header + "  \tPassLength=12\n", 12, "", "D", false},
        ParseCase{"CommentInSection", Header + "#PassLength=12\n  # UseClipboard\n", 8, "", "D",
                  false},
        ParseCase{"BlankAfterEqualsBelongsToPhrase", Header + "PassPhrase= two words\n", 8,
                  " two words", "D", false},
        ParseCase{"CarriageReturnEndsValues",
                  Header + "PassPhrase=ab\r\nUseString=xyz\r\nPassLength=7\r\n", 7, "ab", "xyz",
                  false},
        ParseCase{"ValuesCutToTheirBuffers",
                  Header + "PassPhrase=" + std::string(30, 'p') +
                      "\nUseString=" + std::string(200, 'u') + "\n",
                  8, "ppppppppppppppppppp", std::string(127, 'u'), false},
        ParseCase{"UseClipboardWithValueStillToggles", Header + "UseClipboard=0\n", 8, "", "D",
                  true},
        ParseCase{"UseClipboardTwiceCancels", Header + "UseClipboard\nUseClipboard\n", 8, "", "D",
                  false},
        ParseCase{"LastLineWithoutLineFeed", Header + "PassLength=12", 12, "", "D", false},
        ParseCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF" + Header + "PassLength=12\n", 12, "", "D",
                  false},
        ParseCase{"Utf16Ignored", std::string("\xFF\xFE[\0Q\0", 6), 8, "", "D", false},
        ParseCase{"Utf16BigEndianIgnored", std::string("\xFE\xFF\0[\0Q", 6), 8, "", "D", false},
        ParseCase{"FFAtLineStartEndsTheParse", Header + "PassLength=12\n  \xFFUseClipboard\n", 12,
                  "", "D", false},
        ParseCase{"FFInsideALineEndsOnlyTheValue",
                  Header + "PassPhrase=ab\xFF"
                           "cd\nPassLength=1\xFF"
                           "2\nUseClipboard\n",
                  1, "ab", "D", true},
        ParseCase{"ZeroAtLineStartEndsTheParse",
                  Header + "PassLength=12\n" + std::string(1, '\0') + "UseClipboard\n", 12, "", "D",
                  false},
        ParseCase{"ZeroInsideALineEndsTheParseAfterIt",
                  Header + "PassLength=12" + std::string(1, '\0') + "\nUseClipboard\n", 12, "", "D",
                  false},
        ParseCase{"CarriageReturnsOnlyMakeOneLine", "[QuorvelLandrix]\rPassLength=12\r", 8, "", "D",
                  false},
        ParseCase{"NumberOnTheNextLine", Header + "PassLength=\n12\n", 12, "", "D", false},
        ParseCase{"EmptyNumberThenUseClipboard", Header + "PassLength=\nUseClipboard\n", 0, "", "D",
                  true},
        ParseCase{"ValueFromALaterEquals", Header + "PassLength\n\nName=20\n", 20, "", "D", false},
        ParseCase{"KeyWithoutAnyEquals", Header + "PassLength\nUseClipboard\n", 8, "", "D", true},
        ParseCase{"LengthTakenFromTheNextPhrase", Header + "PassLength\nPassPhrase=abc\n", 0, "abc",
                  "D", false},
        ParseCase{"EmptyValuesEmptyTheBuffers", Header + "UseString=\nPassPhrase=\tx\n", 8, "", "",
                  false},
        ParseCase{"HighByteValueEmptiesUseString",
                  Header + "UseString=\xC3\xA9"
                           "abc\n",
                  8, "", "", false},
        ParseCase{"HexadecimalLength", Header + "PassLength=0x10\n", 16, "", "D", false},
        ParseCase{"LongerHeaderOpensTheSection", "[QuorvelLandrixMore]\nPassLength=12\n", 12, "",
                  "D", false},
        ParseCase{"HeaderWithoutBracketOpensTheSection", "[QuorvelLandrix\nPassLength=12\n", 12, "",
                  "D", false},
        ParseCase{"KeyOnTheHeaderLineIgnored", "[QuorvelLandrix] PassLength=12\n", 8, "", "D",
                  false},
        ParseCase{"OtherSectionNameIgnored", "[QuorvelLandri]\nPassLength=12\n", 8, "", "D",
                  false}),
    RowName());

// The expected error is checked inside Parse; the value checked here is the length after clamping
// to the 32-bit range.
TEST(ParseConfigText, OutOfRangeLengthGivesErange) {
    EXPECT_EQ(Parse(Header + "PassLength=99999999999\n", ERANGE).RequestedLength, INT32_MAX);
    // Reported even when a later length is in range, and when many key lines share the value.
    EXPECT_EQ(Parse(Header + "PassLength=-99999999999\nPassLength=7\n", ERANGE).RequestedLength, 7);
    // 4294967296 is 2 to the power of 32, so merely dropping its high bits would give 0 instead of
    // INT32_MAX.
    EXPECT_EQ(Parse(Header + "PassLength\nPassLength\n=4294967296\n", ERANGE).RequestedLength,
              INT32_MAX);
}

// Many key lines share one far '=' and its value: each must not search or convert again, or a
// file of a few megabytes would keep the program busy for minutes.
TEST(ParseConfigText, ManyKeysSharingOneFarValue) {
    // Converting the value afresh for each key would step over 2,000,000 line feeds 200,000 times,
    // some 400 billion characters, for a text of about 4 MB. The expected 17 also shows that the
    // number is found behind all those line feeds.
    std::string text = Header;
    for (int i = 0; i < 200000; ++i) {
        text += "PassLength\n";
    }
    text += '=';
    text.append(2000000, '\n');
    text += "17\n";
    EXPECT_EQ(Parse(text).RequestedLength, 17);
}

// Here the search for '=' fails, and that outcome has to be remembered too: 300,000 searches to
// the end of a 3.3 MB text would take just as long. The final UseClipboard shows that keys without
// a value do not stop the parse.
TEST(ParseConfigText, ManyKeysWithoutAnyEquals) {
    std::string text = Header;
    for (int i = 0; i < 300000; ++i) {
        text += "PassPhrase\n";
    }
    const Settings settings = Parse(text + "UseClipboard\n");
    EXPECT_STREQ(settings.PassPhraseBuffer, "");
    EXPECT_NE(settings.RunFlags & FlagClipboard, 0u);
}

// data_size has 64 bits so that rows can ask for more than a buffer size can express; a
// buffer_size of 0 means that the size is refused.
struct BufferSizeCase {
    const char *name;
    std::int64_t data_size;
    std::int32_t buffer_size;
};

class ConfigBufferSizeTest : public testing::TestWithParam<BufferSizeCase> {};

TEST_P(ConfigBufferSizeTest, LeavesRoomForZerosAfterTheText) {
    EXPECT_EQ(ConfigBufferSize(GetParam().data_size), GetParam().buffer_size);
}

// The size is rounded up to a multiple of 32 and 224 is added: 33 becomes 64 + 224 = 288.
// INT32_MAX - 255 is already such a multiple and still fits; one byte more would give 2147483648,
// just past INT32_MAX, hence 0. The row above 4 GiB has 31 in its low 32 bits, so a size narrowed
// too early would show up as 256.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigBufferSizeTest,
    testing::Values(BufferSizeCase{"Empty", 0, 224}, BufferSizeCase{"OneByte", 1, 256},
                    BufferSizeCase{"ThirtyOne", 31, 256}, BufferSizeCase{"ThirtyTwo", 32, 256},
                    BufferSizeCase{"ThirtyThree", 33, 288},
                    BufferSizeCase{"Largest", INT32_MAX - 255, 2147483616},
                    BufferSizeCase{"TooLarge", INT32_MAX - 254, 0},
                    BufferSizeCase{"FourGiBAndMore", (std::int64_t{1} << 32) + 31, 0},
                    BufferSizeCase{"Negative", -1, 0}),
    RowName());

// Stand-ins for the loader's reads: the whole file, or less, as a file under /sys (whose size
// says 4096) or one truncated while it is read gives, or a read that fails part-way.
static std::size_t ReadAll(void *buffer, std::size_t size, std::FILE *file) {
    return std::fread(buffer, 1, size, file);
}

// size must be at least 5, since the unsigned subtraction would wrap below that. errno is not set,
// so this is a short read without an error.
static std::size_t ReadAllButFive(void *buffer, std::size_t size, std::FILE *file) {
    return std::fread(buffer, 1, size - 5, file);
}

static std::size_t ReadNothing(void *, std::size_t, std::FILE *) {
    return 0;
}

// The real fread succeeds and leaves no error mark on the file, so errno is the only sign of
// failure. It is set after the call so that fread cannot change it.
static std::size_t ReadHalfThenFail(void *buffer, std::size_t size, std::FILE *file) {
    const std::size_t got = std::fread(buffer, 1, size / 2, file);
    errno = EIO;
    return got;
}

struct LoadCase {
    const char *name;
    FileReader read;
    bool loaded; // the text is kept, else there is no file
    // 0 also goes with a text that is not kept: a short read without an error number counts as no
    // file, not as a failure.
    int error;
};

class LoadConfigFileTest : public testing::TestWithParam<LoadCase> {};

// An error number left over from an earlier call of the program (what a failed look-up of
// something else leaves) must not be taken for the read's.
TEST_P(LoadConfigFileTest, KeepsOnlyAWholeReadAndReportsOnlyItsError) {
    const LoadCase &c = GetParam();
    // The loader takes the program's path and derives the ".ini" name itself. Having the row's
    // name in it gives each row its own file.
    const std::string program = testing::TempDir() + "config_test_" + c.name;
    const std::string text = "[QuorvelLandrix]\nPassLength=12\n";
    // Binary mode keeps line feeds as single bytes on Windows, so the file is exactly text.size()
    // bytes long.
    std::FILE *file = std::fopen((program + ".ini").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    ASSERT_EQ(std::fclose(file), 0);

    // Set directly before the load, because the file calls above may change errno. No row expects
    // EPERM back.
    errno = EPERM;
    const ConfigText loaded = LoadConfigFileWith(program.c_str(), c.read);
    // Removed before the checks so that a failed ASSERT leaves no file behind; the load's error is
    // already held in loaded.error.
    std::remove((program + ".ini").c_str());
    EXPECT_EQ(loaded.error, c.error);
    if (c.loaded) {
        ASSERT_NE(loaded.buffer, nullptr);
        // This reads up to the first zero, so it matches only if zeros follow the text directly.
        EXPECT_EQ(std::string(loaded.buffer), text);
        // The 31 bytes of text give a buffer of 256, and it is this padded size that is reported.
        EXPECT_EQ(loaded.size, ConfigBufferSize(static_cast<std::int64_t>(text.size())));
    } else {
        EXPECT_EQ(loaded.buffer, nullptr);
    }
    // The buffer belongs to the caller and is released with free, which accepts the null pointer
    // of the rows without a text.
    std::free(loaded.buffer);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadConfigFileTest,
                         testing::Values(LoadCase{"Whole", ReadAll, true, 0},
                                         LoadCase{"EndsEarly", ReadAllButFive, false, 0},
                                         LoadCase{"Empty", ReadNothing, false, 0},
                                         LoadCase{"FailsPartWay", ReadHalfThenFail, false, EIO}),
                         RowName());

} // namespace
} // namespace quorvel
