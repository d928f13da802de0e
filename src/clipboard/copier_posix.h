// SPDX-License-Identifier: MIT
// copier_posix.h --- the one process of ours behind a copy: it copies, says so, then serves
//
// The run forks the copier and waits for its report on one pipe (the ready pipe). The copier
// becomes a background process at once (its own session, "/" as its folder, none of the
// caller's descriptors, its arguments and environment wiped from /proc), then tries the ways
// in turn within the copy's deadline: each of our servers takes the clipboard and serves it
// itself; each tool is run with the text. It reports ready (or failed, and why), then serves,
// or watches its tool until the copy is replaced, the clear time is up or a termination
// signal comes, ends what it started and exits.
#pragma once

#include "clipboard/clipboard.h"
#include "clipboard/posix/deadline_posix.h"
#include "clipboard/ways_posix.h"

namespace quorvel {

struct CopyJob {
    const CopyWay *ways[MaxCopyWays];
    int count;
    int first; // the way to start with: after one whose server hung, the run starts again
    const char *text;
    int clear_seconds;   // 0: none
    Deadline deadline;   // the copy's bound
    CopyFailure failure; // the most telling failure of the ways tried so far
};

// What the copier writes on the ready pipe, two bytes a message: the kind and a number.
enum class CopierReport : unsigned char {
    Trying = 'T', // the number: the way, an index into CopyJob::ways
    Ready = 'R',  // the text is on the clipboard
    Failed = 'F', // the number: the CopyFailure
};

// In the freshly forked child: does the copy and never returns. ready is the pipe's write
// end; the copier keeps it open until the run has closed its end (then the run has returned
// and no later signal of the run's is about this copy) or it stops serving.
[[noreturn]] void RunCopier(const CopyJob &job, int ready);

} // namespace quorvel
