// usage.cpp --- the usage line, the option list and the settings listing
#include "app/usage.h"

#include "app/messages.h"
#include "app/output.h"
#include "common/settings.h"
#include "generator/char_table.h"

// Prints table entries first..first+31 as one line; a 0 entry (only 127 holds one) ends it.
static void PrintTableRow(int first) {
    char row[33] = {};
    for (int i = 0; i < 32 && CharTable[first + i] != 0; ++i) {
        row[i] = static_cast<char>(CharTable[first + i]);
    }
    Print("%s\n", row);
}

void PrintUsage() {
    const Settings &settings = RunSettings;
    const Messages &messages =
        (settings.RunFlags & FlagJapanese) != 0 ? JapaneseMessages : EnglishMessages;

    Print("Usage: %s -[elmpsuv]\n", settings.ProgramName);
    if ((settings.RunFlags & FlagVerbose) != 0) {
        for (const char *line : messages.options) {
            Print("%s\n", line);
        }
    }
    if ((settings.RunFlags & FlagShow) != 0) {
        Print(messages.length_format, settings.PasswordLength);
        Print(messages.phrase_format, settings.PassPhraseBuffer);
        Print("%s", messages.table_heading);
        for (int first = 32; first < 128; first += 32) {
            PrintTableRow(first);
        }
    }
}
