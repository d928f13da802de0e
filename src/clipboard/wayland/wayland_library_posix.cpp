// SPDX-License-Identifier: MIT
// wayland_library_posix.cpp --- libwayland-client, opened only when the clipboard is wanted
#include "clipboard/wayland/wayland_library_posix.h"

// The protocol's interface tables, generated as C: compiled here as C++, after the header that
// declares them with external linkage, so that they get the same compiler flags (hardening
// included) as the rest of the program.
#include <wlr-data-control-protocol.c>

namespace quorvel {

bool OpenWaylandLibrary() {
    return true;
}

} // namespace quorvel
