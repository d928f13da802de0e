// SPDX-License-Identifier: MIT
// open_clipboard_win32.h --- opening the Windows clipboard, for the copy and the clear helper
#pragma once

#include <windows.h>

namespace quorvel {

// Opens the clipboard with no owner window. Another program may hold it for a moment, so a
// failed open is tried again every few milliseconds for about half a second in all. True
// when open; the caller then closes it.
bool OpenClipboardPatiently();

} // namespace quorvel
