// SPDX-License-Identifier: MIT
// native_server.h --- serving the clipboard ourselves, without an outside tool
#pragma once

#include "clipboard/deadline_posix.h"
#include "clipboard/ending_signals_posix.h"

namespace quorvel {

// Each takes the clipboard of its desktop with a server process of our own, which offers the
// text and marks it secret for clipboard managers, until another copy replaces it or
// clear_seconds are up (0: no clear time). They return true as soon as the server owns the
// selection, and false when it cannot serve here (no display, no such protocol, a build
// without the library, ownership refused): the caller then falls back to the tools. The start
// ends by the copy's deadline, and at once when an ending signal comes: the server is then
// not started, false is returned and the signal is handed back in signal_number.
bool ServeX11Clipboard(const char *text, int clear_seconds, const Deadline &deadline,
                       const EndingSignalGuard &signals, int *signal_number);
bool ServeWaylandClipboard(const char *text, int clear_seconds, const Deadline &deadline,
                           const EndingSignalGuard &signals, int *signal_number);

} // namespace quorvel
