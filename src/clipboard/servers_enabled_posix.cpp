// SPDX-License-Identifier: MIT
// servers_enabled_posix.cpp --- the program tries our own clipboard servers before the tools
#include "clipboard/ways_posix.h"

namespace quorvel {

bool OurServersEnabled() {
    return true;
}

} // namespace quorvel
