// SPDX-License-Identifier: MIT
// termination_signals_posix.cpp --- SIGINT, SIGTERM and SIGHUP held back while a copy is under way
#include "clipboard/posix/termination_signals_posix.h"

#include "clipboard/posix/deadline_posix.h"
#include "clipboard/timeouts.h"

#include <cerrno>
#include <ctime>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/signalfd.h>
#endif

namespace quorvel {

// Blocks the termination signals and takes them synchronously from the pending set, so that a copy
// meets them at points of its own choosing. The guard's constructor builds the masks that the take
// and wait functions read, and its destructor restores the caller's state. A signal once taken is
// no longer pending, so whoever takes it must pass it on to RaiseAgain or it is lost.
static const int TerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};

static bool IsIgnored(int signal_number) {
    struct sigaction current = {};
    return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

static bool IsPending(int signal_number) {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, signal_number) == 1;
}

TerminationSignalGuard::TerminationSignalGuard() {
    sigemptyset(&termination);
    for (const int signal_number : TerminationSignals) {
        // Under nohup SIGHUP is ignored; if it were blocked, Linux would keep it pending and
        // TakeSignal would report it.
        if (!IsIgnored(signal_number)) {
            sigaddset(&termination, signal_number);
        }
    }
    woken_by = termination;
    sigaddset(&woken_by, SIGCHLD);
    // Set to be ignored, SIGCHLD would reap the tools before their exit status could be read.
    struct sigaction child = {};
    child.sa_handler = SIG_DFL;
    sigaction(SIGCHLD, &child, &old_child_action);
    pthread_sigmask(SIG_BLOCK, &woken_by, &old_mask);
    // A SIGCHLD pending already is the caller's, and the destructor leaves it in place.
    child_was_pending = IsPending(SIGCHLD);
#if defined(__linux__)
    // Needs the signals blocked first, or they would be delivered the usual way. If it fails, the
    // -1 makes WaitForInput look periodically instead.
    descriptor = signalfd(-1, &termination, SFD_CLOEXEC | SFD_NONBLOCK);
#else
    descriptor = -1;
#endif
}

TerminationSignalGuard::~TerminationSignalGuard() {
    if (descriptor >= 0) {
        close(descriptor);
    }
    // A SIGCHLD of our children is not the caller's to see.
    if (!child_was_pending && IsPending(SIGCHLD)) {
        sigset_t child;
        sigemptyset(&child);
        sigaddset(&child, SIGCHLD);
        int taken = 0;
        sigwait(&child, &taken);
    }
    // A termination signal that nobody took is still pending and reaches the caller's action here,
    // unless the caller had it blocked.
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    sigaction(SIGCHLD, &old_child_action, nullptr);
}

static int TakeFrom(const sigset_t &set, long milliseconds) {
    if (milliseconds < 0) {
        milliseconds = 0;
    }
    const timespec timeout = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    return sigtimedwait(&set, nullptr, &timeout);
}

int TakeSignal(const TerminationSignalGuard &guard) {
    const int taken = TakeFrom(guard.termination, 0);
    return taken > 0 ? taken : 0;
}

int WaitForSignal(const TerminationSignalGuard &guard, long milliseconds) {
    const int taken = TakeFrom(guard.woken_by, milliseconds);
    // A SIGCHLD is used up here and gives 0, as a timeout does, so the caller must look at its
    // children itself.
    if (taken > 0 && sigismember(&guard.termination, taken) == 1) {
        return taken;
    }
    return 0;
}

InputWait WaitForInput(const TerminationSignalGuard &guard, int fd, long milliseconds,
                       int *signal_number) {
    const Deadline give_up = DeadlineIn(milliseconds < 0 ? 0 : milliseconds);
    for (;;) {
        *signal_number = TakeSignal(guard);
        if (*signal_number != 0) {
            return InputWait::Signalled;
        }
        long left = milliseconds < 0 ? -1 : MillisecondsLeft(give_up);
        if (milliseconds >= 0 && left <= 0) {
            return InputWait::TimeUp;
        }
        // Without a descriptor for the signals, wake now and then to look for them.
        if (guard.descriptor < 0 && (left < 0 || left > SignalLookPeriodMilliseconds)) {
            left = SignalLookPeriodMilliseconds;
        }
        pollfd waits[2] = {{fd, POLLIN, 0}, {guard.descriptor, POLLIN, 0}};
        // A readable signal descriptor just ends the sleep: the signal is taken by TakeSignal at
        // the top of the loop.
        const int ready = poll(waits, guard.descriptor >= 0 ? 2 : 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) {
            return InputWait::Failed;
        }
        // Any event counts, POLLHUP too, so a closed writer gives Readable and the reader finds
        // the end. A signal that came meanwhile goes before the input.
        if (ready > 0 && waits[0].revents != 0) {
            *signal_number = TakeSignal(guard);
            return *signal_number != 0 ? InputWait::Signalled : InputWait::Readable;
        }
    }
}

void RaiseAgain(int signal_number) {
    if (signal_number > 0) {
        raise(signal_number);
    }
}

} // namespace quorvel
