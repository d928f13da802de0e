// SPDX-License-Identifier: MIT
// wayland_library_posix.h --- libwayland-client, opened only when the clipboard is wanted
#pragma once

#include <wayland-client.h>
#include <wlr-data-control-client.h>

namespace quorvel {

// Opens libwayland-client for our Wayland server; false where it cannot be had.
bool OpenWaylandLibrary();

} // namespace quorvel
