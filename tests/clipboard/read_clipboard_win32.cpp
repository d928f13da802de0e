// SPDX-License-Identifier: MIT
// read_clipboard_win32.cpp --- prints the clipboard's CF_TEXT and checks the secret markers
//
// Writes the text exactly as the clipboard holds it (no line feed added) to standard output.
// Exit status: 0 when the text is there and the clipboard is marked as a secret (the monitor
// exclusion and "Clipboard Viewer Ignore" formats present, the history and cloud formats
// holding a zero DWORD); 2 when there is no text; 3 when a marker is missing or wrong (named
// on standard error).
#include <windows.h>

#include <cstdio>
#include <cstring>

static bool HasFormat(const char *name, bool zero_dword) {
    const UINT format = RegisterClipboardFormatA(name);
    if (format == 0 || !IsClipboardFormatAvailable(format)) {
        std::fprintf(stderr, "no clipboard format %s\n", name);
        return false;
    }
    if (!zero_dword) {
        return true;
    }
    HANDLE data = GetClipboardData(format);
    const void *memory = data != nullptr ? GlobalLock(data) : nullptr;
    if (memory == nullptr) {
        std::fprintf(stderr, "no data for clipboard format %s\n", name);
        return false;
    }
    DWORD value = 1;
    const bool sized = GlobalSize(data) >= sizeof value;
    if (sized) {
        std::memcpy(&value, memory, sizeof value);
    }
    GlobalUnlock(data);
    if (!sized || value != 0) {
        std::fprintf(stderr, "clipboard format %s does not hold a zero DWORD\n", name);
        return false;
    }
    return true;
}

int main() {
    if (!OpenClipboard(nullptr)) {
        std::fprintf(stderr, "cannot open the clipboard\n");
        return 2;
    }
    int status = 2;
    HANDLE text = GetClipboardData(CF_TEXT);
    const char *memory = text != nullptr ? static_cast<const char *>(GlobalLock(text)) : nullptr;
    if (memory != nullptr) {
        std::fwrite(memory, 1, strnlen(memory, GlobalSize(text)), stdout);
        GlobalUnlock(text);
        const bool marked = HasFormat("ExcludeClipboardContentFromMonitorProcessing", false) &
                            HasFormat("CanIncludeInClipboardHistory", true) &
                            HasFormat("CanUploadToCloudClipboard", true) &
                            HasFormat("Clipboard Viewer Ignore", false);
        status = marked ? 0 : 3;
    } else {
        std::fprintf(stderr, "no CF_TEXT on the clipboard\n");
    }
    CloseClipboard();
    return status;
}
