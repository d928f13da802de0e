// SPDX-License-Identifier: MIT
// number.cpp --- strtol with a 32-bit result on every platform
#include "common/number.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace quorvel {

// C23 libraries (glibc 2.38 and later) read a 0b prefix as binary. Seeds and lengths must
// convert the same everywhere, and the classic rule reads "0b101" as 0 followed by a misfit.
static bool HasBinaryPrefix(const char *text) {
    while (std::isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    if (*text == '+' || *text == '-') {
        ++text;
    }
    return text[0] == '0' && (text[1] == 'b' || text[1] == 'B');
}

std::int32_t ConvertNumber(const char *text, int &error) {
    if (HasBinaryPrefix(text)) {
        return 0;
    }
    // long long is at least 64 bits everywhere, so every 32-bit overflow is visible here; a value
    // beyond even that range comes back clamped to the 64-bit limits, which are out of range too.
    const long long value = std::strtoll(text, nullptr, 0);
    if (value > INT32_MAX) {
        error = ERANGE;
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        error = ERANGE;
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace quorvel
