// SPDX-License-Identifier: MIT
// run_sequence_fuzz.cpp --- arbitrary settings texts and argument vectors through the real run
//
// The input is a settings text and the argument vector, separated by zero bytes: the text
// first (the parser never reads past a zero byte, so no text needs one), then the program
// path and the arguments. An input without a zero byte is a text with an empty vector. The run
// is the program's own RunProgram with its outside world replaced: the settings file is the
// text, in a block of the size the loader gives a file of that size; the clock gives one fixed
// reading; the clipboard and standard output are kept in memory. Each input runs twice, and
// both runs must print the same bytes, end with the same status and leave the same records.
#include "app/run.h"
#include "config/config_file.h"
#include "fuzz_checks.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace quorvel;

// What the replaced effects are given and what they saw, for one run.
struct World {
    const char *text;
    std::size_t text_size;
    std::string loaded_for;
    std::string output;
    std::string clipboard;
    int clipboard_calls;
    int clock_reads;
};
World world;

ClockReading FixedClock() {
    ++world.clock_reads;
    return {1767225600, 123}; // 2026-01-01 00:00:00.123 UTC
}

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

// The text in a block of exactly the loader's size, zero after the text, so a read past the
// block is caught.
ConfigText LoadFuzzText(const char *program_path) {
    CheckConfigPath(program_path);
    world.loaded_for = program_path;
    const std::int32_t size = ConfigBufferSize(static_cast<std::int64_t>(world.text_size));
    Require(size > 0, "a fuzz input fits a settings buffer");
    char *buffer = static_cast<char *>(std::calloc(static_cast<std::size_t>(size), 1));
    Require(buffer != nullptr, "buffer allocated");
    if (world.text_size > 0) {
        std::memcpy(buffer, world.text, world.text_size);
    }
    return {buffer, size, 0};
}

quorvel::CopyFailure KeepClipboard(const char *text) {
    ++world.clipboard_calls;
    world.clipboard = text;
    return quorvel::CopyFailure::None;
}

void KeepProblem(const char *) {}

// Any length of line: the size is measured first, then the line is formatted into the room it
// needs (a long pass phrase or program path makes a long line).
int KeepOutput(const char *format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list measuring;
    va_copy(measuring, arguments);
    const int n = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    Require(n >= 0, "a printed line can be formatted");
    std::string line(static_cast<std::size_t>(n) + 1, '\0');
    const int written = std::vsnprintf(line.data(), line.size(), format, arguments);
    va_end(arguments);
    Require(written == n, "a printed line is formatted the same twice");
    line.resize(static_cast<std::size_t>(n));
    world.output += line;
    return 0;
}

int NoFlush() {
    return 0;
}

const RunEffects FuzzEffects = {FixedClock, LoadFuzzText, KeepClipboard,
                                KeepOutput, KeepProblem,  NoFlush};

void CheckCharTable() {
    Require(CharTable[CharTableSize - 1] == 0, "table entry 127 stays 0");
    for (int c = 0; c < CharTableSize - 1; ++c) {
        Require(CharTable[c] == ' ' || (CharTable[c] == c && c > ' '),
                "a table entry is its own code or a blank");
    }
}

struct Outcome {
    RunState state;
    int status;
    std::string output;
};

Outcome RunOnce(int argc, char **argv) {
    world.loaded_for.clear();
    world.output.clear();
    world.clipboard.clear();
    world.clipboard_calls = 0;
    world.clock_reads = 0;
    const int status = RunProgram(argc, argv, FuzzEffects);
    const Outcome outcome{CaptureRunState(), status, world.output};

    const Settings &settings = RunSettings;
    Require(status == 0 || status == 1, "the exit status is 0 or 1");
    Require(world.loaded_for == (argc > 0 ? argv[0] : ""), "the file is named after argv[0]");
    CheckSettingsTexts(settings);
    Require(settings.PasswordLength >= 6 && settings.PasswordLength <= 32, "length is 6..32");
    CheckCharTable();
    const bool listing = (settings.RunFlags & (FlagShow | FlagBadOption)) != 0;
    const bool clipboard = !listing && (settings.RunFlags & FlagClipboard) != 0;
    Require(world.clock_reads <= 1, "the clock is read at most once");
    Require(world.clipboard_calls == (clipboard ? 1 : 0), "the clipboard only in clipboard mode");
    if (!listing) {
        for (int i = settings.PasswordLength; i < PasswordBufferSize; ++i) {
            Require(PasswordBuffer[i] == '\0', "the password buffer is zero after the password");
        }
        Require(!clipboard || world.clipboard == PasswordBuffer, "the clipboard gets the password");
        Require(settings.SeedOption != 0, "a seed is chosen");
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const auto *text_end = static_cast<const std::uint8_t *>(std::memchr(data, 0, size));
    const std::size_t text_size =
        text_end != nullptr ? static_cast<std::size_t>(text_end - data) : size;
    world.text = reinterpret_cast<const char *>(data);
    world.text_size = text_size;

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

    const Outcome first = RunOnce(argc, argv.data());
    const Outcome second = RunOnce(argc, argv.data());
    Require(SameRunState(first.state, second.state), "the same input leaves the same records");
    Require(first.status == second.status, "the same input ends with the same status");
    Require(first.output == second.output, "the same input prints the same bytes");

    for (char *argument : argv) {
        std::free(argument);
    }
    return 0;
}
