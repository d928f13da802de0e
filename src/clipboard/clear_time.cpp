// SPDX-License-Identifier: MIT
// clear_time.cpp --- how long a copied password may stay on the clipboard
#include "clipboard/clear_time.h"

namespace quorvel {

// Read strictly by hand rather than with the command line's number conversion: the clear time
// is an opt-in, so an odd value must quietly mean "keep", and it must never leave an error
// number that would change the run's exit status.
int ParseClearSeconds(const char *value) {
    if (value == nullptr || value[0] == '\0') {
        return 0;
    }
    int seconds = 0;
    for (const char *p = value; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return 0;
        }
        seconds = seconds * 10 + (*p - '0');
        if (seconds > MaxClearSeconds) {
            return 0;
        }
    }
    return seconds;
}

} // namespace quorvel
