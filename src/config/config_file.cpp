// config_file.cpp --- standing settings from the file beside the program
//
// The parser keeps the rules users' existing files rely on, odd ones included: keys match as
// case-sensitive prefixes, a value is taken from the first '=' after the key even on a later
// line, the section never ends, and every UseClipboard line flips clipboard mode again.
#include "config/config_file.h"

#include "common/number.h"
#include "common/settings.h"
#include "common/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

const char ConfigSectionName[] = "QuorvelLandrix";

// Room the path may need beyond the program path: ".ini" and the NUL, and one to spare.
constexpr std::size_t ConfigPathExtra = 6;

static bool IsLetter(char c, char lower) {
    return c == lower || c == lower - ('a' - 'A');
}

void MakeConfigPath(char *path, const char *program_path) {
    std::strcpy(path, program_path);
    char *extension = FindAfterLast(path, '.');
    if (extension != nullptr && IsLetter(extension[0], 'e') && IsLetter(extension[1], 'x') &&
        IsLetter(extension[2], 'e')) {
        std::memcpy(extension, "ini", 3);
    } else {
        std::strcat(path, ".ini");
    }
}

static bool StartsWith(const char *text, const char *key) {
    return std::strncmp(text, key, std::strlen(key)) == 0;
}

// Searches only ever move forward through the text, so a found '=' (or the knowledge that none
// is left) serves every later key line before it. Without this, a large file of keys with no
// '=' on their lines would take quadratic time.
struct ValueSearch {
    const char *value; // just after the last '=' found
    bool none_left;
    const char *number_text; // the last value converted, and what it gave
    std::int32_t number;
};

static const char *FindValue(ValueSearch &search, const char *from) {
    if (search.none_left) {
        return nullptr;
    }
    if (search.value == nullptr || search.value - 1 < from) {
        search.value = FindAfter(from, '=');
        search.none_left = search.value == nullptr;
    }
    return search.value;
}

static std::int32_t ConvertValue(ValueSearch &search, const char *value) {
    if (search.number_text != value) {
        search.number_text = value;
        search.number = ConvertNumber(value);
    }
    return search.number;
}

static void ApplyKeyLine(ValueSearch &search, const char *line) {
    Settings &settings = RunSettings;
    const bool length_key = StartsWith(line, "PassLength");
    const bool phrase_key = StartsWith(line, "PassPhrase");
    const bool use_key = StartsWith(line, "UseString");
    const char *value = length_key || phrase_key || use_key ? FindValue(search, line + 1) : nullptr;
    if (value != nullptr && length_key) {
        settings.RequestedLength = ConvertValue(search, value);
    } else if (value != nullptr && phrase_key) {
        CopyPrintable(settings.PassPhraseBuffer, value, PassPhraseSize);
    } else if (value != nullptr && use_key) {
        CopyPrintable(settings.UseStringBuffer, value, UseStringSize);
    } else if (StartsWith(line, "UseClipboard")) {
        settings.RunFlags ^= FlagClipboard;
    }
}

static bool IsSectionHeader(const char *line) {
    return line[0] == '[' &&
           std::strncmp(line + 1, ConfigSectionName, sizeof ConfigSectionName - 1) == 0;
}

void ParseConfigText(const char *buffer, std::int32_t size) {
    ValueSearch search{};
    bool in_section = false;
    std::int32_t p = 0;
    while (p < size) {
        const auto c = static_cast<unsigned char>(buffer[p]);
        if (c == 0x00 || c == 0xFF) {
            return;
        }
        // Blanks, line ends, other control bytes and every byte of 0x80 and above.
        if (static_cast<signed char>(c) <= 0x20) {
            ++p;
            continue;
        }
        const char *line = buffer + p;
        if (IsSectionHeader(line) || (c != '#' && in_section)) {
            ApplyKeyLine(search, line);
            in_section = true; // the header line opens the section
        }
        const char *next = FindAfter(line + 1, '\n');
        if (next == nullptr) {
            return;
        }
        p = static_cast<std::int32_t>(next - buffer);
    }
}

// Reads the whole file into a zero-filled buffer with room for at least 224 zero bytes after
// the data, and parses it when the read gave exactly the size the look-up reported.
static void ReadAndParse(const char *path) {
    struct stat info;
    if (stat(path, &info) != 0) {
        return;
    }
    // A size whose rounded-up buffer would not fit the 32-bit size is not a settings file.
    constexpr std::int64_t MaxSize = INT32_MAX - 255;
    const std::int64_t size = static_cast<std::int64_t>(info.st_size);
    if (size < 0 || size > MaxSize) {
        return;
    }
    const std::int32_t buffer_size = static_cast<std::int32_t>((size + 255) & ~std::int64_t{31});
    char *buffer = static_cast<char *>(std::calloc(static_cast<std::size_t>(buffer_size), 1));
    if (buffer == nullptr) {
        return;
    }
    // Opened for update like the program always has, so a write-protected file is not read.
    if (std::FILE *file = std::fopen(path, "rb+")) {
        // At most the looked-up size is read, whatever the file does meanwhile, so the zero
        // bytes after the data stay.
        const std::size_t wanted = static_cast<std::size_t>(size);
        if (std::fread(buffer, 1, wanted, file) == wanted) {
            ParseConfigText(buffer, buffer_size);
        }
        std::fclose(file);
    }
    std::free(buffer);
}

void ReadConfigFile() {
    const char *program_path = RunSettings.ProgramPath;
    char *path = static_cast<char *>(std::malloc(std::strlen(program_path) + ConfigPathExtra));
    if (path == nullptr) {
        return;
    }
    MakeConfigPath(path, program_path);
    ReadAndParse(path);
    std::free(path);
}
