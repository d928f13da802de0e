// number.cpp --- strtol with a 32-bit result on every platform
#include "common/number.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

std::int32_t ConvertNumber(const char *text) {
    // long long is at least 64 bits everywhere, so every 32-bit overflow is visible here; a value
    // beyond even that range comes back clamped with ERANGE already set by the library.
    const long long value = std::strtoll(text, nullptr, 0);
    if (value > INT32_MAX) {
        errno = ERANGE;
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        errno = ERANGE;
        return INT32_MIN;
    }
    return static_cast<std::int32_t>(value);
}
