// SPDX-License-Identifier: MIT
// console.h --- standard output when it is a console window
#pragma once

#include <cstddef>

namespace quorvel {

// True when standard output is a console: one that shows text as characters rather than
// storing bytes. Files, pipes and the NUL device are not consoles. Always false where the
// terminal takes the program's UTF-8 bytes as they are (POSIX).
bool OutputIsConsole();

// Writes size bytes of the program's text (UTF-8; line feeds as in a text-mode stream) to the
// console, so that it reads right whatever the console's code page. Returns 0 when all of it
// was written, else the error number the C runtime gives a failed write of the same kind. Only
// for a console (OutputIsConsole()).
int WriteConsoleText(const char *text, std::size_t size);

} // namespace quorvel
