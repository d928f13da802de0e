// clipboard_win32.cpp --- the clipboard through the Windows clipboard services
#include "clipboard/clipboard.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

// Puts a zero DWORD on the open clipboard under a registered format. Clipboard history, the
// cloud clipboard and clipboard monitors look for these formats and leave the contents alone.
static void PutZeroFormat(const char *name) {
    const UINT format = RegisterClipboardFormatA(name);
    if (format == 0) {
        return;
    }
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
    if (block == nullptr) {
        return;
    }
    void *memory = GlobalLock(block);
    if (memory == nullptr) {
        GlobalFree(block);
        return;
    }
    const DWORD zero = 0;
    std::memcpy(memory, &zero, sizeof zero);
    GlobalUnlock(block);
    if (SetClipboardData(format, block) == nullptr) {
        GlobalFree(block);
    }
}

// Fills the open clipboard with the text; on failure the previous contents stay.
static void PlaceText(const char *text) {
    const SIZE_T size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (block == nullptr) {
        return;
    }
    void *memory = GlobalLock(block);
    if (memory == nullptr) {
        GlobalFree(block);
        return;
    }
    std::memcpy(memory, text, size);
    GlobalUnlock(block);
    EmptyClipboard();
    if (SetClipboardData(CF_TEXT, block) == nullptr) {
        GlobalFree(block);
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
