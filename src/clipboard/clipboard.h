// SPDX-License-Identifier: MIT
// clipboard.h --- the system clipboard, as plain text
#pragma once

namespace quorvel {

// Replaces the clipboard's contents with the NUL-terminated text. Silent: when there is no
// clipboard, or it is busy, or the tool that serves it is missing, slow or failing, nothing
// happens, and nothing is written to standard output or error. A null text does nothing. A
// failed copy never decides the run's exit status. A SIGINT, SIGTERM or
// SIGHUP that comes during the copy ends the process as it would have, once the copy has
// cleaned up after itself.
void PutClipboardText(const char *text);

} // namespace quorvel
