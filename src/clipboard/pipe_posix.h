// SPDX-License-Identifier: MIT
// pipe_posix.h --- handing text to a child process: a pipe, and no other descriptor
#pragma once

#include <cstddef>

// Writes all bytes to the file descriptor. A reader that has gone makes the write fail with
// EPIPE instead of raising SIGPIPE, which would end the program: SIGPIPE is blocked for the
// write and one it raised is taken off the pending set before the old mask returns. Returns
// whether every byte was written; errno tells why not.
bool WriteWithoutSigpipe(int fd, const char *data, std::size_t length);

// Marks every open descriptor from lowest up close-on-exec, so that a program started next
// inherits none of them; for C libraries whose posix_spawn cannot close them in the child.
// Leaves errno alone.
void MarkCloseOnExecFrom(int lowest);

// Closes every descriptor from lowest up (in a child of ours that must hold none of its
// parent's). Leaves errno alone.
void CloseDescriptorsFrom(int lowest);
