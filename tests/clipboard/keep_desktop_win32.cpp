// SPDX-License-Identifier: MIT
// keep_desktop_win32.cpp --- keeps wine's desktop up while the Windows build's tests run
//
// Without a display, wine gives the clipboard a desktop window that it makes anew, waiting
// several seconds for a desktop process that cannot start, whenever the last program using it
// has ended. Clipboard runs in the tests would each pay that wait. This program makes the
// desktop once, prints "ready" and stays until the wineserver is stopped.
#include <windows.h>

#include <cstdio>

int main() {
    GetDesktopWindow();
    std::puts("ready");
    std::fflush(stdout);
    for (;;) {
        Sleep(INFINITE);
    }
}
