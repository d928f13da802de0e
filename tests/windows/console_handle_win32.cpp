// SPDX-License-Identifier: MIT
// console_handle_win32.cpp --- runs a program with standard output on a console handle
//
//     console_handle output|input PROGRAM [ARGUMENTS...]
//
// Starts PROGRAM with its standard output on CONOUT$ (the console's screen, where writes land)
// or on CONIN$ (the console's input: a console handle all the same, so GetConsoleMode accepts
// it, but every write to it fails), and ends with PROGRAM's exit status; 100 when it could not
// be started. Needs a console: under wine, run it in a pseudo-terminal.
#include <windows.h>

#include <cstdio>
#include <cwchar>

// The command line after the first n arguments (unquoted ones here, but the program's).
static const wchar_t *After(const wchar_t *line, int n) {
    for (int i = 0; i < n; ++i) {
        const bool quoted = *line == L'"';
        line += quoted ? 1 : 0;
        while (*line != L'\0' && *line != (quoted ? L'"' : L' ')) {
            ++line;
        }
        line += *line == L'"' ? 1 : 0;
        while (*line == L' ') {
            ++line;
        }
    }
    return line;
}

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: console_handle output|input PROGRAM [ARGUMENTS...]\n");
        return 100;
    }
    const bool input = argv[1][0] == 'i';
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE console =
        CreateFileW(input ? L"CONIN$" : L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "no console\n");
        return 100;
    }
    static wchar_t command[32768];
    std::wcsncpy(command, After(GetCommandLineW(), 2), 32767);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = console;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::fprintf(stderr, "cannot start the program\n");
        return 100;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 100;
    GetExitCodeProcess(process.hProcess, &status);
    return static_cast<int>(status);
}
