// SPDX-License-Identifier: MIT
// put_clipboard_win32.cpp --- copies a text to the clipboard, as any other program would
//
//     put_clipboard TEXT
//
// Replaces the clipboard's contents with TEXT as CF_TEXT. Exit status 2 when it could not.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: put_clipboard TEXT\n");
        return 2;
    }
    const SIZE_T size = std::strlen(argv[1]) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    void *memory = block != nullptr ? GlobalLock(block) : nullptr;
    if (memory == nullptr || !OpenClipboard(nullptr)) {
        std::fprintf(stderr, "cannot copy to the clipboard\n");
        return 2;
    }
    std::memcpy(memory, argv[1], size);
    GlobalUnlock(block);
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_TEXT, block) != nullptr;
    CloseClipboard();
    if (!placed) {
        std::fprintf(stderr, "cannot copy to the clipboard\n");
        return 2;
    }
    return 0;
}
