// SPDX-License-Identifier: MIT
// descriptors_posix.h --- the text pipe to a child, and the descriptors a child must not keep
#pragma once

#include <cstddef>

namespace quorvel {

// Opens a pipe for handing text to a tool: both ends close-on-exec, so that no tool (nor the
// server it leaves behind) inherits the write end and never sees the end of the text, and the
// write end non-blocking, so that a tool that stops reading cannot hold the program up (a
// password is far smaller than the pipe's buffer). fds[0] is the read end. False on failure.
bool OpenTextPipe(int fds[2]);

// Writes all bytes to the file descriptor. A reader that has gone makes the write fail with
// EPIPE instead of raising SIGPIPE, which would end the program: SIGPIPE is blocked for the
// write and one it raised is taken off the pending set before the old mask returns. Returns
// whether every byte was written.
bool WriteWithoutSigpipe(int fd, const char *data, std::size_t length);

// Closes every descriptor from lowest up to highest, both included (highest -1: every one
// there is, above the soft limit on open files too). For a child of ours that must hold none
// of its parent's.
void CloseDescriptors(int lowest, int highest);

} // namespace quorvel
