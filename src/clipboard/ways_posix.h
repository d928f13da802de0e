// SPDX-License-Identifier: MIT
// ways_posix.h --- the ways of copying, best first: our own servers, then the desktop's tools
#pragma once

namespace quorvel {

// The desktop a way copies to: it is tried only where the session names that desktop.
enum class Desktop {
    Wayland,    // WAYLAND_DISPLAY
    X11,        // DISPLAY (also Xwayland, the X11 server of a Wayland session)
    Pasteboard, // macOS, which needs no display
};

enum class OurServer { None, Wayland, X11 };

// One row of the table. A row is either one of our own servers, which takes the clipboard
// and serves it in the copier itself, or a tool of the desktop, run with the text on its
// standard input. Command lines are null-terminated, the program first.
struct CopyWay {
    const char *name; // for the reader of the code and the tests
    Desktop desktop;
    OurServer server; // None: a tool
    // The tool's command that copies and returns, leaving a server of its own behind.
    const char *const *copy;
    // Its command that serves until it is ended, used with a clear time; null: it cannot, and
    // copies without one.
    const char *const *foreground;
    // The tool keeps the text in a file while it serves (wl-copy, under /tmp).
    bool keeps_file;
    // For compositors that keep a copy of the selection once its owner has gone (mutter,
    // weston): a command that prints what the clipboard holds, and one that empties it. Null
    // where the desktop keeps no such copy.
    const char *const *paste;
    const char *const *clear;
};

constexpr int MaxCopyWays = 6;

// What the choice depends on: the session's WAYLAND_DISPLAY and DISPLAY (null when unset;
// empty counts as unset), whether this is macOS, and whether our own servers are to be tried.
struct CopyPlace {
    const char *wayland_display;
    const char *x_display;
    bool has_pasteboard;
    bool our_servers;
};

// Whether this program tries our own servers before the tools. Defined by the program that
// links the clipboard (servers_enabled_posix.cpp: yes), so that a test program can be the
// same program with the tools alone.
bool OurServersEnabled();

// Fills ways with the rows to try in turn, best first, and returns how many: with Wayland our
// Wayland server (wlroots' data-control), then with X11 our X11 server (which also serves
// GNOME and weston through Xwayland), then wl-copy, xclip and xsel; pbcopy on macOS. Our
// servers only with our_servers. None when no display is named.
int ChooseCopyWays(const CopyPlace &place, const CopyWay *ways[MaxCopyWays]);

} // namespace quorvel
