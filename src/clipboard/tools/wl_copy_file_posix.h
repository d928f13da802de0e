// SPDX-License-Identifier: MIT
// wl_copy_file_posix.h --- the file under /tmp where wl-copy keeps the text it serves
//
// wl-copy 2.1 has a child (cat) copy its standard input into /tmp/wl-copy-buffer-XXXXXX/stdin
// and serves from that file. It removes the file when it is replaced or its compositor goes
// away, but not when it is ended by a signal or fails after copying: then it is ours to remove,
// and only the one this tool opened, never another copy's.
#pragma once

#include <sys/types.h>

namespace quorvel {

constexpr int WlCopyFileRoom = 64;

// Finds the file wl-copy (process tool) writes the text into: while the pipe that hands it the
// text (pipe_end, our write end) is still open, its child cat is still writing, and
// /proc/TOOL/task/TOOL/children names that child and /proc/CHILD/fd/1 the file. Looks for at
// most the given milliseconds, and stops early when the tool has ended, or has read the text
// with no cat to be seen (a wl-copy that keeps no such file; an empty text cannot tell that,
// so for one it looks the whole time). True with the path when found.
bool FindWlCopyFile(pid_t tool, int pipe_end, bool empty_text, long milliseconds,
                    char path[WlCopyFileRoom]);

// Removes the file found above and its folder, if it is still what it was: a regular file
// holding the text (or, when its writer was ended while copying, the start of it), in a
// folder /tmp/wl-copy-buffer-XXXXXX that only we can enter.
// Anything else (an empty path, another text, another folder) is left alone.
void RemoveWlCopyFile(const char *path, const char *text);

} // namespace quorvel
