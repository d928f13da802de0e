// SPDX-License-Identifier: MIT
// usage.cpp --- the usage line, the option list and the settings listing
#include "app/usage.h"

#include "app/messages.h"
#include "app/run_error.h"

namespace quorvel {

using PrintFunction = int (*)(const char *format, ...);

// Prints table entries first..first+31 as one line; a 0 entry (only 127 holds one) ends it.
static int PrintTableRow(const CharTableEntries &table, int first, PrintFunction print) {
    char row[33] = {};
    for (int i = 0; i < 32 && table[first + i] != 0; ++i) {
        row[i] = static_cast<char>(table[first + i]);
    }
    return print("%s\n", row);
}

int PrintUsage(const Settings &settings, const CharTableEntries &table, PrintFunction print) {
    const Messages &messages =
        (settings.RunFlags & FlagJapanese) != 0 ? JapaneseMessages : EnglishMessages;

    int error = print("Usage: %s -[elmpsuv]\n", settings.ProgramName);
    if ((settings.RunFlags & FlagVerbose) != 0) {
        for (const char *line : messages.options) {
            error = LastError(error, print("%s\n", line));
        }
    }
    if ((settings.RunFlags & FlagShow) != 0) {
        error = LastError(error, print(messages.length_format, settings.PasswordLength));
        error = LastError(error, print(messages.phrase_format, settings.PassPhraseBuffer));
        error = LastError(error, print("%s", messages.table_heading));
        for (int first = 32; first < 128; first += 32) {
            error = LastError(error, PrintTableRow(table, first, print));
        }
    }
    return error;
}

} // namespace quorvel
