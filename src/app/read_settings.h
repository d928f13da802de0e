// SPDX-License-Identifier: MIT
// read_settings.h --- the settings of a run: defaults, then the settings file, then the command
// line
#pragma once

#include "common/settings.h"
#include "config/config_file.h"

namespace quorvel {

// Puts settings back to the built-in defaults for the given program path (null: empty).
void SetDefaultSettings(Settings &settings, const char *program_path);

// Applies the arguments after the program path to settings, left to right. Returns ERANGE when
// a number was out of the 32-bit range, else 0.
int ReadCommandLine(Settings &settings, int argc, char **argv);

// The whole reading: the defaults for argv[0], the settings text (none when text.buffer is
// null), the arguments, and the clamped length. Returns the last error met: ERANGE from a
// number in the text or on the command line, else text.error from loading (ENOENT, EACCES...),
// else 0.
int ReadSettings(Settings &settings, const ConfigText &text, int argc, char **argv);

} // namespace quorvel
