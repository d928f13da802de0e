// SPDX-License-Identifier: MIT
// server_process_posix.cpp --- starting a clipboard server of our own that outlives the run
#include "clipboard/server_process_posix.h"

#include "clipboard/background_posix.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel {

constexpr char TakenByte = 'T';
// How often the wait for the taker looks for an ending signal.
constexpr long SignalLookMilliseconds = 10;

TakerStart ForkTaker() {
    TakerStart start = {-1, -1, -1};
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        return start;
    }
    start.taker = fork();
    if (start.taker == 0) {
        close(report[0]);
        start.report_write = report[1];
        return start;
    }
    close(report[1]);
    if (start.taker < 0) {
        close(report[0]);
        return start;
    }
    start.report_read = report[0];
    return start;
}

// The report byte, or false on timeout (the taker's own or the copy's deadline, whichever
// comes first), on an ending signal (set in signal_number), on a taker that ended without a
// report, or on an error.
static bool ReadReport(int report, const Deadline &deadline, const EndingSignalGuard &signals,
                       int *signal_number) {
    const Deadline give_up = Sooner(DeadlineIn(TakerTimeoutMilliseconds), deadline);
    for (;;) {
        *signal_number = WaitForSignal(signals, 0);
        if (*signal_number != 0) {
            return false;
        }
        long left = MillisecondsLeft(give_up);
        if (left <= 0) {
            return false;
        }
        if (left > SignalLookMilliseconds) {
            left = SignalLookMilliseconds;
        }
        pollfd wait = {report, POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (ready > 0) {
            char byte = 0;
            return read(report, &byte, 1) == 1 && byte == TakenByte;
        }
    }
}

bool AwaitTaker(const TakerStart &start, const Deadline &deadline, const EndingSignalGuard &signals,
                int *signal_number) {
    const bool taken = ReadReport(start.report_read, deadline, signals, signal_number);
    close(start.report_read);
    if (!taken) {
        kill(start.taker, SIGKILL);
    }
    int status = 0;
    while (waitpid(start.taker, &status, 0) < 0 && errno == EINTR) {
    }
    return taken;
}

void DetachServer(const TakerStart &start, int keep) {
    const pid_t server = fork();
    if (server != 0) {
        // The taker: only _exit from here on, the run's buffered output is not ours to flush.
        if (server > 0) {
            const char byte = TakenByte;
            (void)!write(start.report_write, &byte, 1);
        }
        _exit(0);
    }
    close(start.report_write);
    if (!BecomeBackgroundProcess(keep)) {
        _exit(0);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace quorvel
