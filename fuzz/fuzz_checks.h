// SPDX-License-Identifier: MIT
// fuzz_checks.h --- the invariants every fuzz target checks after a run
#pragma once

#include "app/run.h"
#include "common/settings.h"
#include "generator/char_table.h"
#include "generator/password.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reports the broken invariant and aborts, which libFuzzer records as a crash with its input.
inline void Require(bool holds, const char *what) {
    if (!holds) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// A settings text buffer: printable ASCII up to the first NUL, and only zero bytes after it,
// all within the buffer.
inline bool IsCleanText(const char *buffer, int size) {
    int i = 0;
    while (i < size && buffer[i] != '\0') {
        const auto c = static_cast<unsigned char>(buffer[i]);
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
        ++i;
    }
    if (i == size) {
        return false; // no terminator
    }
    for (; i < size; ++i) {
        if (buffer[i] != '\0') {
            return false;
        }
    }
    return true;
}

inline void CheckSettingsTexts(const quorvel::Settings &settings) {
    Require(IsCleanText(settings.PassPhraseBuffer, quorvel::PassPhraseSize),
            "pass phrase is printable, terminated text within 20 bytes");
    Require(IsCleanText(settings.UseStringBuffer, quorvel::UseStringSize),
            "use-string is printable, terminated text within 128 bytes");
}

// Everything a run leaves behind in the run's records, to compare two runs of the same input.
struct RunState {
    quorvel::Settings settings;
    char password[quorvel::PasswordBufferSize];
    unsigned char table[quorvel::CharTableSize];
    std::uint32_t classes;
    std::uint32_t seed;
};

inline RunState CaptureRunState() {
    using namespace quorvel;
    RunState state;
    std::memset(&state, 0, sizeof state); // padding too, so memcmp compares only the fields
    state.settings.ProgramPath = RunSettings.ProgramPath;
    state.settings.ProgramName = RunSettings.ProgramName;
    state.settings.RunFlags = RunSettings.RunFlags;
    std::memcpy(state.settings.PassPhraseBuffer, RunSettings.PassPhraseBuffer, PassPhraseSize);
    std::memcpy(state.settings.UseStringBuffer, RunSettings.UseStringBuffer, UseStringSize);
    state.settings.RequestedLength = RunSettings.RequestedLength;
    state.settings.PasswordLength = RunSettings.PasswordLength;
    state.settings.SeedOption = RunSettings.SeedOption;
    std::memcpy(state.password, PasswordBuffer, PasswordBufferSize);
    std::memcpy(state.table, CharTable, CharTableSize);
    state.classes = AvailableClasses;
    state.seed = RandomSeed;
    return state;
}

inline bool SameRunState(const RunState &a, const RunState &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
