// SPDX-License-Identifier: MIT
// xcb_library_posix.h --- libxcb, opened only when the clipboard is wanted
#pragma once

#include <xcb/xcb.h>

namespace quorvel {

// Opens libxcb for our X11 server; false where it cannot be had (the tools serve then).
bool OpenXcbLibrary();

} // namespace quorvel
