// run.h --- the run sequence: settings, command line, seed, password, exit status
#pragma once

#include "app/clock.h"

#include <cstdint>

// Applies the arguments after the program path to RunSettings, left to right.
void ReadCommandLine(int argc, char **argv);

// Sets PasswordLength from RequestedLength: 0..5 give 6, more than 32 (or negative) gives 32.
void ClampLength();

// The clock seed: the milliseconds plus, unless easy, the low 16 bits of the seconds times 32768.
std::int32_t ClockSeed(ClockReading reading, bool easy);

// Flushes standard output, then reports a non-zero errno ("errno=%d") and returns the exit
// status: 1 when some C library call failed during the run, else 0.
int FinishRun();

// The whole run; returns the exit status.
int RunProgram(int argc, char **argv);
