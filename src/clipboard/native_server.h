// SPDX-License-Identifier: MIT
// native_server.h --- serving the clipboard ourselves, without an outside tool
#pragma once

namespace quorvel {

// Each takes the clipboard of its desktop with a server process of our own, which offers the
// text and marks it secret for clipboard managers, until another copy replaces it or
// clear_seconds are up (0: no clear time). They return true as soon as the server owns the
// selection, and false when it cannot serve here (no display, no such protocol, a build
// without the library, ownership refused): the caller then falls back to the tools.
bool ServeX11Clipboard(const char *text, int clear_seconds);
bool ServeWaylandClipboard(const char *text, int clear_seconds);

} // namespace quorvel
