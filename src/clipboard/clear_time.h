// SPDX-License-Identifier: MIT
// clear_time.h --- how long a copied password may stay on the clipboard
#pragma once

namespace quorvel {

// Name of the environment variable that asks for the clipboard to be cleared.
inline constexpr char ClearTimeVariable[] = "QUORVEL_CLIP_TIME";
inline constexpr int MaxClearSeconds = 3600;

// The clear time a value of QUORVEL_CLIP_TIME asks for: 1..3600 when the value is nothing but
// decimal digits naming such a number, else 0 (keep the password). Null, empty, signs, blanks,
// hexadecimal and anything out of range all give 0.
int ParseClearSeconds(const char *value);

} // namespace quorvel
