// SPDX-License-Identifier: MIT
// wl_copy_file_posix.cpp --- the file under /tmp where wl-copy keeps the text it serves
#include "clipboard/tools/wl_copy_file_posix.h"

#include "clipboard/posix/children_posix.h"
#include "clipboard/posix/deadline_posix.h"
#include "clipboard/timeouts.h"

#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel {

static const char BufferFolderPrefix[] = "/tmp/wl-copy-buffer-";
static const char BufferFileName[] = "stdin";
constexpr int BufferNameLength = 6; // mkdtemp's XXXXXX

// Whether the path is /tmp/wl-copy-buffer-XXXXXX/stdin; then folder gets the folder's path.
static bool IsBufferPath(const char *path, char folder[WlCopyFileRoom]) {
    const std::size_t prefix = sizeof BufferFolderPrefix - 1;
    const std::size_t length = std::strlen(path);
    const std::size_t folder_length = prefix + BufferNameLength;
    if (length != folder_length + 1 + (sizeof BufferFileName - 1) ||
        std::strncmp(path, BufferFolderPrefix, prefix) != 0 || path[folder_length] != '/' ||
        std::strcmp(path + folder_length + 1, BufferFileName) != 0) {
        return false;
    }
    for (std::size_t i = prefix; i < folder_length; ++i) {
        if (path[i] == '/' || path[i] == '.') {
            return false;
        }
    }
    std::memcpy(folder, path, folder_length);
    folder[folder_length] = '\0';
    return true;
}

// Reads a small file of /proc into text; false when it cannot be read.
static bool ReadProcFile(const char *name, char *text, std::size_t room) {
    const int file = open(name, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    const ssize_t got = read(file, text, room - 1);
    close(file);
    if (got <= 0) {
        return false;
    }
    text[got] = '\0';
    return true;
}

// Whether the process is running cat: wl-copy's child once it has started it (just forked,
// it is still wl-copy, its output not yet the file).
static bool RunsCat(pid_t pid) {
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/comm", static_cast<int>(pid));
    char command[32];
    return ReadProcFile(name, command, sizeof command) && std::strcmp(command, "cat\n") == 0;
}

// The path of the process's standard output when it is a wl-copy buffer.
static bool WritesBuffer(pid_t pid, char path[WlCopyFileRoom]) {
    char name[64];
    std::snprintf(name, sizeof name, "/proc/%d/fd/1", static_cast<int>(pid));
    char target[WlCopyFileRoom];
    const ssize_t length = readlink(name, target, sizeof target - 1);
    if (length <= 0) {
        return false;
    }
    target[length] = '\0';
    char folder[WlCopyFileRoom];
    if (!IsBufferPath(target, folder)) {
        return false;
    }
    std::memcpy(path, target, static_cast<std::size_t>(length) + 1);
    return true;
}

enum class Look { NotYet, Found, NotABuffer };

// Looks once through the tool's children for the cat that writes its buffer.
static Look LookForBuffer(pid_t tool, char path[WlCopyFileRoom]) {
    pid_t children[MaxChildren];
    const int count = ChildrenOf(tool, children);
    for (int i = 0; i < count; ++i) {
        if (RunsCat(children[i])) {
            return WritesBuffer(children[i], path) ? Look::Found : Look::NotABuffer;
        }
    }
    return Look::NotYet;
}

static bool HasEnded(pid_t tool) {
    siginfo_t info = {};
    return waitid(P_PID, static_cast<id_t>(tool), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
           info.si_pid == tool;
}

// Whether the text is still in the pipe: nothing has read it yet.
static bool TextUnread(int pipe_end) {
    int unread = 0;
    return ioctl(pipe_end, FIONREAD, &unread) == 0 && unread > 0;
}

bool FindWlCopyFile(pid_t tool, int pipe_end, bool empty_text, long milliseconds,
                    char path[WlCopyFileRoom]) {
    path[0] = '\0';
    const Deadline give_up = DeadlineIn(milliseconds);
    for (;;) {
        // Read before looking: once the text has been read and no cat is there, the tool
        // read it itself and keeps no such file. An empty text is never in the pipe: its
        // cat waits for the end of the input, which comes only when the pipe is closed.
        const bool unread = empty_text || TextUnread(pipe_end);
        const Look look = LookForBuffer(tool, path);
        if (look != Look::NotYet) {
            if (look == Look::NotABuffer) {
                path[0] = '\0';
            }
            return look == Look::Found;
        }
        if (!unread || HasEnded(tool) || MillisecondsLeft(give_up) <= 0) {
            return false;
        }
        SleepMilliseconds(WlCopyFileLookPeriodMilliseconds);
    }
}

enum class Holds { TheText, PartOfIt, Other };

static Holds WhatItHolds(int file, const char *text) {
    struct stat info;
    const std::size_t length = std::strlen(text);
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
        info.st_size > static_cast<off_t>(length)) {
        return Holds::Other;
    }
    char chunk[256];
    std::size_t offset = 0;
    for (;;) {
        const ssize_t got = pread(file, chunk, sizeof chunk, static_cast<off_t>(offset));
        if (got < 0) {
            return Holds::Other;
        }
        if (got == 0) {
            return offset == length ? Holds::TheText : Holds::PartOfIt;
        }
        const std::size_t size = static_cast<std::size_t>(got);
        if (offset + size > length || std::memcmp(chunk, text + offset, size) != 0) {
            return Holds::Other;
        }
        offset += size;
    }
}

// wl-copy's cat may still be writing when wl-copy has just been stopped: a file that holds
// the start of the text is given a moment to be complete.
static bool HoldsText(int file, const char *text) {
    const Deadline give_up = DeadlineIn(WlCopyFileCompleteMilliseconds);
    for (;;) {
        const Holds holds = WhatItHolds(file, text);
        // A file still partly written after the wait holds the start of our text, which
        // must not stay on disk either: its writer was ended while copying.
        if (holds != Holds::PartOfIt || MillisecondsLeft(give_up) <= 0) {
            return holds != Holds::Other;
        }
        SleepMilliseconds(WlCopyFileLookPeriodMilliseconds);
    }
}

void RemoveWlCopyFile(const char *path, const char *text) {
    char folder_path[WlCopyFileRoom];
    if (path == nullptr || !IsBufferPath(path, folder_path)) {
        return;
    }
    const int folder = open(folder_path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) {
        return;
    }
    struct stat info;
    if (fstat(folder, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 077) == 0) {
        const int file = openat(folder, BufferFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (file >= 0) {
            const bool ours = HoldsText(file, text);
            close(file);
            if (ours && unlinkat(folder, BufferFileName, 0) == 0) {
                rmdir(folder_path);
            }
        }
    }
    close(folder);
}

} // namespace quorvel
