// SPDX-License-Identifier: MIT
// tool_runner_posix.h --- starting a clipboard tool, handing it the text, waiting for it
#pragma once

#include "clipboard/deadline_posix.h"
#include "clipboard/ending_signals_posix.h"
#include "clipboard/wl_copy_buffer_posix.h"

#include <sys/types.h>

namespace quorvel {

// Starts the tool (command[0], found on PATH) and hands it the text on a pipe, so the text is
// never on its command line. The tool runs in a session of its own with "/" as its working
// directory (the server it leaves behind then neither gets the caller's Ctrl-C nor keeps the
// caller's directory busy), no signal blocked, standard output and error on /dev/null and no
// other descriptor of ours. With buffer non-null the tool is wl-copy: the file it keeps the
// text in is looked for while the pipe is still open (empty when not found). Returns the
// process id, or -1 when the tool could not be started.
pid_t HandTextToTool(const char *const *command, const char *text, char *buffer);

enum class ToolOutcome {
    Succeeded,    // ended with status 0
    Failed,       // ended otherwise (or was reaped by someone else)
    StillRunning, // at the deadline
    Signalled,    // an ending signal came first
};
struct ToolWait {
    ToolOutcome outcome;
    int signal_number; // with Signalled
};

// Waits until the tool ends, the deadline passes or an ending signal comes, asleep meanwhile.
ToolWait WaitForTool(pid_t tool, const Deadline &deadline, const EndingSignalGuard &signals);

// Asks the tool to end (SIGTERM), so that it can clean up, and kills it when it has not ended
// within a second. The tool is reaped either way.
void EndTool(pid_t tool);

// Kills the tool at once and reaps it.
void KillTool(pid_t tool);

} // namespace quorvel
