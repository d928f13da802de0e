// run.cpp --- the run sequence: settings, command line, seed, password, exit status
#include "app/run.h"

#include "app/output.h"
#include "app/usage.h"
#include "clipboard/clipboard.h"
#include "common/number.h"
#include "common/settings.h"
#include "common/text.h"
#include "config/config_file.h"
#include "generator/char_table.h"
#include "generator/password.h"

#include <cctype>
#include <cerrno>
#include <cstring>

constexpr float ProgramVersion = 3.01f;

// Options that take a value read the next argument, whatever it looks like. Given as the last
// argument such an option has no value and is ignored.
static int ApplyOption(int argc, char **argv, int i) {
    Settings &settings = RunSettings;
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
            settings.RequestedLength = ConvertNumber(value);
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

void ReadCommandLine(int argc, char **argv) {
    for (int i = 1; i < argc;) {
        if (argv[i][0] == '-') {
            i = ApplyOption(argc, argv, i);
        } else {
            RunSettings.SeedOption = ConvertNumber(argv[i]);
            ++i;
        }
    }
}

void ClampLength() {
    const auto requested = static_cast<std::uint32_t>(RunSettings.RequestedLength);
    RunSettings.PasswordLength =
        requested > 5 ? static_cast<std::int32_t>(requested < 32 ? requested : 32) : 6;
}

std::int32_t ClockSeed(ClockReading reading, bool easy) {
    std::uint32_t seed = static_cast<std::uint32_t>(reading.milliseconds);
    if (!easy) {
        seed += (static_cast<std::uint32_t>(reading.seconds) << 15) & 0x7FFF8000u;
    }
    return static_cast<std::int32_t>(seed);
}

int FinishRun() {
    // A password that could not be written must not look like a success.
    FlushOutput();
    if (errno != 0) {
        Print("errno=%d\n", errno);
        return 1;
    }
    return 0;
}

static void PrintPasswordLine() {
    const Settings &settings = RunSettings;
    if ((settings.RunFlags & FlagClipboard) != 0) {
        PutClipboardText(PasswordBuffer);
        char stars[PasswordBufferSize] = {};
        std::memset(stars, '*', std::strlen(PasswordBuffer));
        Print("You Passwd\t%s\n", stars);
    } else {
        Print("You Passwd\t%s\n", PasswordBuffer);
    }
}

int RunProgram(int argc, char **argv) {
    Settings &settings = RunSettings;
    SetDefaultSettings(argc > 0 ? argv[0] : nullptr);
    ReadConfigFile();
    ReadCommandLine(argc, argv);
    ClampLength();
    BuildCharTable(settings.UseStringBuffer, (settings.RunFlags & FlagLayout) != 0);

    Print("%s  Ver.%.2f\t%s\n", "QuorvelLandrix", static_cast<double>(ProgramVersion), "");
    Print("Reproducible passwords: the same seed always gives the same password.\n");

    if ((settings.RunFlags & (FlagShow | FlagBadOption)) != 0) {
        PrintUsage();
        return FinishRun();
    }

    if (settings.SeedOption == 0) {
        settings.SeedOption = ClockSeed(ReadClock(), (settings.RunFlags & FlagEasy) != 0);
    }
    RandomSeed = static_cast<std::uint32_t>(settings.SeedOption);
    GeneratePassword();

    if ((settings.RunFlags & FlagVerbose) != 0) {
        Print("\n(%d) ", settings.SeedOption);
    }
    PrintPasswordLine();
    return FinishRun();
}
