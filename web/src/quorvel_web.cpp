// SPDX-License-Identifier: MIT
// quorvel_web.cpp --- what the page needs beyond the C library, from the program's own code
//
// The page reads seeds and lengths with the command line's conversion and starts from the
// default character set, so that both come from the same code as the program's and cannot drift.
#include "common/number.h"
#include "generator/char_table.h"

#include <cstdint>

extern "C" std::int32_t quorvel_web_read_number(const char *text) {
    int range_error = 0; // the page clamps as the program does and has no errno line to show
    return quorvel::ConvertNumber(text, range_error);
}

extern "C" const char *quorvel_web_default_use_string() {
    return quorvel::DefaultUseString;
}
