// SPDX-License-Identifier: MIT
// text.h --- byte-string helpers shared by the command line and the settings file
#pragma once

#include <cstddef>

namespace quorvel {

// Zero-fills all n bytes of destination, then copies at most n - 1 bytes of source as long as
// they are printable ASCII (0x20..0x7E); the first other byte ends the copy. The destination
// is always a NUL-terminated printable string (for n >= 1).
void CopyPrintable(char *destination, const char *source, std::size_t n);

// The position just after the first (or last) ch in a NUL-terminated text, or nullptr when ch
// does not occur; always nullptr for ch == '\0'.
const char *FindAfter(const char *text, char ch);
const char *FindAfterLast(const char *text, char ch);
char *FindAfterLast(char *text, char ch);

} // namespace quorvel
