// SPDX-License-Identifier: MIT
// ways_posix.cpp --- the ways of copying, best first: our own servers, then the desktop's tools
#include "clipboard/ways_posix.h"

#include <iterator>

namespace quorvel {

// A type, so that wl-copy guesses none: guessing runs helpers (xdg-mime and others) on a
// temporary file that holds the password.
static const char *const WlCopyCopy[] = {"wl-copy", "--type", "text/plain", nullptr};
// With --foreground wl-copy stays as our child instead of forking into the background, so ending
// that process ends its hold on the clipboard.
static const char *const WlCopyForeground[] = {"wl-copy", "--foreground", "--type", "text/plain",
                                               nullptr};
// Without --no-newline, wl-paste may add a line end that the copied text never had.
static const char *const WlPaste[] = {"wl-paste", "--no-newline", "--type", "text/plain", nullptr};
static const char *const WlCopyClear[] = {"wl-copy", "--clear", nullptr};
static const char *const XclipCopy[] = {"xclip", "-selection", "clipboard", nullptr};
// -quiet keeps xclip in the foreground, as --nodetach does for xsel below.
static const char *const XclipForeground[] = {"xclip", "-quiet", "-selection", "clipboard",
                                              nullptr};
static const char *const XselCopy[] = {"xsel", "--clipboard", "--input", nullptr};
static const char *const XselForeground[] = {"xsel", "--nodetach", "--clipboard", "--input",
                                             nullptr};
static const char *const PbcopyCopy[] = {"pbcopy", nullptr};

// Best first. Adding a tool is adding its row.
static const CopyWay Ways[] = {
    {"our Wayland server", Desktop::Wayland, OurServer::Wayland, nullptr, nullptr, false, nullptr,
     nullptr},
    {"our X11 server", Desktop::X11, OurServer::X11, nullptr, nullptr, false, nullptr, nullptr},
    {"wl-copy", Desktop::Wayland, OurServer::None, WlCopyCopy, WlCopyForeground, true, WlPaste,
     WlCopyClear},
    {"xclip", Desktop::X11, OurServer::None, XclipCopy, XclipForeground, false, nullptr, nullptr},
    {"xsel", Desktop::X11, OurServer::None, XselCopy, XselForeground, false, nullptr, nullptr},
    {"pbcopy", Desktop::Pasteboard, OurServer::None, PbcopyCopy, nullptr, false, nullptr, nullptr},
};
// ChooseCopyWays fills a caller's array of MaxCopyWays without a bounds check, so a new row must
// come with a larger constant.
static_assert(std::size(Ways) == MaxCopyWays);

static bool IsSet(const char *value) {
    return value != nullptr && value[0] != '\0';
}

static bool IsHere(Desktop desktop, const CopyPlace &place) {
    // Tested first, so a DISPLAY set on macOS brings in no X11 way.
    if (place.has_pasteboard) {
        return desktop == Desktop::Pasteboard;
    }
    switch (desktop) {
    case Desktop::Wayland:
        return IsSet(place.wayland_display);
    case Desktop::X11:
        return IsSet(place.x_display);
    case Desktop::Pasteboard:
        break;
    }
    return false;
}

int ChooseCopyWays(const CopyPlace &place, const CopyWay *ways[MaxCopyWays]) {
    int count = 0;
    for (const CopyWay &way : Ways) {
        // The table's order is kept. With both displays set and our_servers true, five rows match:
        // our Wayland and X11 servers, wl-copy, xclip, xsel; with our_servers false, only the last
        // three.
        if (IsHere(way.desktop, place) && (place.our_servers || way.server == OurServer::None)) {
            // The pointers refer to the static table and stay valid; entries from count on are
            // left untouched.
            ways[count++] = &way;
        }
    }
    return count;
}

} // namespace quorvel
