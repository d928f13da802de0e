// SPDX-License-Identifier: MIT
// read_settings.cpp --- the settings of a run: defaults, then the settings file, then the command
// line
#include "app/read_settings.h"

#include "app/run_error.h"
#include "common/number.h"
#include "common/text.h"
#include "generator/char_table.h"
#include "generator/password.h"

#include <cctype>
#include <cstring>

namespace quorvel {

static const char *NameFromPath(const char *path) {
    if (const char *name = FindAfterLast(path, '\\')) {
        return name;
    }
    if (const char *name = FindAfterLast(path, '/')) {
        return name;
    }
    return path;
}

void SetDefaultSettings(Settings &settings, const char *program_path) {
    // A process may be started with an empty argument vector; treat that as an empty path.
    settings.ProgramPath = program_path != nullptr ? program_path : "";
    settings.ProgramName = NameFromPath(settings.ProgramPath);
    settings.RunFlags = 0;
    std::memset(settings.PassPhraseBuffer, 0, sizeof settings.PassPhraseBuffer);
    CopyPrintable(settings.UseStringBuffer, DefaultUseString, UseStringSize);
    settings.RequestedLength = 8;
    settings.PasswordLength = 8;
    settings.SeedOption = 0;
}

// Options that take a value read the next argument, whatever it looks like. Given as the last
// argument such an option has no value and is ignored.
static int ApplyOption(Settings &settings, int argc, char **argv, int i, int &range_error) {
    const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
    switch (std::toupper(static_cast<unsigned char>(argv[i][1]))) {
    case 'C':
        settings.RunFlags ^= FlagClipboard;
        break;
    case 'E':
        settings.RunFlags ^= FlagEasy;
        break;
    case 'J':
        settings.RunFlags ^= FlagJapanese;
        break;
    case 'L':
        settings.RunFlags ^= FlagLayout;
        break;
    case 'M':
        settings.RunFlags ^= FlagShow;
        break;
    case 'V':
        settings.RunFlags ^= FlagVerbose;
        break;
    case 'O':
        break;
    case 'P':
        if (value != nullptr) {
            CopyPrintable(settings.PassPhraseBuffer, value, PassPhraseSize);
        }
        return i + 2;
    case 'S':
        if (value != nullptr) {
            settings.RequestedLength = ConvertNumber(value, range_error);
        }
        return i + 2;
    case 'U':
        if (value != nullptr) {
            CopyPrintable(settings.UseStringBuffer, value, UseStringSize);
        }
        return i + 2;
    default:
        settings.RunFlags |= FlagBadOption;
        break;
    }
    return i + 1;
}

int ReadCommandLine(Settings &settings, int argc, char **argv) {
    int range_error = 0;
    for (int i = 1; i < argc;) {
        if (argv[i][0] == '-') {
            i = ApplyOption(settings, argc, argv, i, range_error);
        } else {
            settings.SeedOption = ConvertNumber(argv[i], range_error);
            ++i;
        }
    }
    return range_error;
}

int ReadSettings(Settings &settings, const ConfigText &text, int argc, char **argv) {
    int error = text.error;
    SetDefaultSettings(settings, argc > 0 ? argv[0] : nullptr);
    if (text.buffer != nullptr) {
        error = LastError(error, ParseConfigText(settings, text.buffer, text.size));
    }
    error = LastError(error, ReadCommandLine(settings, argc, argv));
    settings.PasswordLength = ClampPasswordLength(settings.RequestedLength);
    return error;
}

} // namespace quorvel
