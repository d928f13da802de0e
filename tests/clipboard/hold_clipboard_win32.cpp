// SPDX-License-Identifier: MIT
// hold_clipboard_win32.cpp --- holds the clipboard open for a while, as a busy program would
//
//     hold_clipboard MILLISECONDS
//
// Opens the clipboard with a window of its own, prints "holding" once it has it, keeps it open
// for the given time, closes it and prints "released". Wine locks the clipboard per window: a
// holder that opened it with no window would not keep another program's OpenClipboard(NULL)
// out. Exit status 2 when the clipboard could not be had within five seconds.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
    const long milliseconds = argc == 2 ? std::strtol(argv[1], nullptr, 10) : -1;
    if (milliseconds < 0) {
        std::fprintf(stderr, "usage: hold_clipboard MILLISECONDS\n");
        return 2;
    }
    HWND window =
        CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // Another program of the test (a reader that has just ended, wine's desktop) may still
    // have the clipboard for a moment.
    bool open = false;
    for (int attempt = 0; window != nullptr && !open && attempt < 500; ++attempt) {
        open = OpenClipboard(window) != 0;
        if (!open) {
            Sleep(10);
        }
    }
    if (!open) {
        std::fprintf(stderr, "cannot open the clipboard\n");
        return 2;
    }
    std::puts("holding");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(milliseconds));
    CloseClipboard();
    DestroyWindow(window);
    std::puts("released");
    return 0;
}
