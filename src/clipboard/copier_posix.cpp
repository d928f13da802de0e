// SPDX-License-Identifier: MIT
// copier_posix.cpp --- the one process of ours behind a copy: it copies, says so, then serves
#if defined(__APPLE__)
#define __STDC_WANT_LIB_EXT1__ 1 // memset_s
#endif
#include "clipboard/copier_posix.h"

#include "clipboard/posix/background_posix.h"
#include "clipboard/posix/termination_signals_posix.h"
#include "clipboard/server_posix.h"
#include "clipboard/timeouts.h"
#include "clipboard/tools/tool_posix.h"
#include "clipboard/tools/wl_copy_file_posix.h"
#if defined(QUORVEL_SERVES_X11)
#include "clipboard/x11/x11_server_posix.h"
#endif
#if defined(QUORVEL_SERVES_WAYLAND)
#include "clipboard/wayland/wayland_server_posix.h"
#endif

#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

namespace quorvel {

// The copier's copy of the text: kept out of swap while it serves, and wiped before it exits.
static char ServedText[MaxServedLength + 1];

// Zeros that the compiler may not leave out because nothing reads them afterwards.
static void Wipe(void *memory, std::size_t size) {
#if defined(__APPLE__)
    memset_s(memory, size, 0, size);
#else
    explicit_bzero(memory, size);
#endif
}

struct Copier {
    const CopyJob &job;
    const char *text;
    int ready; // -1 once the run has closed its end
    Deadline clear_at;
    CopyFailure failure;
    int signal_number; // the termination signal that ended the copy, or 0
    const TerminationSignalGuard &signals;
};

enum class WayResult {
    Done, // copied (and served, if it serves), or ended by a termination signal
    Next, // could not copy: the next way is tried
    Stop, // the copy's deadline passed: no way is tried after it
};

static void Report(Copier &copier, CopierReport kind, int number) {
    if (copier.ready >= 0) {
        const unsigned char message[2] = {static_cast<unsigned char>(kind),
                                          static_cast<unsigned char>(number)};
        (void)!write(copier.ready, message, sizeof message);
    }
}

// Ready, for a copier that serves by itself from now on: the pipe is closed at once, so that
// the server holds nothing but its connection. A signal of the run's still reaches it.
static void ReportServing(Copier &copier) {
    Report(copier, CopierReport::Ready, 0);
    close(copier.ready);
    copier.ready = -1;
}

static void Failed(Copier &copier, CopyFailure failure) {
    copier.failure = MoreTelling(copier.failure, failure);
}

static CopyFailure FailureOf(TakeResult result) {
    switch (result) {
    case TakeResult::Taken:
        break;
    case TakeResult::Unavailable:
        return CopyFailure::NoTool;
    case TakeResult::Unreachable:
        return CopyFailure::Unreachable;
    case TakeResult::Refused:
        return CopyFailure::Refused;
    }
    return CopyFailure::None;
}

// After the report that the copy is ready, with nothing to serve ourselves: waits until the
// run has returned (it closes its end of the pipe) or a termination signal comes first.
static void WaitForRunToReturn(Copier &copier) {
    int signal_number = 0;
    if (WaitForInput(copier.signals, copier.ready, -1, &signal_number) == InputWait::Signalled) {
        copier.signal_number = signal_number;
    }
}

// One of our servers: takes the clipboard, reports ready, serves until the copy ends, and
// gives the clipboard up again when its time is up or a signal ended it. The same steps for
// each desktop, with its server's functions.
template <typename Server>
static TakeResult TakeAndServe(Copier &copier, TakeResult (*take)(Server &, const char *),
                               ServeEnd (*serve)(Server &, const ServeLimits &),
                               void (*end)(Server &, bool), ServeEnd *how) {
    Server server;
    const TakeResult taken = take(server, copier.text);
    if (taken == TakeResult::Taken) {
        ReportServing(copier);
        const ServeLimits limits = {copier.job.clear_seconds > 0 ? &copier.clear_at : nullptr,
                                    copier.signals.descriptor};
        *how = serve(server, limits);
        end(server, *how == ServeEnd::TimeUp || *how == ServeEnd::Signalled);
    }
    return taken;
}

// Takes the clipboard with one of our servers and serves it; Next when it cannot be had here.
// A termination signal while taking ends the copy once the server owns the clipboard: giving
// it up again leaves nothing behind.
static WayResult CopyWithServer(Copier &copier, OurServer which) {
    TakeResult taken = TakeResult::Unavailable;
    ServeEnd how = ServeEnd::Lost;
#if defined(QUORVEL_SERVES_X11)
    if (which == OurServer::X11) {
        taken = TakeAndServe(copier, TakeX11Clipboard, ServeX11Clipboard, EndX11Server, &how);
    }
#endif
#if defined(QUORVEL_SERVES_WAYLAND)
    if (which == OurServer::Wayland) {
        taken = TakeAndServe(copier, TakeWaylandClipboard, ServeWaylandClipboard, EndWaylandServer,
                             &how);
    }
#endif
    (void)which;
    if (taken != TakeResult::Taken) {
        Failed(copier, FailureOf(taken));
        return WayResult::Next;
    }
    if (how == ServeEnd::Signalled) {
        copier.signal_number = TakeSignal(copier.signals);
    }
    return WayResult::Done;
}

// What the clipboard holds, read with the way's paste command: Ours, Empty (or unreadable) or
// Other.
enum class Pasted { Ours, Empty, Other };

static Pasted ReadBack(const Copier &copier, const CopyWay &way, long milliseconds) {
    char pasted[MaxServedLength + 2];
    const bool read = RunToolToEnd(way.paste, pasted, sizeof pasted, milliseconds);
    const Pasted what = !read || pasted[0] == '\0'              ? Pasted::Empty
                        : std::strcmp(pasted, copier.text) == 0 ? Pasted::Ours
                                                                : Pasted::Other;
    Wipe(pasted, sizeof pasted);
    return what;
}

// Reads the clipboard until it holds what is wanted (or, wanting Empty, anything but ours) or
// the time is up; whether it came.
static bool ReadBackUntil(const Copier &copier, const CopyWay &way, Pasted wanted,
                          const Deadline &give_up) {
    for (;;) {
        const Pasted what = ReadBack(copier, way, MillisecondsLeft(give_up));
        if (what == wanted || (wanted == Pasted::Empty && what == Pasted::Other)) {
            return true;
        }
        if (what == Pasted::Other || MillisecondsLeft(give_up) <= 0) {
            return false;
        }
        SleepMilliseconds(ClearCheckPeriodMilliseconds);
    }
}

// A compositor that keeps a copy of the selection (mutter, weston) offers the text again once
// the tool that served it has ended, and keeps offering it when the selection is merely
// cleared. So while the clipboard still holds our text (it comes back a moment after the tool
// has gone), an empty text is served until the compositor has taken its copy of that instead.
// A copy made meanwhile by someone else is left alone.
static void ClearWhatTheCompositorKept(const Copier &copier, const CopyWay &way) {
    if (way.paste == nullptr || way.foreground == nullptr) {
        return;
    }
    const Deadline give_up = DeadlineIn(ClearCheckTimeoutMilliseconds);
    if (!ReadBackUntil(copier, way, Pasted::Ours, give_up)) {
        return;
    }
    char file[WlCopyFileRoom] = {};
    const pid_t empty = StartTool(way.foreground, "", way.keeps_file ? file : nullptr);
    if (empty > 0) {
        ReadBackUntil(copier, way, Pasted::Empty, DeadlineIn(ClearCheckTimeoutMilliseconds));
        EndTool(empty);
        RemoveWlCopyFile(file, ""); // wl-copy leaves its (empty) file when it is ended
    }
}

// Ends a tool we stopped serving, and what it left behind.
static void EndServing(const Copier &copier, const CopyWay &way, pid_t tool, const char *file) {
    EndTool(tool);
    RemoveWlCopyFile(file, copier.text);
    ClearWhatTheCompositorKept(copier, way);
}

static CopyFailure FailureOf(ToolOutcome outcome) {
    return outcome == ToolOutcome::NotFound ? CopyFailure::NoTool : CopyFailure::Refused;
}

// A tool that copies and returns, leaving its own server: ready once it has succeeded.
static WayResult CopyWithTool(Copier &copier, const CopyWay &way) {
    char file[WlCopyFileRoom] = {};
    const pid_t tool = StartTool(way.copy, copier.text, way.keeps_file ? file : nullptr);
    if (tool <= 0) {
        Failed(copier, CopyFailure::Refused);
        return WayResult::Next;
    }
    const ToolWait wait = WaitForTool(tool, copier.job.deadline, copier.signals);
    switch (wait.outcome) {
    case ToolOutcome::Succeeded:
        Report(copier, CopierReport::Ready, 0);
        WaitForRunToReturn(copier);
        if (copier.signal_number != 0) {
            // The run was ended before it returned: the server the tool left is ended too,
            // while it is still in the tool's process group.
            EndServing(copier, way, tool, file);
        }
        return WayResult::Done;
    case ToolOutcome::NotFound:
    case ToolOutcome::Failed:
        RemoveWlCopyFile(file, copier.text);
        Failed(copier, FailureOf(wait.outcome));
        return WayResult::Next;
    case ToolOutcome::StillRunning:
        EndServing(copier, way, tool, file);
        Failed(copier, CopyFailure::TimedOut);
        return WayResult::Stop;
    case ToolOutcome::Signalled:
        copier.signal_number = wait.signal_number;
        break;
    }
    EndServing(copier, way, tool, file);
    return WayResult::Done;
}

// A tool in the foreground, for a clear time: it serves while it runs, so ending it when the
// time is up clears our copy and nothing else. One still running after a moment serves.
static WayResult ServeWithTool(Copier &copier, const CopyWay &way) {
    char file[WlCopyFileRoom] = {};
    const pid_t tool = StartTool(way.foreground, copier.text, way.keeps_file ? file : nullptr);
    if (tool <= 0) {
        Failed(copier, CopyFailure::Refused);
        return WayResult::Next;
    }
    const Deadline check = Sooner(DeadlineIn(ForegroundCheckMilliseconds), copier.job.deadline);
    ToolWait wait = WaitForTool(tool, check, copier.signals);
    switch (wait.outcome) {
    case ToolOutcome::Succeeded: // replaced at once: it did copy
        RemoveWlCopyFile(file, copier.text);
        Report(copier, CopierReport::Ready, 0);
        return WayResult::Done;
    case ToolOutcome::NotFound:
    case ToolOutcome::Failed:
        RemoveWlCopyFile(file, copier.text);
        Failed(copier, FailureOf(wait.outcome));
        return WayResult::Next;
    case ToolOutcome::Signalled:
        copier.signal_number = wait.signal_number;
        EndServing(copier, way, tool, file);
        return WayResult::Done;
    case ToolOutcome::StillRunning:
        break;
    }
    ReportServing(copier);
    wait = WaitForTool(tool, copier.clear_at, copier.signals);
    switch (wait.outcome) {
    case ToolOutcome::Succeeded: // replaced; wl-copy leaves its file under some compositors
    case ToolOutcome::NotFound:
    case ToolOutcome::Failed:
        RemoveWlCopyFile(file, copier.text);
        break;
    case ToolOutcome::Signalled:
        copier.signal_number = wait.signal_number;
        EndServing(copier, way, tool, file);
        break;
    case ToolOutcome::StillRunning: // the clear time is up
        EndServing(copier, way, tool, file);
        break;
    }
    return WayResult::Done;
}

static WayResult TryWay(Copier &copier, const CopyWay &way) {
    if (way.server != OurServer::None) {
        return CopyWithServer(copier, way.server);
    }
    if (copier.job.clear_seconds > 0 && way.foreground != nullptr) {
        return ServeWithTool(copier, way);
    }
    return CopyWithTool(copier, way);
}

// Keeps the text in memory that is never swapped out, where it fits.
static const char *LockedCopy(const char *text) {
    const std::size_t length = std::strlen(text);
    if (length > MaxServedLength) {
        return text;
    }
    std::memcpy(ServedText, text, length + 1);
    mlock(ServedText, sizeof ServedText);
    return ServedText;
}

[[noreturn]] void RunCopier(const CopyJob &job, int ready) {
    if (!BecomeBackgroundProcess(ready)) {
        _exit(1);
    }
    int signal_number = 0;
    {
        const TerminationSignalGuard signals;
        Copier copier = {job,         LockedCopy(job.text),
                         ready,       DeadlineIn(job.clear_seconds * 1000L),
                         job.failure, 0,
                         signals};
        WayResult result = WayResult::Next;
        for (int way = job.first; way < job.count && result == WayResult::Next; ++way) {
            copier.signal_number = TakeSignal(signals);
            if (copier.signal_number != 0) {
                break;
            }
            if (MillisecondsLeft(job.deadline) <= 0) {
                Failed(copier, CopyFailure::TimedOut);
                break;
            }
            Report(copier, CopierReport::Trying, way);
            result = TryWay(copier, *job.ways[way]);
        }
        if (result != WayResult::Done && copier.signal_number == 0) {
            Report(copier, CopierReport::Failed, static_cast<int>(copier.failure));
        }
        signal_number = copier.signal_number;
    }
    Wipe(ServedText, sizeof ServedText);
    RaiseAgain(signal_number);
    _exit(0);
}

} // namespace quorvel
