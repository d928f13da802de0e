// password.cpp --- draws the password from a linear congruential sequence
//
// Every detail of the arithmetic is part of the interface: users reproduce a password by giving
// its seed again, on any platform, so all of it is done in fixed-width unsigned types.
#include "generator/password.h"

#include "common/settings.h"
#include "generator/char_table.h"

#include <cstring>

std::uint32_t RandomSeed;
char PasswordBuffer[PasswordBufferSize];

constexpr int MaxDraws = 127;
constexpr int MixedDraws = 34; // the mix byte is dropped after draw 33

static void StepSeed() {
    RandomSeed = RandomSeed * 1103515245u + 12345u;
}

int NextRandom() {
    StepSeed();
    return static_cast<int>((RandomSeed >> 16) & 0x7FFF);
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

unsigned char PickChar(std::uint32_t requested, unsigned char mix) {
    std::uint32_t v = 0;
    for (int draw = 0; draw < MaxDraws; ++draw) {
        StepSeed();
        const std::uint32_t m = draw < MixedDraws ? mix : 0;
        v = (((RandomSeed >> 16) ^ m) + 33) & 0x7F;
        v = MapIntoClass(v, requested);
        if (IsAllowed(static_cast<unsigned char>(v))) {
            break;
        }
    }
    return static_cast<unsigned char>(v);
}

std::uint32_t Guide(unsigned char ch, std::uint32_t fallback) {
    if ((AvailableClasses & ClassUpper) != 0) {
        if (ch >= '0' && ch <= '9') {
            return ClassDigit;
        }
        if (ch >= 'A' && ch <= 'Z') {
            return ClassUpper;
        }
    }
    if ((AvailableClasses & ClassLower) != 0 && ch >= 'a' && ch <= 'z') {
        return ClassLower;
    }
    return fallback;
}

static unsigned char DrawPosition(int pos, const char *phrase, int phrase_length) {
    const auto phrase_byte = [&](int i) { return static_cast<unsigned char>(phrase[i]); };
    if (pos == 0) {
        return PickChar(phrase_length == 0 ? ClassDigit : Guide(phrase_byte(0), ClassDigit), 0);
    }
    if (pos >= phrase_length) {
        return PickChar(0, 0);
    }
    if (pos % 2 == 1) {
        return PickChar(0, phrase_byte(pos));
    }
    return PickChar(Guide(phrase_byte(pos), 0), 0);
}

static void RepairPassword(int length) {
    for (int i = 0; i < 5 * length; ++i) {
        const auto have = ComputeClassMask(PasswordBuffer, PasswordBufferSize);
        if (static_cast<int>(std::strlen(PasswordBuffer)) == length && have == AvailableClasses) {
            return;
        }
        // The position is drawn before the character.
        const auto r = static_cast<std::uint32_t>(NextRandom());
        const unsigned char c = PickChar(AvailableClasses & ~have, 0);
        PasswordBuffer[r % static_cast<std::uint32_t>(length)] = static_cast<char>(c);
    }
}

void GeneratePassword() {
    AvailableClasses = ComputeClassMask(reinterpret_cast<const char *>(CharTable), CharTableSize);
    std::memset(PasswordBuffer, 0, sizeof PasswordBuffer);
    const int length = RunSettings.PasswordLength;
    const char *phrase = RunSettings.PassPhraseBuffer;
    const int phrase_length = static_cast<int>(std::strlen(phrase));
    for (int pos = length - 1; pos >= 0; --pos) {
        PasswordBuffer[pos] = static_cast<char>(DrawPosition(pos, phrase, phrase_length));
    }
    RepairPassword(length);
}
