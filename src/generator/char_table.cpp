// SPDX-License-Identifier: MIT
// char_table.cpp --- builds the allowed-character table from the use-string
#include "generator/char_table.h"

#include <cstring>

namespace quorvel {

const char DefaultUseString[] =
    "!#$%,.0123456789ABCDEFGH JKLMN PQRSTUVWXYZabcdefghijk mnopqrstuvwxyz";

// Characters that sit on different keys across common keyboard layouts:
// " & ' ( ) * + : ; < = > @ [ \ ] ^ _ ` and { | } ~. Bit (c - '"') marks codes '"'..'`'.
constexpr std::uint64_t LayoutSensitiveMask = 0x7E0000005F0003F1;

static bool IsLayoutSensitive(unsigned char c) {
    if (c >= '{') {
        return true;
    }
    return c >= '"' && c <= '`' && ((LayoutSensitiveMask >> (c - '"')) & 1) != 0;
}

void BuildCharTable(CharTableEntries &table, const char *use_string, bool layout) {
    for (unsigned char &entry : table) {
        entry = ' ';
    }
    table[CharTableSize - 1] = 0;
    for (int i = 0; i < CharTableSize; ++i) {
        const auto c = static_cast<unsigned char>(use_string[i]);
        if (c == '\0' || c == '\n') {
            break;
        }
        if (c < '!' || c > '~' || (layout && IsLayoutSensitive(c))) {
            continue;
        }
        table[c] = c;
    }
}

// The class of every byte value, worked out once at compile time: the generator asks for the
// classes of the whole table at the start of every password, so this lookup is its hot path.
// Control bytes, the blank, DEL and every byte of 0x80 and above belong to no class (0).
static constexpr std::uint32_t ClassOf(unsigned char c) {
    if (c <= ' ' || c >= 0x7F) {
        return 0;
    }
    if (c <= '/') {
        return ClassPunctA;
    }
    if (c <= '9') {
        return ClassDigit;
    }
    if (c <= '@') {
        return ClassPunctB;
    }
    if (c <= 'Z') {
        return ClassUpper;
    }
    if (c <= '`') {
        return ClassPunctC;
    }
    if (c <= 'z') {
        return ClassLower;
    }
    return ClassPunctD;
}

struct ByteClasses {
    std::uint8_t of[256];
};

static constexpr ByteClasses MakeByteClasses() {
    ByteClasses classes{};
    for (int c = 0; c < 256; ++c) {
        classes.of[c] = static_cast<std::uint8_t>(ClassOf(static_cast<unsigned char>(c)));
    }
    return classes;
}

constexpr ByteClasses ClassOfByte = MakeByteClasses();

// How many of the first n bytes count: those before the first 0x00 or 0xFF. The library's
// memchr looks at many bytes per step, which keeps this cheap for the 128-byte table.
static std::int32_t CountedLength(const char *bytes, std::int32_t n) {
    static constexpr int Stops[] = {0x00, 0xFF};
    for (const int stop : Stops) {
        if (const void *found = std::memchr(bytes, stop, static_cast<std::size_t>(n))) {
            n = static_cast<std::int32_t>(static_cast<const char *>(found) - bytes);
        }
    }
    return n;
}

std::uint32_t ComputeClassMask(const char *bytes, std::int32_t n) {
    if (n <= 0) {
        return 0;
    }
    const std::int32_t counted = CountedLength(bytes, n);
    std::uint32_t mask = 0;
    for (std::int32_t i = 0; i < counted; ++i) {
        mask |= ClassOfByte.of[static_cast<unsigned char>(bytes[i])];
    }
    return mask;
}

std::uint32_t TableClasses(const CharTableEntries &table) {
    // Refused entries hold blanks and entry 127 holds 0, so only allowed characters count.
    return ComputeClassMask(reinterpret_cast<const char *>(table), CharTableSize);
}

} // namespace quorvel
