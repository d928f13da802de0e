// SPDX-License-Identifier: MIT
// clipboard_win32.cpp --- the clipboard through the Windows clipboard services
#include "clipboard/clipboard.h"

#include "clipboard/clear_time.h"
#include "clipboard/timeouts.h"
#include "clipboard/windows/clear_helper_win32.h"
#include "clipboard/windows/open_clipboard_win32.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace quorvel {

bool OpenClipboardPatiently() {
    // Counted by the clock: a Sleep lasts a timer tick (often 15.6 ms), not what it asks for.
    const ULONGLONG start = GetTickCount64();
    // No owner window: the contents outlive this short run.
    while (!OpenClipboard(nullptr)) {
        if (GetTickCount64() - start >= static_cast<ULONGLONG>(OpenClipboardTimeoutMilliseconds)) {
            return false;
        }
        Sleep(static_cast<DWORD>(OpenClipboardRetryMilliseconds));
    }
    return true;
}

// A movable global block holding a copy of size bytes of data, or nullptr.
static HGLOBAL CopyToGlobal(UINT flags, const void *data, SIZE_T size) {
    HGLOBAL block = GlobalAlloc(flags, size);
    if (block == nullptr) {
        return nullptr;
    }
    void *memory = GlobalLock(block);
    if (memory == nullptr) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(memory, data, size);
    GlobalUnlock(block);
    return block;
}

// Hands the block to the open clipboard; a block the clipboard did not take is freed.
static bool SetOrFree(UINT format, HGLOBAL block) {
    if (SetClipboardData(format, block) == nullptr) {
        GlobalFree(block);
        return false;
    }
    return true;
}

// Puts a zero DWORD on the open clipboard under a registered format. Clipboard history, the
// cloud clipboard and clipboard monitors look for these formats and leave the contents alone.
static void PutZeroFormat(const char *name) {
    const UINT format = RegisterClipboardFormatA(name);
    const DWORD zero = 0;
    HGLOBAL block = format != 0 ? CopyToGlobal(GMEM_MOVEABLE, &zero, sizeof zero) : nullptr;
    if (block != nullptr) {
        SetOrFree(format, block);
    }
}

// Fills the open clipboard with the text (true). When no block can be had the previous contents
// stay; when the clipboard refuses the block it is left empty (false either way).
static bool PlaceText(const char *text) {
    HGLOBAL block = CopyToGlobal(GMEM_MOVEABLE | GMEM_DDESHARE, text, std::strlen(text) + 1);
    if (block == nullptr) {
        return false;
    }
    EmptyClipboard();
    if (!SetOrFree(CF_TEXT, block)) {
        return false;
    }
    // The block now belongs to the clipboard. The password is a secret: keep it out of
    // clipboard history and the cloud clipboard.
    PutZeroFormat("ExcludeClipboardContentFromMonitorProcessing");
    PutZeroFormat("CanIncludeInClipboardHistory");
    PutZeroFormat("CanUploadToCloudClipboard");
    // Older clipboard monitors honour only this one.
    PutZeroFormat("Clipboard Viewer Ignore");
    return true;
}

CopyFailure PutClipboardText(const char *text) {
    if (text == nullptr) {
        return CopyFailure::None;
    }
    if (!OpenClipboardPatiently()) {
        return CopyFailure::Busy;
    }
    const bool placed = PlaceText(text);
    CloseClipboard();
    // Read at once: it counts our own changes, and any later copy changes it. Zero means the
    // number cannot be had here, and then nothing could tell our copy from another.
    const DWORD sequence = GetClipboardSequenceNumber();
    const int seconds = ParseClearSeconds(std::getenv(ClearTimeVariable));
    if (placed && sequence != 0 && seconds > 0) {
        StartClearHelper(sequence, seconds);
    }
    return placed ? CopyFailure::None : CopyFailure::Refused;
}

} // namespace quorvel
