// SPDX-License-Identifier: MIT
// native_server_none.cpp --- no server of our own: the tools serve every clipboard
//
// For a program built without our servers even where the libraries are there (the tests of
// the tool fallback): linked before the clipboard library, these definitions keep the linker
// from taking the servers out of it.
#include "clipboard/native_server.h"

namespace quorvel {

bool ServeX11Clipboard(const char *, int, const Deadline &, const EndingSignalGuard &, int *) {
    return false;
}
bool ServeWaylandClipboard(const char *, int, const Deadline &, const EndingSignalGuard &, int *) {
    return false;
}

} // namespace quorvel
