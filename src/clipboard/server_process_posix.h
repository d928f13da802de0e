// SPDX-License-Identifier: MIT
// server_process_posix.h --- starting a clipboard server of our own that outlives the run
#pragma once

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
// timeout. A taker that fails to report in time is killed. Reaps the taker either way and
// closes the report pipe.
bool AwaitTaker(const TakerStart &start);

// In the taker that owns the selection: forks the server and reports success. Returns only in
// the server, made a background process keeping the descriptor keep (its connection), with
// SIGPIPE ignored so that a reader that goes away cannot end it. The taker itself exits here.
void DetachServer(const TakerStart &start, int keep);

// How long the run waits for the taker. A desktop that is this slow gets the tools instead.
constexpr int TakerTimeoutMilliseconds = 2000;

} // namespace quorvel
