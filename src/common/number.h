// SPDX-License-Identifier: MIT
// number.h --- the one numeric conversion used for seeds and lengths
#pragma once

#include <cstdint>

namespace quorvel {

// Converts like strtol(text, nullptr, 0) on a C library whose long is 32 bits, whatever the
// width of long here: white space, sign, 0x / 0 prefixes, stop at the first misfit, no digits
// give 0. A value outside the 32-bit range is clamped and sets error to ERANGE; otherwise error
// is left as it is, so one variable collects the range errors of a whole reading.
std::int32_t ConvertNumber(const char *text, int &error);

} // namespace quorvel
