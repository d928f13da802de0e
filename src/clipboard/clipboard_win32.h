// SPDX-License-Identifier: MIT
// clipboard_win32.h --- what the Windows copy and the clear helper share
#pragma once

#include <windows.h>

namespace quorvel {

// Opens the clipboard with no owner window. Another program may hold it for a moment, so a
// failed open is tried again every few milliseconds for about half a second in all. True
// when open; the caller then closes it.
bool OpenClipboardPatiently();

// Starts the clear helper (clear_helper.h) for the copy that left the clipboard at the given
// sequence number, to run after the given seconds. Silent when it cannot be started.
void StartClearHelper(DWORD sequence, int seconds);

} // namespace quorvel
