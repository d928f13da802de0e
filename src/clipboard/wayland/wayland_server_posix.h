// SPDX-License-Identifier: MIT
// wayland_server_posix.h --- serving the Wayland clipboard ourselves, through wlroots' data-control
//
// Compositors built on wlroots (sway, Hyprland) and KDE's let a client without a window set the
// selection through zwlr_data_control_manager_v1. Our source offers the text under the usual
// text types and "secret" under the password hint type (server_posix.h). GNOME and weston
// offer no data-control: our X11 server serves them through Xwayland.
#pragma once

#include "clipboard/server_posix.h"

#include <cstddef>

struct wl_display;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_source_v1;
struct zwlr_data_control_offer_v1;

namespace quorvel {

struct WaylandServer {
    wl_display *display;
    wl_seat *seat;
    zwlr_data_control_manager_v1 *manager;
    zwlr_data_control_device_v1 *device;
    zwlr_data_control_source_v1 *source;
    zwlr_data_control_offer_v1 *selection; // the latest the device saw; null: empty
    bool cancelled; // another copy replaced ours, or the compositor refused it
    bool finished;  // the device is gone (its seat went away)
    const char *text;
    std::size_t length;
};

// Connects to $WAYLAND_DISPLAY (libwayland-client opened at this point) and sets our source
// as the selection. On anything but Taken nothing is left open.
TakeResult TakeWaylandClipboard(WaylandServer &server, const char *text);

// Serves pastes until our source is cancelled (another copy), the connection ends, the clear
// time is up or a termination signal is pending.
ServeEnd ServeWaylandClipboard(WaylandServer &server, const ServeLimits &limits);

// Ends the server: with give_up, first destroys our source, which empties the clipboard only
// while it still holds our copy (setting an empty selection would also clear a copy made
// meanwhile).
void EndWaylandServer(WaylandServer &server, bool give_up);

} // namespace quorvel
