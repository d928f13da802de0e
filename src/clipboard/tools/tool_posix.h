// SPDX-License-Identifier: MIT
// tool_posix.h --- running a clipboard tool of the desktop (wl-copy, xclip, xsel, pbcopy)
#pragma once

#include "clipboard/posix/deadline_posix.h"
#include "clipboard/posix/termination_signals_posix.h"
#include "clipboard/tools/wl_copy_file_posix.h"

#include <cstddef>

#include <sys/types.h>

namespace quorvel {

// Starts the tool (command[0], found on PATH) with the text on a pipe as its standard input,
// so that the text is never on its command line. The tool gets our standard output and error
// (the copier's are /dev/null), no other descriptor of ours, no signal blocked, and a session
// (and so a process group) of its own, so that ending it also ends the server it leaves
// behind while that is still in its group. It dies with the process that started it (Linux: a
// parent-death signal), so that one of ours killed outright leaves no tool serving. With file
// non-null the tool is wl-copy: the file it keeps the text in is looked for while the pipe is still
// open (empty when not found). Returns its process id, or -1 when it could not be started.
pid_t StartTool(const char *const *command, const char *text, char *file);

enum class ToolOutcome {
    Succeeded,    // ended with status 0
    NotFound,     // could not be started (status 127: not on PATH)
    Failed,       // ended otherwise (or was reaped by someone else)
    StillRunning, // at the deadline
    Signalled,    // a termination signal came first
};
struct ToolWait {
    ToolOutcome outcome;
    int signal_number; // with Signalled
};

// Waits until the tool ends, the deadline passes or a termination signal comes, asleep
// meanwhile; reaps it when it has ended.
ToolWait WaitForTool(pid_t tool, const Deadline &deadline, const TerminationSignalGuard &signals);

// Ends the tool and every process it started that is still its child or in its process group
// (SIGTERM, so that they can clean up), kills what has not ended within a second, and reaps
// the tool.
void EndTool(pid_t tool);

// Runs the command to its end, as StartTool does but with no input, and puts what it printed
// (at most room - 1 bytes, NUL-terminated) into output when output is not null. Returns
// whether it ended with status 0 within the time; one still running then is ended.
bool RunToolToEnd(const char *const *command, char *output, std::size_t room, long milliseconds);

} // namespace quorvel
