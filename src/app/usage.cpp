// SPDX-License-Identifier: MIT
// usage.cpp --- the usage line, the option list and the settings listing
#include "app/usage.h"

#include "app/messages.h"

namespace quorvel {

using PrintFunction = void (*)(const char *format, ...);

// Prints table entries first..first+31 as one line; a 0 entry (only 127 holds one) ends it.
static void PrintTableRow(const CharTableEntries &table, int first, PrintFunction print) {
    char row[33] = {};
    for (int i = 0; i < 32 && table[first + i] != 0; ++i) {
        row[i] = static_cast<char>(table[first + i]);
    }
    print("%s\n", row);
}

void PrintUsage(const Settings &settings, const CharTableEntries &table, PrintFunction print) {
    const Messages &messages =
        (settings.RunFlags & FlagJapanese) != 0 ? JapaneseMessages : EnglishMessages;

    print("Usage: %s -[elmpsuv]\n", settings.ProgramName);
    if ((settings.RunFlags & FlagVerbose) != 0) {
        for (const char *line : messages.options) {
            print("%s\n", line);
        }
    }
    if ((settings.RunFlags & FlagShow) != 0) {
        print(messages.length_format, settings.PasswordLength);
        print(messages.phrase_format, settings.PassPhraseBuffer);
        print("%s", messages.table_heading);
        for (int first = 32; first < 128; first += 32) {
            PrintTableRow(table, first, print);
        }
    }
}

} // namespace quorvel
