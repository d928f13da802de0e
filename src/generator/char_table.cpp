// char_table.cpp --- builds the allowed-character table from the use-string
#include "generator/char_table.h"

const char DefaultUseString[] =
    "!#$%,.0123456789ABCDEFGH JKLMN PQRSTUVWXYZabcdefghijk mnopqrstuvwxyz";

unsigned char CharTable[CharTableSize];
std::uint32_t AvailableClasses;

// Characters that sit on different keys across common keyboard layouts:
// " & ' ( ) * + : ; < = > @ [ \ ] ^ _ ` and { | } ~. Bit (c - '"') marks codes '"'..'`'.
constexpr std::uint64_t LayoutSensitiveMask = 0x7E0000005F0003F1;

static bool IsLayoutSensitive(unsigned char c) {
    if (c >= '{') {
        return true;
    }
    return c >= '"' && c <= '`' && ((LayoutSensitiveMask >> (c - '"')) & 1) != 0;
}

void BuildCharTable(const char *use_string, bool layout) {
    for (unsigned char &entry : CharTable) {
        entry = ' ';
    }
    CharTable[CharTableSize - 1] = 0;
    for (int i = 0; i < CharTableSize; ++i) {
        const auto c = static_cast<unsigned char>(use_string[i]);
        if (c == '\0' || c == '\n') {
            break;
        }
        if (c < '!' || c > '~' || (layout && IsLayoutSensitive(c))) {
            continue;
        }
        CharTable[c] = c;
    }
}

bool IsAllowed(unsigned char c) {
    return c < CharTableSize && CharTable[c] > ' ';
}

static std::uint32_t ClassOf(unsigned char c) {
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

std::uint32_t ComputeClassMask(const char *bytes, std::int32_t n) {
    std::uint32_t mask = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x00 || c == 0xFF) {
            break;
        }
        // Control bytes, the blank, DEL and every byte of 0x80 and above belong to no class.
        if (c > ' ' && c < 0x7F) {
            mask |= ClassOf(c);
        }
    }
    return mask;
}
