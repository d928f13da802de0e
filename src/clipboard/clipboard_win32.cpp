// clipboard_win32.cpp --- the clipboard through the Windows clipboard services
#include "clipboard/clipboard.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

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

// Fills the open clipboard with the text; on failure the previous contents stay.
static void PlaceText(const char *text) {
    HGLOBAL block = CopyToGlobal(GMEM_MOVEABLE | GMEM_DDESHARE, text, std::strlen(text) + 1);
    if (block == nullptr) {
        return;
    }
    EmptyClipboard();
    if (!SetOrFree(CF_TEXT, block)) {
        return;
    }
    // The block now belongs to the clipboard. The password is a secret: keep it out of
    // clipboard history and the cloud clipboard.
    PutZeroFormat("ExcludeClipboardContentFromMonitorProcessing");
    PutZeroFormat("CanIncludeInClipboardHistory");
    PutZeroFormat("CanUploadToCloudClipboard");
}

void PutClipboardText(const char *text) {
    if (text == nullptr) {
        return;
    }
    const int saved_errno = errno;
    // No owner window: the contents outlive this short run.
    if (OpenClipboard(nullptr)) {
        PlaceText(text);
        CloseClipboard();
    }
    errno = saved_errno;
}
