// SPDX-License-Identifier: MIT
// console_std.cpp --- no console of its own: the terminal takes the UTF-8 bytes as they are
#include "app/console.h"

#include <cerrno>

namespace quorvel {

bool OutputIsConsole() {
    return false;
}

int WriteConsoleText(const char *, std::size_t) {
    return EBADF;
}

} // namespace quorvel
