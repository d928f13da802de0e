// SPDX-License-Identifier: MIT
// clipboard.h --- the system clipboard, as plain text
#pragma once

// Replaces the clipboard's contents with the NUL-terminated text. Silent: when there is no
// clipboard, or it is busy, or the tool that serves it is missing, slow or failing, nothing
// happens. A null text does nothing. Leaves errno as it was and writes nothing to standard
// output or error.
void PutClipboardText(const char *text);
