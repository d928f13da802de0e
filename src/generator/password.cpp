// SPDX-License-Identifier: MIT
// password.cpp --- draws the password from a linear congruential sequence
//
// Every detail of the arithmetic is part of the interface: users reproduce a password by giving
// its seed again, on any platform, so all of it is done in fixed-width unsigned types.
#include "generator/password.h"

#include <cstring>

namespace quorvel {

constexpr int MaxDraws = 127;
constexpr int MixedDraws = 34; // the mix byte is dropped after draw 33

std::int32_t ClampPasswordLength(std::int32_t requested) {
    const auto length = static_cast<std::uint32_t>(requested);
    if (length < static_cast<std::uint32_t>(MinPasswordLength)) {
        return MinPasswordLength;
    }
    return length < static_cast<std::uint32_t>(MaxPasswordLength)
               ? static_cast<std::int32_t>(length)
               : MaxPasswordLength;
}

std::uint32_t ClockSeed(std::int64_t seconds, std::int32_t milliseconds, bool easy) {
    std::uint32_t seed = static_cast<std::uint32_t>(milliseconds);
    if (!easy) {
        seed += (static_cast<std::uint32_t>(seconds) << 15) & 0x7FFF8000u;
    }
    return seed;
}

static void StepSeed(std::uint32_t &seed) {
    seed = seed * 1103515245u + 12345u;
}

int NextRandom(std::uint32_t &seed) {
    StepSeed(seed);
    return static_cast<int>((seed >> 16) & 0x7FFF);
}

struct ClassRange {
    std::uint32_t bit;
    std::uint32_t first;
    std::uint32_t size;
};

// In bit order: a draw is mapped into the lowest requested class.
constexpr ClassRange ClassRanges[] = {
    {ClassPunctA, '!', 15}, {ClassDigit, '0', 10}, {ClassPunctB, ':', 7}, {ClassUpper, 'A', 26},
    {ClassPunctC, '[', 6},  {ClassLower, 'a', 26}, {ClassPunctD, '{', 4},
};

static std::uint32_t MapIntoClass(std::uint32_t v, std::uint32_t requested) {
    for (const ClassRange &range : ClassRanges) {
        if ((requested & range.bit) != 0) {
            return range.first + v % range.size;
        }
    }
    return v;
}

unsigned char PickChar(std::uint32_t &seed, const CharTableEntries &table, std::uint32_t requested,
                       unsigned char mix) {
    std::uint32_t v = 0;
    for (int draw = 0; draw < MaxDraws; ++draw) {
        StepSeed(seed);
        const std::uint32_t m = draw < MixedDraws ? mix : 0;
        v = (((seed >> 16) ^ m) + 33) & 0x7F;
        v = MapIntoClass(v, requested);
        if (IsAllowed(table, static_cast<unsigned char>(v))) {
            break;
        }
    }
    return static_cast<unsigned char>(v);
}

std::uint32_t Guide(std::uint32_t available, unsigned char ch, std::uint32_t fallback) {
    if ((available & ClassUpper) != 0) {
        if (ch >= '0' && ch <= '9') {
            return ClassDigit;
        }
        if (ch >= 'A' && ch <= 'Z') {
            return ClassUpper;
        }
    }
    if ((available & ClassLower) != 0 && ch >= 'a' && ch <= 'z') {
        return ClassLower;
    }
    return fallback;
}

namespace {

// What one drawing works on; the caller's seed is written back when it ends.
struct Drawing {
    std::uint32_t seed;
    const CharTableEntries &table;
    std::uint32_t available;
    char *password;
};

unsigned char DrawPosition(Drawing &d, int pos, const char *phrase, int phrase_length) {
    const auto phrase_byte = [&](int i) { return static_cast<unsigned char>(phrase[i]); };
    if (pos == 0) {
        const std::uint32_t requested =
            phrase_length == 0 ? ClassDigit : Guide(d.available, phrase_byte(0), ClassDigit);
        return PickChar(d.seed, d.table, requested, 0);
    }
    if (pos >= phrase_length) {
        return PickChar(d.seed, d.table, 0, 0);
    }
    if (pos % 2 == 1) {
        return PickChar(d.seed, d.table, 0, phrase_byte(pos));
    }
    return PickChar(d.seed, d.table, Guide(d.available, phrase_byte(pos), 0), 0);
}

void RepairPassword(Drawing &d, int length) {
    for (int i = 0; i < 5 * length; ++i) {
        const auto have = ComputeClassMask(d.password, PasswordBufferSize);
        if (static_cast<int>(std::strlen(d.password)) == length && have == d.available) {
            return;
        }
        // The position is drawn before the character.
        const auto r = static_cast<std::uint32_t>(NextRandom(d.seed));
        const unsigned char c = PickChar(d.seed, d.table, d.available & ~have, 0);
        d.password[r % static_cast<std::uint32_t>(length)] = static_cast<char>(c);
    }
}

} // namespace

std::uint32_t GeneratePassword(std::uint32_t &seed, std::int32_t length, const char *phrase,
                               const CharTableEntries &table,
                               char (&password)[PasswordBufferSize]) {
    // Never past the buffer, whatever the caller passes.
    const int used = length < MaxPasswordLength ? static_cast<int>(length) : MaxPasswordLength;
    Drawing d{seed, table, TableClasses(table), password};
    std::memset(password, 0, sizeof password);
    const int phrase_length = static_cast<int>(std::strlen(phrase));
    for (int pos = used - 1; pos >= 0; --pos) {
        password[pos] = static_cast<char>(DrawPosition(d, pos, phrase, phrase_length));
    }
    RepairPassword(d, used);
    seed = d.seed;
    return d.available;
}

} // namespace quorvel
