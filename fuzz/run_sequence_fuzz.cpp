// run_sequence_fuzz.cpp --- arbitrary argument vectors through the run up to the password
//
// The input is a settings text and the argument vector, separated by zero bytes: the text
// first (the parser never reads past a zero byte, so no text needs one), then the program
// path and the arguments. An input without a zero byte is a text with an empty vector. The run
// is the program's own sequence without its outside world: the settings text comes from the
// input in place of the file, laid out as ReadConfigFile lays out what it read; the clock gives
// one fixed reading; nothing goes to the clipboard. Each input runs twice and both runs must
// leave the same state.
#include "app/clock.h"
#include "app/run.h"
#include "app/usage.h"
#include "clipboard/clipboard.h"
#include "common/settings.h"
#include "config/config_file.h"
#include "fuzz_checks.h"
#include "generator/char_table.h"
#include "generator/password.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The program's clock and clipboard are never used here: these definitions replace theirs, and
// fail if called.
ClockReading ReadClock() {
    Require(false, "the real clock is not read");
    return {};
}

void PutClipboardText(const char *) {
    Require(false, "nothing goes to the clipboard");
}

namespace {

constexpr ClockReading FixedClock = {1767225600, 123}; // 2026-01-01 00:00:00.123 UTC

// The settings-file name is derived from any program path within its own block.
void CheckConfigPath(const char *program_path) {
    const std::size_t n = std::strlen(program_path);
    char *path = static_cast<char *>(std::malloc(n + 6));
    Require(path != nullptr, "path allocated");
    MakeConfigPath(path, program_path);
    const std::size_t made = std::strlen(path);
    Require(made == n || made == n + 4, "the settings name replaces or appends the extension");
    std::free(path);
}

void CheckPassword() {
    const int length = RunSettings.PasswordLength;
    for (int i = length; i < PasswordBufferSize; ++i) {
        Require(PasswordBuffer[i] == '\0', "the password buffer is zero after the password");
    }
}

void CheckCharTable() {
    Require(CharTable[CharTableSize - 1] == 0, "table entry 127 stays 0");
    for (int c = 0; c < CharTableSize - 1; ++c) {
        Require(CharTable[c] == ' ' || (CharTable[c] == c && c > ' '),
                "a table entry is its own code or a blank");
    }
}

// The text in a block of the size ReadConfigFile gives a file of that size, zero after the text.
void ParseSettingsText(const char *text, std::size_t size) {
    const auto buffer_size = static_cast<std::int32_t>((size + 255) & ~std::size_t{31});
    char *buffer = static_cast<char *>(std::calloc(static_cast<std::size_t>(buffer_size), 1));
    Require(buffer != nullptr, "buffer allocated");
    if (size > 0) {
        std::memcpy(buffer, text, size);
    }
    ParseConfigText(buffer, buffer_size);
    std::free(buffer);
}

RunState RunOnce(const char *text, std::size_t text_size, int argc, char **argv) {
    // A fresh process starts with these zero.
    std::memset(PasswordBuffer, 0, sizeof PasswordBuffer);
    RandomSeed = 0;
    AvailableClasses = 0;
    errno = 0;

    Settings &settings = RunSettings;
    SetDefaultSettings(argc > 0 ? argv[0] : nullptr);
    CheckConfigPath(settings.ProgramPath);
    ParseSettingsText(text, text_size);
    ReadCommandLine(argc, argv);
    ClampLength();
    BuildCharTable(settings.UseStringBuffer, (settings.RunFlags & FlagLayout) != 0);

    CheckSettingsTexts();
    Require(settings.PasswordLength >= 6 && settings.PasswordLength <= 32, "length is 6..32");
    CheckCharTable();

    if ((settings.RunFlags & (FlagShow | FlagBadOption)) != 0) {
        PrintUsage();
    } else {
        if (settings.SeedOption == 0) {
            settings.SeedOption = ClockSeed(FixedClock, (settings.RunFlags & FlagEasy) != 0);
        }
        RandomSeed = static_cast<std::uint32_t>(settings.SeedOption);
        GeneratePassword();
        CheckPassword();
    }
    CheckSettingsTexts();
    return CaptureRunState(errno);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The usage listing is printed like in a real run, but nobody needs to see it.
    Require(std::freopen("/dev/null", "w", stdout) != nullptr, "stdout to /dev/null");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const auto *text_end = static_cast<const std::uint8_t *>(std::memchr(data, 0, size));
    const std::size_t text_size =
        text_end != nullptr ? static_cast<std::size_t>(text_end - data) : size;
    const char *text = reinterpret_cast<const char *>(data);

    // Each argument in a block of its own, so that reading past its end is caught.
    std::vector<char *> argv;
    for (std::size_t start = text_size + 1; start <= size;) {
        const auto *zero =
            static_cast<const std::uint8_t *>(std::memchr(data + start, 0, size - start));
        const std::size_t end = zero != nullptr ? static_cast<std::size_t>(zero - data) : size;
        char *argument = static_cast<char *>(std::malloc(end - start + 1));
        Require(argument != nullptr, "argument allocated");
        std::memcpy(argument, data + start, end - start);
        argument[end - start] = '\0';
        argv.push_back(argument);
        start = end + 1;
    }
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);

    const RunState first = RunOnce(text, text_size, argc, argv.data());
    const RunState second = RunOnce(text, text_size, argc, argv.data());
    Require(SameRunState(first, second), "the same arguments give the same run twice");

    for (char *argument : argv) {
        std::free(argument);
    }
    return 0;
}
