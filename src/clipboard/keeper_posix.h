// SPDX-License-Identifier: MIT
// keeper_posix.h --- a clear time with a clipboard tool: a process that ends the tool later
//
// A tool in the foreground (wl-copy --foreground, xclip -quiet, xsel --nodetach) serves the
// clipboard only while it runs and exits by itself once something else is copied, so ending it
// when the clear time is up clears our own copy and nothing else, without reading anyone's
// clipboard. The keeper is the process that waits for that time, detached from the run.
#pragma once

#include "clipboard/copy_ways.h"
#include "clipboard/deadline_posix.h"
#include "clipboard/ending_signals_posix.h"

namespace quorvel {

// Starts the keeper, which tries the ways in turn (our servers with the clear time, the tools
// in the foreground) until one serves, and waits, until copy_deadline, for it to say that the
// copy is settled. The keeper then ends its tool when the clear time is up, when it gets an
// ending signal (and then ends by it), or leaves when the tool ends by itself; wl-copy's file
// is removed whenever the tool has ended. Returns the ending signal that
// came while waiting (passed on to the keeper), or 0.
int CopyAndKeep(const CopyWay *ways, int count, const char *text, int clear_seconds,
                const Deadline &copy_deadline, const EndingSignalGuard &signals);

} // namespace quorvel
