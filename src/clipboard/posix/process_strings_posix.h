// SPDX-License-Identifier: MIT
// process_strings_posix.h --- wiping the arguments and environment that /proc shows
#pragma once

namespace quorvel {

// Overwrites the argument strings but the program's name, and the environment strings, so
// that /proc/PID/cmdline and /proc/PID/environ show no seed, pass phrase or password (Linux;
// elsewhere nothing). The environment itself is moved first, so getenv and the tools started
// later still see it.
void WipeProcessStrings();

} // namespace quorvel
