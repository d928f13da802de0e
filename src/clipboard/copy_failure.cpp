// SPDX-License-Identifier: MIT
// copy_failure.cpp --- why a copy did not reach the clipboard, in words
#include "clipboard/clipboard.h"

namespace quorvel {

const char *CopyFailureReason(CopyFailure failure) {
    switch (failure) {
    case CopyFailure::None:
        break;
    case CopyFailure::NoDisplay:
        return "DISPLAY and WAYLAND_DISPLAY are not set";
    case CopyFailure::NoTool:
        return "no clipboard tool was found";
    case CopyFailure::Unreachable:
        return "the display could not be reached";
    case CopyFailure::TimedOut:
        return "the desktop did not answer in time";
    case CopyFailure::Busy:
        return "the clipboard stayed busy";
    case CopyFailure::Refused:
        return "the clipboard refused it";
    }
    return "";
}

CopyFailure MoreTelling(CopyFailure a, CopyFailure b) {
    return static_cast<int>(a) >= static_cast<int>(b) ? a : b;
}

} // namespace quorvel
