// SPDX-License-Identifier: MIT
// clear_helper_win32.h --- starting the process that clears a copied password later
#pragma once

#include <windows.h>

namespace quorvel {

// Starts the clear helper (clear_helper.h) for the copy that left the clipboard at the given
// sequence number, to run after the given seconds. Silent when it cannot be started.
void StartClearHelper(DWORD sequence, int seconds);

} // namespace quorvel
