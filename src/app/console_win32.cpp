// SPDX-License-Identifier: MIT
// console_win32.cpp --- text for a Windows console, written as UTF-16
//
// A console shows bytes in its own code page (437, 850, 932 or 1252 by default), so the UTF-8
// Japanese texts written as bytes would read as mojibake. WriteConsoleW shows them on every
// console from Windows 7 on and changes nothing global (no chcp), so there is nothing to put
// back when the run is interrupted or when other programs share the console.
#include "app/console.h"

#include <windows.h>

#include <cerrno>

namespace quorvel {

// Bytes converted per WriteConsoleW call. A chunk's characters fit in as many UTF-16 units,
// and twice that with a carriage return before every line feed.
constexpr int ChunkBytes = 1024;

bool OutputIsConsole() {
    // NUL is a character device too, so the file type would not tell; only a console has a
    // console mode.
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    return output != nullptr && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode);
}

// The chunk's length: at most ChunkBytes, not cutting a UTF-8 sequence in two.
static int ChunkLength(const char *text, std::size_t size) {
    if (size <= static_cast<std::size_t>(ChunkBytes)) {
        return static_cast<int>(size);
    }
    int length = ChunkBytes;
    for (int back = 0; back < 3 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80;
         ++back) {
        --length;
    }
    return length;
}

// UTF-16 of the chunk. Text that is not UTF-8 comes from the ANSI code page: a program path on
// a Windows that ignores the manifest's UTF-8 code page hands argv over in it.
static int ToWide(const char *text, int length, wchar_t *wide) {
    int count = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, length, wide, ChunkBytes);
    if (count == 0) {
        count = MultiByteToWideChar(CP_ACP, 0, text, length, wide, ChunkBytes);
    }
    return count;
}

// The error number the C runtime gives a failed write of the same kind.
static int ErrorNumber(DWORD error) {
    switch (error) {
    case ERROR_INVALID_HANDLE:
    case ERROR_ACCESS_DENIED:
        return EBADF;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    default:
        return EIO;
    }
}

static int WriteAll(HANDLE output, const wchar_t *wide, int count) {
    while (count > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(output, wide, static_cast<DWORD>(count), &written, nullptr)) {
            return ErrorNumber(GetLastError());
        }
        if (written == 0) {
            return EIO;
        }
        wide += written;
        count -= static_cast<int>(written);
    }
    return 0;
}

int WriteConsoleText(const char *text, std::size_t size) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    while (size > 0) {
        const int length = ChunkLength(text, size);
        wchar_t wide[ChunkBytes];
        const int count = ToWide(text, length, wide);
        if (count == 0) {
            return EILSEQ;
        }
        // Line ends as a text-mode stream writes them to the console.
        wchar_t lines[2 * ChunkBytes];
        int line_count = 0;
        for (int i = 0; i < count; ++i) {
            if (wide[i] == L'\n') {
                lines[line_count++] = L'\r';
            }
            lines[line_count++] = wide[i];
        }
        if (const int error = WriteAll(output, lines, line_count); error != 0) {
            return error;
        }
        text += length;
        size -= static_cast<std::size_t>(length);
    }
    return 0;
}

} // namespace quorvel
