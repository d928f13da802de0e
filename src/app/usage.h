// SPDX-License-Identifier: MIT
// usage.h --- the usage line, the option list and the settings listing
#pragma once

#include "common/settings.h"
#include "generator/char_table.h"

namespace quorvel {

// Prints, through print, the usage line; with FlagVerbose the option list; with FlagShow the
// password length, the pass phrase and the allowed characters of the table laid out by code.
// print returns what each line met (app/run_error.h); returns the last error of them all.
int PrintUsage(const Settings &settings, const CharTableEntries &table,
               int (*print)(const char *format, ...));

} // namespace quorvel
