// SPDX-License-Identifier: MIT
// password.h --- the seeded sequence and the password it draws
#pragma once

#include "generator/char_table.h"

#include <cstdint>

namespace quorvel {

constexpr int PasswordBufferSize = 33; // up to 32 characters and the NUL
constexpr std::int32_t MinPasswordLength = 6;
constexpr std::int32_t MaxPasswordLength = PasswordBufferSize - 1;

// The length a request gives: 0..5 give 6, more than 32 (or negative) gives 32.
std::int32_t ClampPasswordLength(std::int32_t requested);

// The seed taken from a clock reading: the milliseconds plus, unless easy, the low 16 bits of
// the seconds times 32768, in unsigned 32-bit arithmetic on the values as given.
std::uint32_t ClockSeed(std::int64_t seconds, std::int32_t milliseconds, bool easy);

// One step of the sequence in seed; returns bits 16..30 of the new state (0..32767).
int NextRandom(std::uint32_t &seed);

// Draws one character of the lowest class in requested (0 = any) that the table allows, mixing
// mix into the first 34 draws and stepping seed once per draw; after 127 refused draws the last
// one is returned all the same.
unsigned char PickChar(std::uint32_t &seed, const CharTableEntries &table, std::uint32_t requested,
                       unsigned char mix);

// The class a phrase byte steers its position to, given the classes the table holds.
std::uint32_t Guide(std::uint32_t available, unsigned char ch, std::uint32_t fallback);

// Writes all 33 bytes of password: the password of length characters (6..32; a longer one is
// cut to 32) drawn from seed, the pass phrase (printable text, only its first length bytes
// count) and the table, then zeros. seed is left advanced as the drawing left it. The same
// seed, length, phrase and table always give the same password. Returns the table's classes.
// Touches nothing but its arguments, so any number of threads may call it at once.
std::uint32_t GeneratePassword(std::uint32_t &seed, std::int32_t length, const char *phrase,
                               const CharTableEntries &table, char (&password)[PasswordBufferSize]);

} // namespace quorvel
