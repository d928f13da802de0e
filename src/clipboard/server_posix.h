// SPDX-License-Identifier: MIT
// server_posix.h --- what our own clipboard servers (X11, Wayland) have in common
//
// A server takes the clipboard, serves it from the copier process until it ends, and then
// ends its connection. Taking is quick (milliseconds); a desktop that hangs is given up by the
// run, which then lets the copier start again after it.
#pragma once

#include "clipboard/posix/deadline_posix.h"

#include <cstddef>

namespace quorvel {

// A longer text would need the incremental transfer (X11's INCR) or writes that wait on a
// reader (Wayland); a password never is, and the tools serve such a text instead.
constexpr std::size_t MaxServedLength = 4096;
// Offered beside the text, this tells clipboard managers (KDE's Klipper and those that follow
// it) not to keep the copy in their history.
constexpr char PasswordHintType[] = "x-kde-passwordManagerHint";
constexpr char PasswordHintValue[] = "secret";

enum class TakeResult {
    Taken,       // the clipboard is ours
    Unavailable, // not here: no library, no such protocol, a text too long
    Unreachable, // the display named cannot be connected to
    Refused,     // connected, but the clipboard could not be taken
};

enum class ServeEnd {
    Replaced,  // another copy took the clipboard
    TimeUp,    // the clear time is over
    Signalled, // a termination signal came (the caller takes it)
    Lost,      // the connection ended
};

// How long a server serves: until clear_at (null: no clear time), and until signal_fd
// (readable while a termination signal is pending; -1: none) becomes readable.
struct ServeLimits {
    const Deadline *clear_at;
    int signal_fd;
};

enum class ServeWait { Readable, Signalled, TimeUp, Failed };

// Sleeps, using no processor time, until the display's descriptor is readable, a termination
// signal is pending or the clear time is up.
ServeWait WaitToServe(int display_fd, const ServeLimits &limits);

} // namespace quorvel
