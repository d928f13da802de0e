// SPDX-License-Identifier: MIT
// char_table.h --- the allowed-character table and the seven character classes
#pragma once

#include <cstdint>

namespace quorvel {

// Class bits; each printable code 33..126 belongs to exactly one class.
constexpr std::uint32_t ClassPunctA = 0x01; // ! " # $ % & ' ( ) * + , - . /   (15)
constexpr std::uint32_t ClassDigit = 0x02;  // 0-9                             (10)
constexpr std::uint32_t ClassPunctB = 0x04; // : ; < = > ? @                   (7)
constexpr std::uint32_t ClassUpper = 0x08;  // A-Z                             (26)
constexpr std::uint32_t ClassPunctC = 0x10; // [ \ ] ^ _ `                     (6)
constexpr std::uint32_t ClassLower = 0x20;  // a-z                             (26)
constexpr std::uint32_t ClassPunctD = 0x40; // { | } ~                         (4)

constexpr int CharTableSize = 128;

// The allowed characters by code: entry c holds c when the character is allowed, a blank when
// not; entry 127 is always 0.
using CharTableEntries = unsigned char[CharTableSize];

// The characters allowed when the user names none. Blanks stand for I, O and l, which are easy
// to misread; blanks never enter the table.
extern const char DefaultUseString[];

// Rebuilds all of table from the use-string, looking at no more than its first 128 bytes and
// stopping at a NUL or a line feed; with layout, characters that sit on different keys across
// keyboard layouts are left out.
void BuildCharTable(CharTableEntries &table, const char *use_string, bool layout);

// Inline: the generator asks this for every character it draws.
inline bool IsAllowed(const CharTableEntries &table, unsigned char c) {
    return c < CharTableSize && table[c] > ' ';
}

// The classes met in the first n bytes, stopping before a 0x00 or 0xFF byte.
std::uint32_t ComputeClassMask(const char *bytes, std::int32_t n);

// The classes that have at least one allowed character in the table.
std::uint32_t TableClasses(const CharTableEntries &table);

} // namespace quorvel
