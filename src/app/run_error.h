// SPDX-License-Identifier: MIT
// run_error.h --- the error number that decides a run's exit status
#pragma once

#include <cerrno>

namespace quorvel {

// Each step of a run (reading the settings, each print, the flush) returns the error number it
// met, 0 when nothing failed. A print or flush returns OutputLost when output was lost but the
// C library named no error number: the stream's error flag alone shows it, as after an earlier
// failed write, or a short write on the Windows C runtime.
constexpr int OutputLost = -1;

// The run's error after a step that met `met`: the last error number met wins. OutputLost does
// not replace a number met before it.
constexpr int LastError(int earlier, int met) {
    if (met == 0 || (met == OutputLost && earlier != 0)) {
        return earlier;
    }
    return met;
}

// The number the run reports for its error: lost output that no number names counts as EIO.
constexpr int ReportedError(int error) {
    return error == OutputLost ? EIO : error;
}

} // namespace quorvel
