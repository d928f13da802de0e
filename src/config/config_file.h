// config_file.h --- standing settings from the file beside the program
#pragma once

#include <cstdint>

// Section header name; only the [QuorvelLandrix] section is read.
extern const char ConfigSectionName[];

// Writes the settings-file name for program_path into path, which must hold
// strlen(program_path) + 6 bytes: a last ".exe" (any case) becomes ".ini", otherwise ".ini" is
// appended (tool -> tool.ini, tool.com -> tool.com.ini).
void MakeConfigPath(char *path, const char *program_path);

// Reads the settings file named after RunSettings.ProgramPath, if there is one, and applies it.
// Nothing is reported; errno keeps what a failing look-up, allocation or open left.
void ReadConfigFile();

// Applies the [QuorvelLandrix] section of text to RunSettings. buffer holds size bytes, of which
// at least the last is zero; the text ends at its first zero byte.
void ParseConfigText(const char *buffer, std::int32_t size);
