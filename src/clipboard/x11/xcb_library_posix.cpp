// SPDX-License-Identifier: MIT
// xcb_library_posix.cpp --- libxcb, opened only when the clipboard is wanted
#include "clipboard/x11/xcb_library_posix.h"

namespace quorvel {

bool OpenXcbLibrary() {
    return true;
}

} // namespace quorvel
