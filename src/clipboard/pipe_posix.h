// pipe_posix.h --- writing to a pipe whose reader may already be gone
#pragma once

#include <cstddef>

// Writes all bytes to the file descriptor. A reader that has gone makes the write fail with
// EPIPE instead of raising SIGPIPE, which would end the program: SIGPIPE is blocked for the
// write and one it raised is taken off the pending set before the old mask returns. Returns
// whether every byte was written; errno tells why not.
bool WriteWithoutSigpipe(int fd, const char *data, std::size_t length);
