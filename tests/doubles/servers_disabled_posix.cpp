// SPDX-License-Identifier: MIT
// servers_disabled_posix.cpp --- a test program that copies with the desktop's tools alone
//
// Linked in place of the program's servers_enabled_posix.cpp: the tables with stand-in tools
// must reach the tools wherever a real display happens to answer on the name they give.
#include "clipboard/ways_posix.h"

namespace quorvel {

bool OurServersEnabled() {
    return false;
}

} // namespace quorvel
