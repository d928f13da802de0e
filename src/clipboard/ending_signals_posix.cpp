// SPDX-License-Identifier: MIT
// ending_signals_posix.cpp --- SIGINT, SIGTERM and SIGHUP held back while a copy is under way
#include "clipboard/ending_signals_posix.h"

#include <cerrno>
#include <ctime>

#include <pthread.h>

namespace quorvel {

static const int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

static bool IsIgnored(int signal_number) {
    struct sigaction current = {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

static bool IsPending(int signal_number) {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, signal_number) == 1;
}

EndingSignalGuard::EndingSignalGuard() {
    sigemptyset(&ending);
    for (const int signal_number : EndingSignals) {
        if (!IsIgnored(signal_number)) {
            sigaddset(&ending, signal_number);
        }
    }
    woken_by = ending;
    sigaddset(&woken_by, SIGCHLD);
    // Set to be ignored, SIGCHLD would reap the tools before their exit status could be read.
    struct sigaction child = {};
    child.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &child, &old_child_action);
    pthread_sigmask(SIG_BLOCK, &woken_by, &old_mask);
    child_was_pending = IsPending(SIGCHLD);
}

EndingSignalGuard::~EndingSignalGuard() {
    // A SIGCHLD of our tools is not the caller's to see.
    if (!child_was_pending && IsPending(SIGCHLD)) {
        sigset_t child;
        sigemptyset(&child);
        sigaddset(&child, SIGCHLD);
        int taken = 0;
        sigwait(&child, &taken);
    }
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    sigaction(SIGCHLD, &old_child_action, nullptr);
}

int WaitForSignal(const EndingSignalGuard &guard, long milliseconds) {
    if (milliseconds < 0) {
        milliseconds = 0;
    }
    const timespec timeout = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    const int taken = sigtimedwait(&guard.woken_by, nullptr, &timeout);
    if (taken > 0 && sigismember(&guard.ending, taken) == 1) {
        return taken;
    }
    return 0;
}

void RaiseAgain(int signal_number) {
    if (signal_number > 0) {
        raise(signal_number);
    }
}

} // namespace quorvel
