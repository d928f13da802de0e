// SPDX-License-Identifier: MIT
// server_posix.cpp --- what our own clipboard servers (X11, Wayland) have in common
#include "clipboard/server_posix.h"

#include "clipboard/timeouts.h"

#include <cerrno>

#include <poll.h>

namespace quorvel {

ServeWait WaitToServe(int display_fd, const ServeLimits &limits) {
    long left = -1;
    if (limits.clear_at != nullptr) {
        // Rounded up, so that poll() never wakes just before the time and spins.
        left = MillisecondsLeft(*limits.clear_at) + 1;
        if (left <= 1) {
            return ServeWait::TimeUp;
        }
    }
    if (limits.signal_fd < 0 && (left < 0 || left > SignalLookPeriodMilliseconds)) {
        left = SignalLookPeriodMilliseconds; // no descriptor for the signals: look now and then
    }
    pollfd waits[2] = {{display_fd, POLLIN, 0}, {limits.signal_fd, POLLIN, 0}};
    const int ready = poll(waits, limits.signal_fd >= 0 ? 2 : 1, static_cast<int>(left));
    if (ready < 0) {
        return errno == EINTR ? ServeWait::Readable : ServeWait::Failed;
    }
    if (ready > 0 && waits[1].revents != 0) {
        return ServeWait::Signalled;
    }
    return ServeWait::Readable; // or a look for signals without a descriptor: the caller loops
}

} // namespace quorvel
