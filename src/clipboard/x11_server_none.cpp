// SPDX-License-Identifier: MIT
// x11_server_none.cpp --- a build without libxcb: the tools serve the X11 clipboard
#include "clipboard/native_server.h"

namespace quorvel {

bool ServeX11Clipboard(const char *, int, const Deadline &, const EndingSignalGuard &, int *) {
    return false;
}

} // namespace quorvel
