// SPDX-License-Identifier: MIT
// run.cpp --- the run sequence: settings, seed, password, output, exit status
#include "app/run.h"

#include "app/read_settings.h"
#include "app/run_error.h"
#include "app/usage.h"
#include "common/version.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quorvel {

// Carries one run from cleared records to an exit status, doing its input and output through
// RunEffects. RunProgram merges the settings, builds the character table, then either prints the
// usage or generates and prints a password; both paths end in FinishRun. A failed step does not
// stop the run: LastError folds its error into the one that decides the status.
Settings RunSettings;
CharTableEntries CharTable;
std::uint32_t AvailableClasses;
std::uint32_t RandomSeed;
char PasswordBuffer[PasswordBufferSize];

static void ClearRecords() {
    std::memset(&RunSettings, 0, sizeof RunSettings);
    std::memset(CharTable, 0, sizeof CharTable);
    AvailableClasses = 0;
    RandomSeed = 0;
    std::memset(PasswordBuffer, 0, sizeof PasswordBuffer);
}

int FinishRun(const RunEffects &effects, int error) {
    // A password that could not be written must not look like a success.
    const int reported = ReportedError(LastError(error, effects.flush_output()));
    if (reported != 0) {
        // This print's own result is dropped, as the status is already 1.
        effects.print("errno=%d\n", reported);
        return 1;
    }
    return 0;
}

// A copy that failed is said on standard error, so that the user does not paste an older
// clipboard believing it the password; standard output and the exit status stay the same
// whatever the clipboard did, as scripts rely on them.
static void ReportCopyFailure(const RunEffects &effects, CopyFailure failure) {
    if (failure == CopyFailure::None) {
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line, "%s: the password was not copied to the clipboard: %s",
                  ProgramCommand, CopyFailureReason(failure));
    effects.print_problem(line);
}

static int PrintPasswordLine(const RunEffects &effects) {
    if ((RunSettings.RunFlags & FlagClipboard) != 0) {
        ReportCopyFailure(effects, effects.put_clipboard(PasswordBuffer));
        char stars[PasswordBufferSize] = {};
        std::memset(stars, '*', std::strlen(PasswordBuffer));
        return effects.print("You Passwd\t%s\n", stars);
    }
    return effects.print("You Passwd\t%s\n", PasswordBuffer);
}

int RunProgram(int argc, char **argv, const RunEffects &effects) {
    ClearRecords();
    Settings &settings = RunSettings;
    const ConfigText text = effects.load_settings(argc > 0 && argv[0] != nullptr ? argv[0] : "");
    // The error that decides the exit status: the last one any step met.
    int error = ReadSettings(settings, text, argc, argv);
    std::free(text.buffer);
    BuildCharTable(CharTable, settings.UseStringBuffer, (settings.RunFlags & FlagLayout) != 0);

    error = LastError(error, effects.print("%s  Ver.%.2f\t%s\n", ProgramTitle,
                                           static_cast<double>(ProgramVersion), ""));
    error = LastError(
        error,
        effects.print("Reproducible passwords: the same seed always gives the same password.\n"));

    if ((settings.RunFlags & (FlagShow | FlagBadOption)) != 0) {
        error = LastError(error, PrintUsage(settings, CharTable, effects.print));
        return FinishRun(effects, error);
    }

    if (settings.SeedOption == 0) {
        const ClockReading now = effects.read_clock();
        settings.SeedOption = static_cast<std::int32_t>(
            ClockSeed(now.seconds, now.milliseconds, (settings.RunFlags & FlagEasy) != 0));
    }
    RandomSeed = static_cast<std::uint32_t>(settings.SeedOption);
    AvailableClasses = GeneratePassword(RandomSeed, settings.PasswordLength,
                                        settings.PassPhraseBuffer, CharTable, PasswordBuffer);

    if ((settings.RunFlags & FlagVerbose) != 0) {
        error = LastError(error, effects.print("\n(%d) ", settings.SeedOption));
    }
    error = LastError(error, PrintPasswordLine(effects));
    return FinishRun(effects, error);
}

} // namespace quorvel
