// SPDX-License-Identifier: MIT
// quorvel_shim.cpp --- stand-in for the public C library: sets the run's records, generates
#include "quorvel/quorvel.h"

#include "common/settings.h"
#include "common/text.h"
#include "generator/char_table.h"
#include "generator/password.h"

#include <cstring>

// Works through the shared RunSettings, RandomSeed and PasswordBuffer, so calls must not overlap;
// a null out returns -1 before any of them change.
int quorvel_password(uint32_t seed, int32_t length, const char *phrase, const char *use_string,
                     int layout, char out[QUORVEL_PASSWORD_MAX + 1]) {
    if (out == nullptr) {
        return -1;
    }
    CopyPrintable(RunSettings.PassPhraseBuffer, phrase != nullptr ? phrase : "", PassPhraseSize);
    CopyPrintable(RunSettings.UseStringBuffer,
                  use_string != nullptr ? use_string : DefaultUseString, UseStringSize);
    // As unsigned, a negative length becomes huge and ends at 32, not 6: -1 gives 32, 5 gives 6,
    // 12 stays 12.
    const auto requested = static_cast<std::uint32_t>(length);
    RunSettings.PasswordLength =
        requested > 5 ? static_cast<std::int32_t>(requested < 32 ? requested : 32) : 6;
    BuildCharTable(RunSettings.UseStringBuffer, layout != 0);
    RandomSeed = seed;
    GeneratePassword();
    std::memcpy(out, PasswordBuffer, QUORVEL_PASSWORD_MAX + 1);
    return static_cast<int>(std::strlen(out));
}

uint32_t quorvel_clock_seed(int64_t seconds, int32_t milliseconds, int easy) {
    std::uint32_t seed = static_cast<std::uint32_t>(milliseconds);
    if (easy == 0) {
        // The low 16 bits of seconds land in bits 15 to 30, clear of milliseconds from 0 to 999: 1
        // s and 250 ms give 32768 + 250 = 33018. The seconds part repeats every 65536 seconds.
        seed += (static_cast<std::uint32_t>(seconds) << 15) & 0x7FFF8000u;
    }
    return seed;
}

const char *quorvel_version(void) {
    return "3.01";
}
