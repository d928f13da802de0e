// settings.cpp --- the built-in defaults of the settings record
#include "common/settings.h"

#include "common/text.h"
#include "generator/char_table.h"

#include <cstring>

Settings RunSettings;

static const char *NameFromPath(const char *path) {
    if (const char *name = FindAfterLast(path, '\\')) {
        return name;
    }
    if (const char *name = FindAfterLast(path, '/')) {
        return name;
    }
    return path;
}

void SetDefaultSettings(const char *program_path) {
    // A process may be started with an empty argument vector; treat that as an empty path.
    RunSettings.ProgramPath = program_path != nullptr ? program_path : "";
    RunSettings.ProgramName = NameFromPath(RunSettings.ProgramPath);
    RunSettings.RunFlags = 0;
    std::memset(RunSettings.PassPhraseBuffer, 0, sizeof RunSettings.PassPhraseBuffer);
    CopyPrintable(RunSettings.UseStringBuffer, DefaultUseString, UseStringSize);
    RunSettings.RequestedLength = 8;
    RunSettings.PasswordLength = 8;
    RunSettings.SeedOption = 0;
}
