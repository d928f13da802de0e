// SPDX-License-Identifier: MIT
// copy_ways.h --- which ways of copying to try, best first, for the desktop we run on
#pragma once

#include "clipboard/deadline_posix.h"
#include "clipboard/ending_signals_posix.h"

namespace quorvel {

enum class CopyWay {
    WaylandServer, // our own server, through the compositor's data-control protocol
    WlCopy,
    X11Server, // our own server, through libxcb
    Xclip,
    Xsel,
    Pbcopy,
};
constexpr int MaxCopyWays = 5;

// What the choice depends on: the session's WAYLAND_DISPLAY and DISPLAY (null when unset) and
// whether this is macOS, whose pasteboard needs no display.
struct CopyPlace {
    const char *wayland_display;
    const char *x_display;
    bool has_pasteboard;
};

// Fills ways with the ways to try in turn and returns how many: pbcopy on macOS; elsewhere,
// under Wayland our Wayland server and then wl-copy, and under X11 (which also serves a Wayland
// session through XWayland) our X11 server, xclip and xsel. An empty variable counts as unset.
// Nothing when there is no display: the copy is then skipped.
int ChooseCopyWays(const CopyPlace &place, CopyWay ways[MaxCopyWays]);

// A tool's command lines, each null-terminated, the program first; null for our own servers.
struct ToolCommand {
    const char *const *copy;  // copies and returns, leaving a server of its own behind
    const char *const *serve; // serves in the foreground until it is ended; null: cannot
    bool keeps_buffer;        // wl-copy: keeps the text in a file under /tmp while it serves
};
const ToolCommand *ToolCommandFor(CopyWay way);

// For our own servers (ToolCommandFor gives null): serves the text, cleared after
// clear_seconds (0: never), and returns true once the server owns the clipboard; false when
// it cannot serve here, and the next way is tried. The start ends by the copy's deadline, or
// when an ending signal comes, which is then handed back in signal_number (and false returned).
bool ServeOurselves(CopyWay way, const char *text, int clear_seconds, const Deadline &deadline,
                    const EndingSignalGuard &signals, int *signal_number);

} // namespace quorvel
