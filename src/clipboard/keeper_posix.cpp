// SPDX-License-Identifier: MIT
// keeper_posix.cpp --- a clear time with a clipboard tool: a process that ends the tool later
#include "clipboard/keeper_posix.h"

#include "clipboard/background_posix.h"
#include "clipboard/pipe_posix.h"
#include "clipboard/tool_runner_posix.h"
#include "clipboard/wl_copy_buffer_posix.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel {

// A foreground tool that cannot serve (no display, no server) fails at once; one still
// running after this long serves the clipboard.
constexpr long ServeCheckMilliseconds = 100;
constexpr long ReportLookMilliseconds = 2;

// The keeper's life. It starts the next way; a tool that is still running after the check
// is serving, and the run is told the copy is settled. Serving ends in one of:
//   replaced   the tool ended by itself with success: something else was copied
//   time up    the clear time is over: the tool is ended
//   signalled  an ending signal came: the tool is ended and the keeper ends by the signal
// A tool that fails before the copy is settled is cleaned up after and the next way tried
// while the copy may still take. Once it serves, a tool that fails, or is ended from outside,
// is cleaned up after and the keeper is finished: whoever ended it meant the copy to end, so
// no other way copies the text again.
enum class KeeperState { StartingNext, Checking, Serving, Replaced, TimeUp, Signalled, Finished };

struct Keeper {
    const CopyWay *ways;
    int count;
    int next; // the next way to try
    const char *text;
    int clear_seconds;
    Deadline copy_deadline; // no new way is started after it
    Deadline clear_at;
    int report; // closed once the copy is settled; -1 then
    pid_t tool;
    char buffer[BufferPathRoom]; // wl-copy's file, when found
    int signal_number;
};

static void ReportSettled(Keeper &keeper) {
    if (keeper.report >= 0) {
        close(keeper.report);
        keeper.report = -1;
    }
}

static void CleanUpAfterTool(Keeper &keeper) {
    RemoveWlCopyBuffer(keeper.buffer, keeper.text);
    keeper.buffer[0] = '\0';
    keeper.tool = -1;
}

static KeeperState StartNext(Keeper &keeper, const EndingSignalGuard &signals) {
    while (keeper.next < keeper.count && MillisecondsLeft(keeper.copy_deadline) > 0) {
        const CopyWay way = keeper.ways[keeper.next++];
        const ToolCommand *command = ToolCommandFor(way);
        if (command == nullptr) {
            // Our server clears by itself; an ending signal while it starts ends the keeper.
            if (ServeOurselves(way, keeper.text, keeper.clear_seconds, keeper.copy_deadline,
                               signals, &keeper.signal_number) ||
                keeper.signal_number != 0) {
                return KeeperState::Finished;
            }
            continue;
        }
        if (command->serve == nullptr) {
            continue; // cannot be kept
        }
        keeper.tool = HandTextToTool(command->serve, keeper.text,
                                     command->keeps_buffer ? keeper.buffer : nullptr);
        if (keeper.tool > 0) {
            return KeeperState::Checking;
        }
    }
    return KeeperState::Finished;
}

// After the tool ended other than by being replaced.
static KeeperState AfterFailure(Keeper &keeper) {
    CleanUpAfterTool(keeper);
    return MillisecondsLeft(keeper.copy_deadline) > 0 ? KeeperState::StartingNext
                                                      : KeeperState::Finished;
}

static KeeperState Check(Keeper &keeper, const EndingSignalGuard &signals) {
    const Deadline check = Sooner(DeadlineIn(ServeCheckMilliseconds), keeper.copy_deadline);
    const ToolWait wait = WaitForTool(keeper.tool, check, signals);
    switch (wait.outcome) {
    case ToolOutcome::Succeeded:
        return KeeperState::Replaced;
    case ToolOutcome::Failed:
        return AfterFailure(keeper);
    case ToolOutcome::Signalled:
        keeper.signal_number = wait.signal_number;
        return KeeperState::Signalled;
    case ToolOutcome::StillRunning:
        break;
    }
    ReportSettled(keeper);
    return KeeperState::Serving;
}

