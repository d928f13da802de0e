// SPDX-License-Identifier: MIT
// copy_ways.cpp --- which ways of copying to try, best first, for the desktop we run on
#include "clipboard/copy_ways.h"

#include "clipboard/native_server.h"

namespace quorvel {

// Turns the desktop's displays into an ordered list of ways to copy, and ties each way to a tool's
// command lines or to one of our own servers. A caller walks the list from ChooseCopyWays and asks
// ToolCommandFor about an entry: a command is run as a tool, while null sends the entry to
// ServeOurselves. The command tables are static constants, so a pointer handed out stays valid as
// long as the program runs, in a forked child too.
static bool IsSet(const char *value) {
    return value != nullptr && value[0] != '\0';
}

int ChooseCopyWays(const CopyPlace &place, CopyWay ways[MaxCopyWays]) {
    int count = 0;
    if (place.has_pasteboard) {
        ways[count++] = CopyWay::Pbcopy;
        return count;
    }
    if (IsSet(place.wayland_display)) {
        ways[count++] = CopyWay::WaylandServer;
        ways[count++] = CopyWay::WlCopy;
    }
    // Not an else: with both displays set the list is WaylandServer, WlCopy, X11Server, Xclip,
    // Xsel. That fills all five places of MaxCopyWays, so one more way here needs a larger bound.
    if (IsSet(place.x_display)) {
        ways[count++] = CopyWay::X11Server;
        ways[count++] = CopyWay::Xclip;
        ways[count++] = CopyWay::Xsel;
    }
    return count;
}

// A type, so that wl-copy guesses none: guessing runs helpers (xdg-mime and others) on a
// temporary file that holds the password.
static const char *const WlCopyCopy[] = {"wl-copy", "--type", "text/plain", nullptr};
static const char *const WlCopyServe[] = {"wl-copy", "--foreground", "--type", "text/plain",
                                          nullptr};
static const char *const XclipCopy[] = {"xclip", "-selection", "clipboard", nullptr};
static const char *const XclipServe[] = {"xclip", "-quiet", "-selection", "clipboard", nullptr};
static const char *const XselCopy[] = {"xsel", "--clipboard", "--input", nullptr};
static const char *const XselServe[] = {"xsel", "--nodetach", "--clipboard", "--input", nullptr};
static const char *const PbcopyCopy[] = {"pbcopy", nullptr};

static const ToolCommand WlCopy = {WlCopyCopy, WlCopyServe, true};
static const ToolCommand Xclip = {XclipCopy, XclipServe, false};
static const ToolCommand Xsel = {XselCopy, XselServe, false};
// Without a serve command the keeper passes over this way.
static const ToolCommand Pbcopy = {PbcopyCopy, nullptr, false};

const ToolCommand *ToolCommandFor(CopyWay way) {
    switch (way) {
    case CopyWay::WlCopy:
        return &WlCopy;
    case CopyWay::Xclip:
        return &Xclip;
    case CopyWay::Xsel:
        return &Xsel;
    case CopyWay::Pbcopy:
        return &Pbcopy;
    case CopyWay::WaylandServer:
    case CopyWay::X11Server:
        break;
    }
    return nullptr;
}

bool ServeOurselves(CopyWay way, const char *text, int clear_seconds, const Deadline &deadline,
                    const EndingSignalGuard &signals, int *signal_number) {
    if (way == CopyWay::WaylandServer) {
        return ServeWaylandClipboard(text, clear_seconds, deadline, signals, signal_number);
    }
    // A tool's way gives false here and leaves signal_number untouched.
    return way == CopyWay::X11Server &&
           ServeX11Clipboard(text, clear_seconds, deadline, signals, signal_number);
}

} // namespace quorvel
