// SPDX-License-Identifier: MIT
// config_file.cpp --- standing settings from the file beside the program
//
// The parser keeps the rules users' existing files rely on, odd ones included: keys match as
// case-sensitive prefixes, a value is taken from the first '=' after the key even on a later
// line, the section never ends, and every UseClipboard line flips clipboard mode again.
#include "config/config_file.h"

#include "common/number.h"
#include "common/text.h"

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace quorvel {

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
    int range_error; // ERANGE once any value was out of range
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
        search.number = ConvertNumber(value, search.range_error);
    }
    return search.number;
}

static void ApplyKeyLine(Settings &settings, ValueSearch &search, const char *line) {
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

int ParseConfigText(Settings &settings, const char *buffer, std::int32_t size) {
    ValueSearch search{};
    bool in_section = false;
    std::int32_t p = 0;
    while (p < size) {
        const auto c = static_cast<unsigned char>(buffer[p]);
        if (c == 0x00 || c == 0xFF) {
            break;
        }
        // Blanks, line ends, other control bytes and every byte of 0x80 and above.
        if (static_cast<signed char>(c) <= 0x20) {
            ++p;
            continue;
        }
        const char *line = buffer + p;
        if (IsSectionHeader(line) || (c != '#' && in_section)) {
            ApplyKeyLine(settings, search, line);
            in_section = true; // the header line opens the section
        }
        const char *next = FindAfter(line + 1, '\n');
        if (next == nullptr) {
            break;
        }
        p = static_cast<std::int32_t>(next - buffer);
    }
    return search.range_error;
}

std::int32_t ConfigBufferSize(std::int64_t data_size) {
    // A size whose rounded-up buffer would not fit the 32-bit size is not a settings file.
    constexpr std::int64_t MaxSize = INT32_MAX - 255;
    if (data_size < 0 || data_size > MaxSize) {
        return 0;
    }
    return static_cast<std::int32_t>((data_size + 255) & ~std::int64_t{31});
}

// Reads the file's size bytes into buffer. Returns the error number of the call that failed,
// else 0; a read that stops short without an error (the file got shorter) gives 0 as well and
// leaves complete false.
static int ReadExactly(const char *path, char *buffer, std::size_t size, FileReader read,
                       bool &complete) {
    // Opened for update like the program always has, so a write-protected file is not read.
    std::FILE *file = std::fopen(path, "rb+");
    if (file == nullptr) {
        return errno;
    }
    // At most the looked-up size is read, whatever the file does meanwhile, so the zero bytes
    // after the data stay. A read sets errno only when it fails, so it starts clear.
    errno = 0;
    complete = read(buffer, size, file) == size;
    int error = complete ? 0 : errno;
    if (std::fclose(file) != 0) {
        error = errno;
    }
    return error;
}

// Reads the whole file into a zero-filled buffer with room for at least 224 zero bytes after
// the data; keeps it when the read gave exactly the size the look-up reported. Returns the
// error number of the call that failed, else 0.
static int ReadWholeFile(const char *path, FileReader read, ConfigText &text) {
    struct stat info;
    if (stat(path, &info) != 0) {
        return errno;
    }
    const std::int64_t size = static_cast<std::int64_t>(info.st_size);
    const std::int32_t buffer_size = ConfigBufferSize(size);
    if (buffer_size == 0) {
        return 0;
    }
    char *buffer = static_cast<char *>(std::calloc(static_cast<std::size_t>(buffer_size), 1));
    if (buffer == nullptr) {
        return errno;
    }
    bool complete = false;
    const int error = ReadExactly(path, buffer, static_cast<std::size_t>(size), read, complete);
    if (complete) {
        text.buffer = buffer;
        text.size = buffer_size;
    } else {
        std::free(buffer);
    }
    return error;
}

static std::size_t ReadWithFread(void *buffer, std::size_t size, std::FILE *file) {
    return std::fread(buffer, 1, size, file);
}

ConfigText LoadConfigFile(const char *program_path) {
    return LoadConfigFileWith(program_path, ReadWithFread);
}

ConfigText LoadConfigFileWith(const char *program_path, FileReader read) {
    ConfigText text{nullptr, 0, 0};
    char *path = static_cast<char *>(std::malloc(std::strlen(program_path) + ConfigPathExtra));
    if (path == nullptr) {
        text.error = errno;
        return text;
    }
    MakeConfigPath(path, program_path);
    text.error = ReadWholeFile(path, read, text);
    std::free(path);
    return text;
}

} // namespace quorvel
