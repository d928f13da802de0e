// SPDX-License-Identifier: MIT
// clear_helper_posix.cpp --- no helper process: the copier clears the clipboard itself
#include "clipboard/clear_helper.h"

namespace quorvel {

bool RunClearHelper(int, char **) {
    return false;
}

} // namespace quorvel
