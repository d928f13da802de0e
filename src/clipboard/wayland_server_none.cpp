// SPDX-License-Identifier: MIT
// wayland_server_none.cpp --- a build without libwayland-client: wl-copy serves Wayland
#include "clipboard/native_server.h"

namespace quorvel {

bool ServeWaylandClipboard(const char *, int, const Deadline &, const EndingSignalGuard &, int *) {
    return false;
}

} // namespace quorvel
