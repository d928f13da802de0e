// SPDX-License-Identifier: MIT
// clipboard.h --- the system clipboard, as plain text
#pragma once

namespace quorvel {

// Why a copy did not reach the clipboard, for the one line the program then writes on
// standard error. Ordered from the least to the most telling: when several ways of copying
// failed differently, the most telling reason is the one given.
enum class CopyFailure {
    None,        // copied
    NoDisplay,   // no display is named at all (no DISPLAY, no WAYLAND_DISPLAY)
    NoTool,      // nothing here can serve it: no desktop library, no clipboard tool
    Unreachable, // the display named cannot be reached
    TimedOut,    // the desktop did not answer within the copy's bound
    Busy,        // Windows: another program kept the clipboard open
    Refused,     // the desktop or the tool refused the text
};

// Replaces the clipboard's contents with the NUL-terminated text (a null text does nothing
// and counts as copied). Writes nothing to standard output or error: the caller says what a
// failure means. A SIGINT, SIGTERM or SIGHUP that comes before this returns ends the copy it
// interrupted (nothing is left serving the text) and then the process, as it would have.
CopyFailure PutClipboardText(const char *text);

// The clause that says why, e.g. "DISPLAY and WAYLAND_DISPLAY are not set"; "" for None.
const char *CopyFailureReason(CopyFailure failure);

// The more telling of two failures.
CopyFailure MoreTelling(CopyFailure a, CopyFailure b);

} // namespace quorvel
