// SPDX-License-Identifier: MIT
// x11_server_posix.h --- serving the X11 clipboard ourselves, through libxcb
//
// Our server owns the CLIPBOARD selection and answers each request for it with the text, or
// with "secret" for the password hint type (server_posix.h). Through Xwayland it serves the
// Wayland clients of GNOME and weston as well.
#pragma once

#include "clipboard/server_posix.h"

#include <cstddef>
#include <cstdint>

struct xcb_connection_t;

namespace quorvel {

constexpr int X11AtomCount = 8;

struct X11Server {
    xcb_connection_t *connection;
    std::uint32_t window;
    std::uint32_t atoms[X11AtomCount];
    std::uint32_t owned_since; // the server time we took the selection with
    const char *text;
    std::size_t length;
};

// Connects to $DISPLAY (libxcb opened at this point) and takes the selection with a window of
// our own. On anything but Taken nothing is left open.
TakeResult TakeX11Clipboard(X11Server &server, const char *text);

// Answers requests until the selection is taken by another client, the connection ends, the
// clear time is up or a termination signal is pending.
ServeEnd ServeX11Clipboard(X11Server &server, const ServeLimits &limits);

// Ends the server: with give_up, first empties the clipboard if it still holds our copy (a
// compositor that keeps copies, such as mutter, would otherwise offer the password again).
void EndX11Server(X11Server &server, bool give_up);

} // namespace quorvel
