// SPDX-License-Identifier: MIT
// copy_posix.cpp --- the clipboard on Linux, the BSDs and macOS: our own server, or a tool
//
// The C library has no clipboard. Our own servers (copy_ways.h) serve it where the desktop
// lets them; otherwise the text goes to the tool the desktop already has. A way that cannot
// serve falls back to the next, all within one timeout. With a clear time (QUORVEL_CLIP_TIME)
// our server clears by itself, and a tool runs in the foreground under a keeper
// (keeper_posix.h) that ends it when the time is up.
#include "clipboard/clear_time.h"
#include "clipboard/clipboard.h"
#include "clipboard/copy_ways.h"
#include "clipboard/deadline_posix.h"
#include "clipboard/ending_signals_posix.h"
#include "clipboard/keeper_posix.h"
#include "clipboard/tool_runner_posix.h"
#include "clipboard/wl_copy_buffer_posix.h"

#include <cstdlib>

namespace quorvel {

// The whole copy, every tool tried included, takes at most this long; xclip, xsel and wl-copy
// leave a process behind that serves the clipboard, and return as soon as it runs.
constexpr long CopyWaitMilliseconds = 2000;

enum class CopyResult { Copied, Failed, Stopped };

// Hands the text to a tool that copies and returns. One that fails lets the next way be
// tried; one still running at the deadline, or when an ending signal comes, is stopped, and no
// further way is tried. wl-copy's file is removed whenever it did not succeed.
static CopyResult CopyWithTool(const ToolCommand &tool, const char *text, const Deadline &deadline,
                               const EndingSignalGuard &signals, int *signal_number) {
    char buffer[BufferPathRoom] = {};
    const pid_t pid = HandTextToTool(tool.copy, text, tool.keeps_buffer ? buffer : nullptr);
    if (pid <= 0) {
        return CopyResult::Failed;
    }
    const ToolWait wait = WaitForTool(pid, deadline, signals);
    if (wait.outcome == ToolOutcome::Succeeded) {
        return CopyResult::Copied;
    }
    if (wait.outcome == ToolOutcome::StillRunning || wait.outcome == ToolOutcome::Signalled) {
        KillTool(pid);
    }
    RemoveWlCopyBuffer(buffer, text);
    *signal_number = wait.signal_number;
    return wait.outcome == ToolOutcome::Failed ? CopyResult::Failed : CopyResult::Stopped;
}

// Tries each way in turn; returns the ending signal that stopped the copy, or 0. One deadline
// bounds the whole copy, the start of our own servers included: a desktop that hangs leaves
// the ways after it less time, or none.
static int Copy(const CopyWay *ways, int count, const char *text, int clear_seconds,
                const EndingSignalGuard &signals) {
    const Deadline deadline = DeadlineIn(CopyWaitMilliseconds);
    for (int i = 0; i < count; ++i) {
        const int pending = WaitForSignal(signals, 0);
        if (pending != 0) {
            return pending;
        }
        if (MillisecondsLeft(deadline) <= 0) {
            return 0;
        }
        int signal_number = 0;
        const ToolCommand *tool = ToolCommandFor(ways[i]);
        if (tool == nullptr) {
            if (ServeOurselves(ways[i], text, clear_seconds, deadline, signals, &signal_number) ||
                signal_number != 0) {
                return signal_number;
            }
            continue;
        }
        if (clear_seconds > 0 && tool->serve != nullptr) {
            return CopyAndKeep(ways + i, count - i, text, clear_seconds, deadline, signals);
        }
        if (CopyWithTool(*tool, text, deadline, signals, &signal_number) != CopyResult::Failed) {
            return signal_number;
        }
    }
    return 0;
}

static CopyPlace PlaceFromEnvironment() {
#if defined(__APPLE__)
    const bool has_pasteboard = true;
#else
    const bool has_pasteboard = false;
#endif
    return {std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"), has_pasteboard};
}

void PutClipboardText(const char *text) {
    if (text == nullptr) {
        return;
    }
    CopyWay ways[MaxCopyWays];
    const int count = ChooseCopyWays(PlaceFromEnvironment(), ways);
    if (count == 0) {
        return;
    }
    const int clear_seconds = ParseClearSeconds(std::getenv(ClearTimeVariable));
    int signal_number = 0;
    {
        const EndingSignalGuard signals;
        signal_number = Copy(ways, count, text, clear_seconds, signals);
    }
    RaiseAgain(signal_number);
}

} // namespace quorvel