static KeeperState Serve(Keeper &keeper, const EndingSignalGuard &signals) {
    const ToolWait wait = WaitForTool(keeper.tool, keeper.clear_at, signals);
    switch (wait.outcome) {
    case ToolOutcome::Succeeded:
        return KeeperState::Replaced;
    case ToolOutcome::Failed:
        CleanUpAfterTool(keeper);
        return KeeperState::Finished;
    case ToolOutcome::Signalled:
        keeper.signal_number = wait.signal_number;
        return KeeperState::Signalled;
    case ToolOutcome::StillRunning:
        break;
    }
    return KeeperState::TimeUp;
}

// wl-copy is meant to remove its file itself when it is replaced, but leaves it under some
// compositors (weston): nothing serves from it any more, so it goes too.
static KeeperState AfterReplaced(Keeper &keeper) {
    CleanUpAfterTool(keeper);
    return KeeperState::Finished;
}

static KeeperState EndServingTool(Keeper &keeper) {
    EndTool(keeper.tool);
    CleanUpAfterTool(keeper);
    return KeeperState::Finished;
}

static KeeperState Step(Keeper &keeper, KeeperState state, const EndingSignalGuard &signals) {
    switch (state) {
    case KeeperState::StartingNext:
        return StartNext(keeper, signals);
    case KeeperState::Checking:
        return Check(keeper, signals);
    case KeeperState::Serving:
        return Serve(keeper, signals);
    case KeeperState::TimeUp:
    case KeeperState::Signalled:
        return EndServingTool(keeper);
    case KeeperState::Replaced:
        return AfterReplaced(keeper);
    case KeeperState::Finished:
        break;
    }
    return KeeperState::Finished;
}

[[noreturn]] static void RunKeeper(Keeper &keeper) {
    if (!BecomeBackgroundProcess(keeper.report)) {
        _exit(1);
    }
    {
        const EndingSignalGuard signals;
        KeeperState state = KeeperState::StartingNext;
        while (state != KeeperState::Finished) {
            state = Step(keeper, state, signals);
        }
    }
    ReportSettled(keeper);
    RaiseAgain(keeper.signal_number);
    _exit(0);
}

// Waits until the report pipe is closed (or written to), the deadline passes or an ending
// signal comes; returns the signal, or 0.
static int WaitForReport(int report, const Deadline &deadline, const EndingSignalGuard &signals) {
    for (;;) {
        long left = MillisecondsLeft(deadline);
        if (left <= 0) {
            return 0;
        }
        if (left > ReportLookMilliseconds) {
            left = ReportLookMilliseconds;
        }
        pollfd settled = {report, POLLIN, 0};
        if (poll(&settled, 1, static_cast<int>(left)) > 0) {
            return 0;
        }
        const int signal_number = WaitForSignal(signals, 0);
        if (signal_number != 0) {
            return signal_number;
        }
    }
}

int CopyAndKeep(const CopyWay *ways, int count, const char *text, int clear_seconds,
                const Deadline &copy_deadline, const EndingSignalGuard &signals) {
    int report[2];
    if (!OpenTextPipe(report)) {
        return 0;
    }
    Keeper keeper = {
        ways,      count, 0,  text, clear_seconds, copy_deadline, DeadlineIn(clear_seconds * 1000L),
        report[1], -1,    {}, 0};
    const pid_t pid = fork();
    if (pid == 0) {
        // Only _exit from here on: our caller's buffered output is not ours to flush.
        close(report[0]);
        RunKeeper(keeper);
    }
    close(report[1]);
    int signal_number = 0;
    if (pid > 0) {
        signal_number = WaitForReport(report[0], copy_deadline, signals);
        if (signal_number != 0) {
            kill(pid, signal_number);
        }
        int status = 0;
        waitpid(pid, &status, WNOHANG); // one that has finished leaves no zombie
    }
    close(report[0]);
    return signal_number;
}

} // namespace quorvel
