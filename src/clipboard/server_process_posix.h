// SPDX-License-Identifier: MIT
// server_process_posix.h --- starting a clipboard server of our own that outlives the run
#pragma once

#include "clipboard/deadline_posix.h"
#include "clipboard/ending_signals_posix.h"

#include <sys/types.h>

namespace quorvel {

// A server starts in two steps. The run forks a taker, which connects to the desktop and takes
// the clipboard while the run waits (bounded). Once the taker owns the selection it forks the
// server, reports success to the run and exits; the server carries on in the background with
// the taker's connection. The run reaps the taker, so no zombie is left, and the server is
// nobody's child of ours.
struct TakerStart {
    pid_t taker;      // in the run: the taker's process id; in the taker: 0; -1: fork failed
    int report_read;  // in the run
    int report_write; // in the taker
};

// Forks the taker. Check taker: -1 failed, 0 in the taker, above 0 in the run.
TakerStart ForkTaker();

// In the run: whether the taker reported that its server owns the selection within the start
// timeout and before the copy's deadline. A taker that fails to report in time, or that an
// ending signal interrupts (handed back in signal_number), is killed. Reaps the taker either
// way and closes the report pipe.
bool AwaitTaker(const TakerStart &start, const Deadline &deadline, const EndingSignalGuard &signals,
                int *signal_number);

// In the taker that owns the selection: forks the server and reports success. Returns only in
// the server, made a background process keeping the descriptor keep (its connection), with
// SIGPIPE ignored so that a reader that goes away cannot end it. The taker itself exits here.
void DetachServer(const TakerStart &start, int keep);

// How long the run waits for the taker (a taker that is not stuck takes milliseconds). A
// desktop that is this slow gets the tools instead: half the copy's bound, so that the tools
// still have time after it.
constexpr int TakerTimeoutMilliseconds = 1000;

} // namespace quorvel
