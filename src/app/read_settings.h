// SPDX-License-Identifier: MIT
// read_settings.h --- the settings of a run: defaults, then the settings file, then the command
// line
#pragma once

#include "common/settings.h"
#include "config/config_file.h"

namespace quorvel {

// Puts settings back to the built-in defaults for the given program path (null: empty).
void SetDefaultSettings(Settings &settings, const char *program_path);

// Applies the arguments after the program path to settings, left to right. A number out of the
// 32-bit range sets errno to ERANGE.
void ReadCommandLine(Settings &settings, int argc, char **argv);

// The whole reading: the defaults for argv[0], the settings text (none when text.buffer is
// null), the arguments, and the clamped length. Returns the error number the C library would
// have left at the end, the last failure winning: text.error from loading (ENOENT, EACCES),
// then ERANGE from a number in the text or on the command line. Leaves errno as it was.
int ReadSettings(Settings &settings, const ConfigText &text, int argc, char **argv);

} // namespace quorvel
