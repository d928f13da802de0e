// SPDX-License-Identifier: MIT
// config_file.h --- standing settings from the file beside the program
#pragma once

#include "common/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace quorvel {

// Section header name; only the [QuorvelLandrix] section is read.
extern const char ConfigSectionName[];

// Writes the settings-file name for program_path into path, which must hold
// strlen(program_path) + 6 bytes: a last ".exe" (any case) becomes ".ini", otherwise ".ini" is
// appended (tool -> tool.ini, tool.com -> tool.com.ini).
void MakeConfigPath(char *path, const char *program_path);

// The size of the zero-filled block a settings text of data_size bytes is parsed in: room for
// at least 224 zero bytes after the data, rounded down to a multiple of 32. 0 for a size that
// is no settings file (negative, or too large for a 32-bit size).
std::int32_t ConfigBufferSize(std::int64_t data_size);

// A settings file as loaded: buffer (from malloc, or null when there was no file to read) holds
// size bytes, the text followed by zero bytes; error is the error number of the C library call
// that failed (ENOENT when there is no file, EACCES, EISDIR, ENOMEM...), else 0.
struct ConfigText {
    char *buffer;
    std::int32_t size;
    int error;
};

// Loads the settings file named after program_path, if there is one. Nothing is reported but
// error. A file too large to be a settings file, or one that got shorter while it was read, is
// no file, with error 0. The caller frees the buffer with std::free.
ConfigText LoadConfigFile(const char *program_path);

// Reads up to size bytes of an open file into buffer and returns how many it read, as
// std::fread does: fewer when the file ends first, or when a read fails and sets errno.
using FileReader = std::size_t (*)(void *buffer, std::size_t size, std::FILE *file);

// LoadConfigFile with the file's bytes taken through read, so that files which end early or
// fail part-way (one under /sys, one truncated meanwhile) can be met on purpose.
ConfigText LoadConfigFileWith(const char *program_path, FileReader read);

// Applies the [QuorvelLandrix] section of text to settings. buffer holds size bytes, of which
// at least the last is zero; the text ends at its first zero byte. Returns ERANGE when a number
// was out of the 32-bit range, else 0.
int ParseConfigText(Settings &settings, const char *buffer, std::int32_t size);

} // namespace quorvel
