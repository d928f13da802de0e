// SPDX-License-Identifier: MIT
// termination_signals_posix.h --- SIGINT, SIGTERM and SIGHUP held back while a copy is under way
#pragma once

#include <csignal>

namespace quorvel {

// While one of these lives, the termination signals (SIGINT, SIGTERM, SIGHUP) are blocked and
// taken only by TakeSignal and the waits below, so that the copy can end what it started
// before the signal ends the process: no handler runs, and nothing is shared with a signal
// handler. A signal the caller ignores is not held back (it stays ignored). SIGCHLD is blocked
// too, at its default action, so that a wait wakes as soon as a child ends; both come back as
// they were when the guard goes.
struct TerminationSignalGuard {
    TerminationSignalGuard();
    ~TerminationSignalGuard();
    TerminationSignalGuard(const TerminationSignalGuard &) = delete;
    TerminationSignalGuard &operator=(const TerminationSignalGuard &) = delete;

    sigset_t termination; // the termination signals held back
    sigset_t woken_by;    // those and SIGCHLD
    sigset_t old_mask;
    struct sigaction old_child_action;
    bool child_was_pending;
    int descriptor; // readable while a termination signal is pending (signalfd); -1 where none
};

// Takes a pending termination signal without waiting; returns it, or 0.
int TakeSignal(const TerminationSignalGuard &guard);

// Sleeps at most the given milliseconds (0: only looks), until a termination signal or
// SIGCHLD comes. Returns the termination signal taken, or 0 (time up, or a child changed).
int WaitForSignal(const TerminationSignalGuard &guard, long milliseconds);

enum class InputWait { Readable, Signalled, TimeUp, Failed };

// Sleeps until fd is readable (or closed by its writer), a termination signal comes (taken and
// set in signal_number) or the milliseconds pass (-1: no limit).
InputWait WaitForInput(const TerminationSignalGuard &guard, int fd, long milliseconds,
                       int *signal_number);

// Ends the process by the signal as it would have ended without the copy: called once the
// guard is gone, so that the caller's own action for it applies.
void RaiseAgain(int signal_number);

} // namespace quorvel
