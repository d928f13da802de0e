// SPDX-License-Identifier: MIT
// config_text_fuzz.cpp --- arbitrary bytes as a settings file, through the parser
//
// The input is the file's contents. It is laid out in memory the way ReadConfigFile lays out a
// file it has read: the bytes, then zero bytes up to (size + 255) rounded down to a multiple of
// 32, in a block of exactly that size so that any read past it is caught. Each input is parsed
// twice, and once more by a plain reading of the parsing rules, and all three must agree.
//
// The plain reading finds each key's '=' in a table of the next '=' after every position, made
// in one pass from the end of the text, rather than by the parser's forward-only search; and it
// converts each value text once. Both keep it linear: searching afresh from every key line
// made a 1 MiB text of key lines without '=' take some 20 s, so that libFuzzer stalled on such
// inputs as slow units.
#include "app/read_settings.h"
#include "common/number.h"
#include "common/settings.h"
#include "common/text.h"
#include "config/config_file.h"
#include "fuzz_checks.h"
#include "generator/password.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

bool StartsWith(const char *text, const char *key) {
    return std::strncmp(text, key, std::strlen(key)) == 0;
}

// For every position of the text (up to its first zero byte), the position just after the
// next '=' at or after it, or -1 when no '=' is left: what FindAfter(text + i, '=') gives.
std::vector<std::int32_t> NextValues(const char *buffer, std::int32_t size) {
    std::int32_t end = 0;
    while (end < size && buffer[end] != '\0') {
        ++end;
    }
    std::vector<std::int32_t> next(static_cast<std::size_t>(end) + 1, -1);
    for (std::int32_t i = end - 1; i >= 0; --i) {
        const auto at = static_cast<std::size_t>(i);
        next[at] = buffer[i] == '=' ? i + 1 : next[at + 1];
    }
    return next;
}

// The parsing rules read one step at a time.
void ReferenceParse(const char *buffer, std::int32_t size, ParsedSettings &out) {
    const std::vector<std::int32_t> next_value = NextValues(buffer, size);
    const auto find_value = [&](const char *from) -> const char * {
        const std::int32_t after = next_value[static_cast<std::size_t>(from - buffer)];
        return after < 0 ? nullptr : buffer + after;
    };
    // Many key lines can share one value; the number is the same each time.
    const char *converted = nullptr;
    std::int32_t number = 0;
    bool in_section = false;
    for (std::int32_t p = 0; p < size;) {
        const auto c = static_cast<unsigned char>(buffer[p]);
        if (c == 0x00 || c == 0xFF) {
            return;
        }
        if (static_cast<signed char>(c) <= 0x20) {
            ++p;
            continue;
        }
        const char *line = buffer + p;
        const bool header = c == '[' && std::strncmp(line + 1, "QuorvelLandrix", 14) == 0;
        if (header || (c != '#' && in_section)) {
            const char *value = nullptr;
            if (StartsWith(line, "PassLength")) {
                if ((value = find_value(line + 1)) != nullptr) {
                    if (value != converted) {
                        converted = value;
                        number = ConvertNumber(value);
                    }
                    out.length = number;
                }
            } else if (StartsWith(line, "PassPhrase")) {
                if ((value = find_value(line + 1)) != nullptr) {
                    CopyPrintable(out.phrase, value, PassPhraseSize);
                }
            } else if (StartsWith(line, "UseString")) {
                if ((value = find_value(line + 1)) != nullptr) {
                    CopyPrintable(out.use_string, value, UseStringSize);
                }
            }
            if (value == nullptr && StartsWith(line, "UseClipboard")) {
                out.flags ^= FlagClipboard;
            }
            in_section = true;
        }
        const char *next = FindAfter(line + 1, '\n');
        if (next == nullptr) {
            return;
        }
        p = static_cast<std::int32_t>(next - buffer);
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
    errno = 0;
    ParseConfigText(settings, buffer, size);
    ParsedSettings parsed{};
    parsed.error = errno;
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
    // Files beyond the 32-bit size are never parsed; libFuzzer's inputs stay far below.
    if (size > 1u << 20) {
        return 0;
    }
    const std::int32_t buffer_size = ConfigBufferSize(static_cast<std::int64_t>(size));
    char *buffer = static_cast<char *>(std::calloc(static_cast<std::size_t>(buffer_size), 1));
    Require(buffer != nullptr, "buffer allocated");
    if (size > 0) {
        std::memcpy(buffer, data, size);
    }

    const ParsedSettings first = ParseWithProgram(buffer, buffer_size);
    const ParsedSettings second = ParseWithProgram(buffer, buffer_size);
    Require(SameParse(first, second), "the same text gives the same settings twice");

    ParsedSettings reference = DefaultParsedSettings();
    errno = 0;
    ReferenceParse(buffer, buffer_size, reference);
    reference.error = errno;
    Require(SameParse(first, reference), "the parser agrees with the plain reading of its rules");

    std::free(buffer);
    return 0;
}
