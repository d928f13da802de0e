// password.h --- the seeded sequence and the password it draws
#pragma once

#include <cstdint>

constexpr int PasswordBufferSize = 33; // up to 32 characters and the NUL

// The generator's state; the run sets it just before GeneratePassword.
extern std::uint32_t RandomSeed;
extern char PasswordBuffer[PasswordBufferSize];

// One step of the sequence; returns bits 16..30 of the new state (0..32767).
int NextRandom();

// Draws one character of the lowest class in requested (0 = any) that CharTable allows, mixing
// mix into the first 34 draws; after 127 refused draws the last one is returned all the same.
unsigned char PickChar(std::uint32_t requested, unsigned char mix);

// The class a phrase byte steers its position to, given AvailableClasses.
std::uint32_t Guide(unsigned char ch, std::uint32_t fallback);

// Fills PasswordBuffer from RandomSeed, RunSettings.PasswordLength, the pass phrase and
// CharTable; the same four inputs always give the same password.
void GeneratePassword();
