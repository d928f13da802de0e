// SPDX-License-Identifier: MIT
// background_posix.h --- a process of ours that outlives the run
#pragma once

namespace quorvel {

// Makes a freshly forked child into a process that may outlive the run without exposing it:
// its own session (no terminal and no Ctrl-C of the caller's reach it), "/" as its working
// directory, standard input, output and error on /dev/null (so `out=$(quorvel -c)` does not
// wait for it), no other descriptor but keep (-1 for none), not dumpable, the caller's
// blocked signals and handlers reset, and the program's argument and environment strings
// overwritten, so that /proc/PID/cmdline and /proc/PID/environ show no seed, pass phrase or
// password. Returns false when the session cannot be made; the child should then _exit.
bool BecomeBackgroundProcess(int keep);

} // namespace quorvel
