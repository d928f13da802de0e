// SPDX-License-Identifier: MIT
// ending_signals_posix.h --- SIGINT, SIGTERM and SIGHUP held back while a copy is under way
#pragma once

#include <csignal>

namespace quorvel {

// While one of these lives, the ending signals (SIGINT, SIGTERM, SIGHUP) are blocked and
// taken only by WaitForSignal, so that the copy can stop its tool and remove what the tool
// left before the signal ends the process: no handler runs, and nothing is shared with a
// signal handler or carried silently into a forked child. A signal the caller ignores is not
// held back (it stays ignored). SIGCHLD is blocked too, at its default action, so that a wait
// wakes as soon as a tool ends; both come back as they were when the guard goes.
struct EndingSignalGuard {
    EndingSignalGuard();
    ~EndingSignalGuard();
    EndingSignalGuard(const EndingSignalGuard &) = delete;
    EndingSignalGuard &operator=(const EndingSignalGuard &) = delete;

    sigset_t ending;   // the ending signals held back
    sigset_t woken_by; // those and SIGCHLD
    sigset_t old_mask;
    struct sigaction old_child_action;
    bool child_was_pending;
};

// Sleeps at most the given milliseconds (0: only looks), until an ending signal or SIGCHLD
// comes. Returns the ending signal taken, or 0 (time up, or a child changed state).
int WaitForSignal(const EndingSignalGuard &guard, long milliseconds);

// Ends the process by the signal as it would have ended without the copy: called once the
// guard is gone, so that the caller's own action for it applies.
void RaiseAgain(int signal_number);

} // namespace quorvel
