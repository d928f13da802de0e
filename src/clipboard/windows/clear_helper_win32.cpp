// SPDX-License-Identifier: MIT
// clear_helper_win32.cpp --- empties the clipboard later, if it still holds our copy
//
// The run itself ends at once, so the waiting is done by a detached copy of this program. It
// gets only the clipboard's sequence number after the copy and the seconds to wait, never the
// password: when the time is up and the number is unchanged, nothing else has been copied
// since, and emptying the clipboard removes only what we put there.
#include "clipboard/clear_helper.h"

#include "clipboard/clear_time.h"
#include "clipboard/timeouts.h"
#include "clipboard/windows/clear_helper_win32.h"
#include "clipboard/windows/open_clipboard_win32.h"

#include <windows.h>

#include <cstring>
#include <cwchar>

namespace quorvel {

// The helper's first argument. It begins with a control character, so no command line a user
// types starts the helper, and every such command line runs as it always has.
static const char HelperMarker[] = "\x1F"
                                   "clear-clipboard";
static const wchar_t HelperMarkerWide[] = L"\x1F"
                                          L"clear-clipboard";

// Room for a program path as long as Windows allows, and the arguments after it.
constexpr DWORD PathRoom = 32768;
constexpr DWORD CommandRoom = PathRoom + 64;
constexpr ULONGLONG CheckMilliseconds = ClearHelperLookPeriodMilliseconds;

// A sequence number written by StartClearHelper: 1 to 10 decimal digits, 1 to 2^32 - 1.
static bool ReadSequence(const char *text, DWORD &sequence) {
    unsigned long long value = 0;
    std::size_t digits = 0;
    for (const char *p = text; *p != '\0'; ++p, ++digits) {
        if (*p < '0' || *p > '9' || digits == 10) {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(*p - '0');
    }
    // 0 is what GetClipboardSequenceNumber gives when it cannot tell, so never a copy of ours.
    if (digits == 0 || value == 0 || value > 0xFFFFFFFFull) {
        return false;
    }
    sequence = static_cast<DWORD>(value);
    return true;
}

// Waits out the clear time while the clipboard still holds our copy, looking once a second:
// a helper whose copy has been replaced can clear nothing, and ends at once instead of
// sleeping out its time (several runs in a row would otherwise leave a helper each). True
// when the time is up with our copy still there.
static bool WaitWhileOurs(DWORD sequence, int seconds) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
    for (;;) {
        if (GetClipboardSequenceNumber() != sequence) {
            return false;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= end) {
            return true;
        }
        const ULONGLONG left = end - now;
        Sleep(static_cast<DWORD>(left < CheckMilliseconds ? left : CheckMilliseconds));
    }
}

bool RunClearHelper(int argc, char **argv) {
    // The helper is started detached, without a console; a run typed at a console (where the
    // marker's control byte can be typed too) is an ordinary run.
    if (argc != 4 || std::strcmp(argv[1], HelperMarker) != 0 || GetConsoleWindow() != nullptr) {
        return false;
    }
    DWORD sequence = 0;
    const int seconds = ParseClearSeconds(argv[3]);
    if (!ReadSequence(argv[2], sequence) || seconds == 0) {
        return true;
    }
    if (!WaitWhileOurs(sequence, seconds)) {
        return true;
    }
    if (OpenClipboardPatiently()) {
        // Checked while we hold the clipboard, so nothing can be copied in between.
        if (GetClipboardSequenceNumber() == sequence) {
            EmptyClipboard();
        }
        CloseClipboard();
    }
    return true;
}

// Appends the decimal digits of value at text[length]; returns the new length.
static DWORD AppendNumber(wchar_t *text, DWORD length, DWORD value) {
    wchar_t digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        text[length++] = digits[--count];
    }
    return length;
}

static DWORD AppendText(wchar_t *text, DWORD length, const wchar_t *more) {
    for (const wchar_t *p = more; *p != L'\0'; ++p) {
        text[length++] = *p;
    }
    return length;
}

void StartClearHelper(DWORD sequence, int seconds) {
    wchar_t path[PathRoom];
    const DWORD path_length = GetModuleFileNameW(nullptr, path, PathRoom);
    if (path_length == 0 || path_length >= PathRoom) {
        return;
    }
    // A path holds no quotes, so quoting it keeps blanks in it from splitting it.
    wchar_t command[CommandRoom];
    DWORD length = AppendText(command, 0, L"\"");
    length = AppendText(command, length, path);
    length = AppendText(command, length, L"\" ");
    length = AppendText(command, length, HelperMarkerWide);
    length = AppendText(command, length, L" ");
    length = AppendNumber(command, length, sequence);
    length = AppendText(command, length, L" ");
    length = AppendNumber(command, length, static_cast<DWORD>(seconds));
    command[length] = L'\0';

    // The helper works in the program's own folder, which is in use while it runs anyway; in
    // the caller's current folder it would keep that folder from being removed or renamed.
    wchar_t folder[PathRoom];
    std::memcpy(folder, path, (path_length + 1) * sizeof path[0]);
    if (wchar_t *last = std::wcsrchr(folder, L'\\')) {
        last[1] = L'\0';
    }

    // Detached: no console and so no window; no handle inherited, so a pipe the run writes to
    // ends with the run. Out of the caller's job where the job allows it, so that a job that
    // ends its processes with the run does not end the helper too.
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const DWORD flags = DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP;
    if (CreateProcessW(path, command, nullptr, nullptr, FALSE, flags | CREATE_BREAKAWAY_FROM_JOB,
                       nullptr, folder, &startup, &process) ||
        CreateProcessW(path, command, nullptr, nullptr, FALSE, flags, nullptr, folder, &startup,
                       &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

} // namespace quorvel
