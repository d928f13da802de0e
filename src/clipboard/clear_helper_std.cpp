// SPDX-License-Identifier: MIT
// clear_helper_std.cpp --- no helper process: the clipboard tools' own process is ended instead
#include "clipboard/clear_helper.h"

namespace quorvel {

bool RunClearHelper(int, char **) {
    return false;
}

} // namespace quorvel
