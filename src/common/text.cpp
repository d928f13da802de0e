// SPDX-License-Identifier: MIT
// text.cpp --- byte-string helpers shared by the command line and the settings file
#include "common/text.h"

#include <cstring>

namespace quorvel {

static bool IsPrintable(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte <= 0x7E;
}

void CopyPrintable(char *destination, const char *source, std::size_t n) {
    if (n == 0) {
        return;
    }
    std::memset(destination, 0, n);
    // With n = 20 at most 19 bytes are copied, so the last zero from the fill stays as terminator.
    // A NUL in source is not printable and ends the loop.
    for (std::size_t i = 0; i + 1 < n && IsPrintable(source[i]); ++i) {
        destination[i] = source[i];
    }
}

const char *FindAfter(const char *text, char ch) {
    // strchr would match the terminator itself, and found + 1 would then point past the string.
    if (ch == '\0') {
        return nullptr;
    }
    const char *found = std::strchr(text, ch);
    return found != nullptr ? found + 1 : nullptr;
}

const char *FindAfterLast(const char *text, char ch) {
    if (ch == '\0') {
        return nullptr;
    }
    // A ch at the very end gives an empty string, not nullptr.
    const char *found = std::strrchr(text, ch);
    return found != nullptr ? found + 1 : nullptr;
}

char *FindAfterLast(char *text, char ch) {
    // Without the cast to const this overload would call itself forever.
    return const_cast<char *>(FindAfterLast(static_cast<const char *>(text), ch));
}

} // namespace quorvel
