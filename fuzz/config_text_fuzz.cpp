// SPDX-License-Identifier: MIT
// config_text_fuzz.cpp --- arbitrary bytes as a settings file, through the parser
//
// The input is the file's contents. It is laid out in memory the way LoadConfigFile lays out a
// file it has read: the bytes, then zero bytes up to (size + 255) rounded down to a multiple of
// 32, in a block of exactly that size so that any read past it is caught. Each input is parsed
// twice, and once more by a plain reading of the parsing rules, and all three must agree.
//
// The plain reading is written apart from the parser so that the two can disagree: it cuts the
// text into lines with std::string_view, strips each line's leading blank bytes, and finds a
// key's '=' by a binary search among the positions of every '=' in the text, collected first.
// It converts each value text once. Both stay fast on large texts: searching afresh from every
// key line made a 1 MiB text of key lines without '=' take some 20 s, so that libFuzzer
// stalled on such inputs as slow units.
#include "app/read_settings.h"
#include "common/number.h"
#include "common/settings.h"
#include "common/text.h"
#include "config/config_file.h"
#include "fuzz_checks.h"
#include "generator/password.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using namespace quorvel;

struct ParsedSettings {
    std::int32_t length;
    char phrase[PassPhraseSize];
    char use_string[UseStringSize];
    std::uint32_t flags;
    int error;
};

// Bytes the parser passes over before a line: blanks, line ends, other control bytes, and
// every byte from 0x80 up but 0xFF, which ends the text.
bool IsBlank(char byte) {
    const auto c = static_cast<unsigned char>(byte);
    return c != 0xFF && (c <= ' ' || c >= 0x80);
}

// The parsing rules read one line at a time.
void ReferenceParse(const char *buffer, std::int32_t size, ParsedSettings &out) {
    // The text ends at its first zero byte; the block always holds one.
    const auto *zero =
        static_cast<const char *>(std::memchr(buffer, 0, static_cast<std::size_t>(size)));
    Require(zero != nullptr, "the block ends in zero bytes");
    const std::string_view text(buffer, static_cast<std::size_t>(zero - buffer));

    // A key's value starts after the first '=' behind the key's first byte, on any later line.
    std::vector<std::size_t> equals;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=') {
            equals.push_back(i);
        }
    }
    const auto value_after = [&](std::size_t from) -> const char * {
        const auto found = std::lower_bound(equals.begin(), equals.end(), from);
        return found == equals.end() ? nullptr : buffer + *found + 1;
    };
    // Many key lines can share one value; the number is the same each time.
    const char *converted = nullptr;
    std::int32_t number = 0;

    bool in_section = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        std::size_t at = start;
        start = end + 1;
        while (!line.empty() && IsBlank(line.front())) {
            line.remove_prefix(1);
            ++at;
        }
        if (line.empty()) {
            continue;
        }
        if (line.front() == '\xFF') {
            return;
        }
        const bool header = line.starts_with('[') && line.substr(1).starts_with("QuorvelLandrix");
        if (!header && (!in_section || line.starts_with('#'))) {
            continue;
        }
        in_section = true;
        if (line.starts_with("PassLength") || line.starts_with("PassPhrase") ||
            line.starts_with("UseString")) {
            const char *value = value_after(at + 1);
            if (value == nullptr) {
                continue;
            }
            if (line.starts_with("PassLength")) {
                if (value != converted) {
                    converted = value;
                    number = ConvertNumber(value, out.error);
                }
                out.length = number;
            } else if (line.starts_with("PassPhrase")) {
                CopyPrintable(out.phrase, value, PassPhraseSize);
            } else {
                CopyPrintable(out.use_string, value, UseStringSize);
            }
        } else if (line.starts_with("UseClipboard")) {
            out.flags ^= FlagClipboard;
        }
    }
}

ParsedSettings DefaultParsedSettings() {
    Settings settings;
    SetDefaultSettings(settings, "quorvel");
    ParsedSettings parsed{};
    parsed.length = settings.RequestedLength;
    std::memcpy(parsed.phrase, settings.PassPhraseBuffer, PassPhraseSize);
    std::memcpy(parsed.use_string, settings.UseStringBuffer, UseStringSize);
    parsed.flags = settings.RunFlags;
    return parsed;
}

ParsedSettings ParseWithProgram(const char *buffer, std::int32_t size) {
    Settings settings;
    SetDefaultSettings(settings, "quorvel");
    ParsedSettings parsed{};
    parsed.error = ParseConfigText(settings, buffer, size);
    CheckSettingsTexts(settings);
    Require((settings.RunFlags & ~FlagClipboard) == 0, "the file changes only FlagClipboard");
    Require(std::strcmp(settings.ProgramPath, "quorvel") == 0, "the file leaves the path");
    const std::int32_t clamped = ClampPasswordLength(settings.RequestedLength);
    Require(clamped >= 6 && clamped <= 32, "any length from the file is clamped to 6..32");
    parsed.length = settings.RequestedLength;
    std::memcpy(parsed.phrase, settings.PassPhraseBuffer, PassPhraseSize);
    std::memcpy(parsed.use_string, settings.UseStringBuffer, UseStringSize);
    parsed.flags = settings.RunFlags;
    return parsed;
}

bool SameParse(const ParsedSettings &a, const ParsedSettings &b) {
    return a.length == b.length && std::memcmp(a.phrase, b.phrase, PassPhraseSize) == 0 &&
           std::memcmp(a.use_string, b.use_string, UseStringSize) == 0 && a.flags == b.flags &&
           a.error == b.error;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // A size with no buffer size (beyond the 32-bit sizes) is never parsed: such a file is not
    // read.
    const std::int32_t buffer_size = ConfigBufferSize(static_cast<std::int64_t>(size));
    if (buffer_size == 0) {
        return 0;
    }
    char *buffer = static_cast<char *>(std::calloc(static_cast<std::size_t>(buffer_size), 1));
    Require(buffer != nullptr, "buffer allocated");
    if (size > 0) {
        std::memcpy(buffer, data, size);
    }

    const ParsedSettings first = ParseWithProgram(buffer, buffer_size);
    const ParsedSettings second = ParseWithProgram(buffer, buffer_size);
    Require(SameParse(first, second), "the same text gives the same settings twice");

    ParsedSettings reference = DefaultParsedSettings();
    ReferenceParse(buffer, buffer_size, reference);
    Require(SameParse(first, reference), "the parser agrees with the plain reading of its rules");

    std::free(buffer);
    return 0;
}
