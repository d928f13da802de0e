// SPDX-License-Identifier: MIT
// run.h --- the run sequence: settings, seed, password, output, exit status
#pragma once

#include "app/clock.h"
#include "clipboard/clipboard.h"
#include "common/settings.h"
#include "config/config_file.h"
#include "generator/char_table.h"
#include "generator/password.h"

#include <cstdint>

namespace quorvel {

// The run's records, one per process. Only the run sequence writes them; RunProgram starts by
// putting them back as a fresh process has them, so a second run in one process is the same.
extern Settings RunSettings;
extern CharTableEntries CharTable;
extern std::uint32_t AvailableClasses;
extern std::uint32_t RandomSeed;
extern char PasswordBuffer[PasswordBufferSize];

#if defined(__GNUC__)
#define QUORVEL_PRINTF_LIKE __attribute__((format(printf, 1, 2)))
#else
#define QUORVEL_PRINTF_LIKE
#endif

// What a run does to the world outside it. main.cpp hands the real ones to the run; tests and
// the fuzzer hand their own. print and flush_output return what they met (app/run_error.h).
struct RunEffects {
    ClockReading (*read_clock)();                              // the real-time clock, read once
    ConfigText (*load_settings)(const char *program_path);     // the settings file (LoadConfigFile)
    CopyFailure (*put_clipboard)(const char *text);            // PutClipboardText
    int (*print)(const char *format, ...) QUORVEL_PRINTF_LIKE; // standard output (Print)
    void (*print_problem)(const char *line);                   // standard error (PrintProblem)
    int (*flush_output)();                                     // FlushOutput
};

// Flushes standard output, then reports the run's error (app/run_error.h) as "errno=%d" and
// returns the exit status: 1 when some step of the run failed, else 0.
int FinishRun(const RunEffects &effects, int error);

// The whole run; returns the exit status.
int RunProgram(int argc, char **argv, const RunEffects &effects);

} // namespace quorvel
