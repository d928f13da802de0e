// SPDX-License-Identifier: MIT
// native_server_none.cpp --- a build without the desktop libraries: the tools serve alone
#include "clipboard/native_server.h"

namespace quorvel {

bool ServeX11Clipboard(const char *, int) {
    return false;
}
bool ServeWaylandClipboard(const char *, int) {
    return false;
}

} // namespace quorvel
