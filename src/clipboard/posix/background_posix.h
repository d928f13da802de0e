// SPDX-License-Identifier: MIT
// background_posix.h --- a process of ours that outlives the run
#pragma once

namespace quorvel {

// Makes a freshly forked child into a process that may outlive the run without exposing it:
// its own session (no terminal and no Ctrl-C of the caller's reach it), "/" as its working
// directory, standard input, output and error on /dev/null (so `out=$(quorvel -c)` does not
// wait for it), no other descriptor but keep (-1 for none), however high, not dumpable, no
// signal blocked, SIGINT, SIGTERM, SIGHUP and SIGCHLD at their default actions and SIGPIPE
// ignored (a reader that has gone fails the write instead). The argument strings but the
// program's name, and the environment strings, are overwritten, so that /proc/PID/cmdline and
// /proc/PID/environ show no seed, pass phrase or password; the environment itself is moved
// first, so getenv and the tools started later still see it. Returns false when the session
// cannot be made or the descriptors set up; the child should then _exit.
bool BecomeBackgroundProcess(int keep);

} // namespace quorvel
