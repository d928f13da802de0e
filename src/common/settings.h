// SPDX-License-Identifier: MIT
// settings.h --- the settings record of a run and its flag bits
#pragma once

#include <cstdint>

namespace quorvel {

// RunFlags bits; a toggle option flips its bit, so giving it twice cancels it.
constexpr std::uint32_t FlagEasy = 0x2;        // -e: clock seed from milliseconds only
constexpr std::uint32_t FlagLayout = 0x4;      // -l: drop layout-sensitive characters
constexpr std::uint32_t FlagShow = 0x8;        // -m: show usage and settings, no password
constexpr std::uint32_t FlagVerbose = 0x100;   // -v: option list; seed before the password
constexpr std::uint32_t FlagClipboard = 0x400; // -c, UseClipboard: password to the clipboard
constexpr std::uint32_t FlagBadOption = 0x800; // an unrecognised option: show the usage
constexpr std::uint32_t FlagJapanese = 0x1000; // -j: Japanese option list and listing

constexpr int PassPhraseSize = 20; // 19 printable characters and the NUL
constexpr int UseStringSize = 128; // 127 printable characters and the NUL

struct Settings {
    const char *ProgramPath; // argv[0], unchanged
    const char *ProgramName; // ProgramPath after its last backslash (or slash)
    std::uint32_t RunFlags;
    char PassPhraseBuffer[PassPhraseSize];
    char UseStringBuffer[UseStringSize];
    std::int32_t RequestedLength; // from the settings file or the command line
    std::int32_t PasswordLength;  // the clamped length in use, 6..32
    std::int32_t SeedOption;      // 0 = take the seed from the clock; then the seed in use
};

} // namespace quorvel
