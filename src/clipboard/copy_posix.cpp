// SPDX-License-Identifier: MIT
// copy_posix.cpp --- the clipboard on Linux, the BSDs and macOS: the run's side of a copy
//
// The C library has no clipboard. The run forks the copier (copier_posix.h), which tries our
// own servers and the desktop's tools in turn, and waits, within the copy's bound, for its
// report on the ready pipe. A server that hangs while it takes the clipboard is given up after
// its share of the bound, and a new copier starts with the way after it.
#include "clipboard/clear_time.h"
#include "clipboard/clipboard.h"
#include "clipboard/copier_posix.h"
#include "clipboard/posix/descriptors_posix.h"
#include "clipboard/posix/termination_signals_posix.h"
#include "clipboard/timeouts.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

namespace quorvel {

static CopyPlace PlaceFromEnvironment() {
#if defined(__APPLE__)
    const bool has_pasteboard = true;
#else
    const bool has_pasteboard = false;
#endif
    return {std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"), has_pasteboard,
            OurServersEnabled()};
}

enum class CopierEnd {
    Ready,    // the text is on the clipboard
    Failed,   // no way copied it (the failure says why)
    Hung,     // the server being tried did not take the clipboard in its time
    Signalled // a termination signal came (the copier was given it)
};

struct Watch {
    pid_t copier;
    int ready;     // the pipe's read end
    int way;       // the way being tried, or -1
    Deadline hung; // when the way being tried counts as hung, for our servers
};

// Passes the signal on to the copier, so that it ends what it started, and gives it the time
// that takes, or while one of our servers takes the clipboard, the time a take that is not
// stuck needs; one stuck in a desktop that does not answer is killed.
static void StopCopier(pid_t copier, int signal_number, bool taking) {
    kill(copier, signal_number);
    const Deadline give_up =
        DeadlineIn(taking ? TakingStopTimeoutMilliseconds : CopierStopTimeoutMilliseconds);
    int status = 0;
    while (waitpid(copier, &status, WNOHANG) == 0) {
        if (MillisecondsLeft(give_up) <= 0) {
            kill(copier, SIGKILL);
            waitpid(copier, &status, 0);
            return;
        }
        SleepMilliseconds(ToolEndLookPeriodMilliseconds);
    }
}

// Reads the copier's reports until one ends the wait.
static CopierEnd AwaitCopier(Watch &watch, const CopyJob &job,
                             const TerminationSignalGuard &signals, CopyFailure *failure,
                             int *signal_number) {
    const Deadline backstop = DeadlineAfter(job.deadline, CopierGraceMilliseconds);
    for (;;) {
        const bool taking = watch.way >= 0 && job.ways[watch.way]->server != OurServer::None;
        const Deadline &until = taking ? Sooner(watch.hung, backstop) : backstop;
        const InputWait wait =
            WaitForInput(signals, watch.ready, MillisecondsLeft(until), signal_number);
        if (wait == InputWait::Signalled) {
            return CopierEnd::Signalled;
        }
        if (wait == InputWait::TimeUp) {
            *failure = CopyFailure::TimedOut;
            return taking && MillisecondsLeft(backstop) > 0 ? CopierEnd::Hung : CopierEnd::Failed;
        }
        unsigned char message[2] = {};
        const ssize_t got = wait == InputWait::Readable ? read(watch.ready, message, 2) : -1;
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got != 2) {
            *failure = CopyFailure::Refused; // it ended without a word
            return CopierEnd::Failed;
        }
        switch (static_cast<CopierReport>(message[0])) {
        case CopierReport::Trying:
            watch.way = message[1] < job.count ? message[1] : -1;
            watch.hung = DeadlineIn(ServerTakeTimeoutMilliseconds);
            break;
        case CopierReport::Ready:
            *failure = CopyFailure::None;
            return CopierEnd::Ready;
        case CopierReport::Failed:
            *failure = static_cast<CopyFailure>(message[1]);
            return CopierEnd::Failed;
        }
    }
}

// Runs copiers until one is ready or fails; returns the failure (None: copied). A termination
// signal ends the copier's copy and is handed back in signal_number.
static CopyFailure Copy(CopyJob &job, const TerminationSignalGuard &signals, int *signal_number) {
    for (;;) {
        int ready[2];
        if (!OpenTextPipe(ready)) {
            return MoreTelling(job.failure, CopyFailure::Refused);
        }
        const pid_t copier = fork();
        if (copier == 0) {
            // Only _exit from here on: the caller's buffered output is not ours to flush.
            close(ready[0]);
            RunCopier(job, ready[1]);
        }
        close(ready[1]);
        if (copier < 0) {
            close(ready[0]);
            return MoreTelling(job.failure, CopyFailure::Refused);
        }
        Watch watch = {copier, ready[0], -1, job.deadline};
        CopyFailure failure = CopyFailure::None;
        const CopierEnd end = AwaitCopier(watch, job, signals, &failure, signal_number);
        // A signal that came just as the copy became ready still ends it.
        if (end == CopierEnd::Ready) {
            *signal_number = TakeSignal(signals);
        }
        if (end == CopierEnd::Signalled || *signal_number != 0) {
            StopCopier(copier, *signal_number,
                       end != CopierEnd::Ready && watch.way >= 0 &&
                           job.ways[watch.way]->server != OurServer::None);
        } else if (end == CopierEnd::Hung) {
            kill(copier, SIGKILL);
        } else if (end == CopierEnd::Failed && failure == CopyFailure::TimedOut) {
            kill(copier, SIGTERM); // it ends what it started by itself
        }
        close(ready[0]); // the copier learns from this that we have returned
        int status = 0;
        waitpid(copier, &status, end == CopierEnd::Hung ? 0 : WNOHANG);
        if (*signal_number != 0) {
            return CopyFailure::None;
        }
        if (end != CopierEnd::Hung || watch.way + 1 >= job.count) {
            return end == CopierEnd::Ready ? CopyFailure::None : MoreTelling(job.failure, failure);
        }
        job.first = watch.way + 1;
        job.failure = MoreTelling(job.failure, failure);
    }
}

CopyFailure PutClipboardText(const char *text) {
    if (text == nullptr) {
        return CopyFailure::None;
    }
    CopyJob job = {};
    job.count = ChooseCopyWays(PlaceFromEnvironment(), job.ways);
    if (job.count == 0) {
        return CopyFailure::NoDisplay;
    }
    // libwayland prefers an inherited WAYLAND_SOCKET to WAYLAND_DISPLAY, and would talk on a
    // descriptor that is not a compositor (the program's standard output, say); wl-copy would
    // inherit it too.
    unsetenv("WAYLAND_SOCKET");
    job.text = text;
    job.clear_seconds = ParseClearSeconds(std::getenv(ClearTimeVariable));
    job.deadline = DeadlineIn(CopyTimeoutMilliseconds);
    job.failure = CopyFailure::None;
    int signal_number = 0;
    CopyFailure failure = CopyFailure::None;
    {
        const TerminationSignalGuard signals;
        failure = Copy(job, signals, &signal_number);
    }
    RaiseAgain(signal_number);
    return failure;
}

} // namespace quorvel
