// SPDX-License-Identifier: MIT
// timeouts.h --- every timeout and period of the clipboard, in milliseconds, and why
//
// One bound rules the copy; what depends on it is derived from it here, so that changing how
// long a copy may take is one edit.
#pragma once

namespace quorvel {

// The whole copy, from the start of the copier to its report that the text is on the
// clipboard (or that it is not): every way tried, in turn, within it. A desktop that does not
// answer in this time gets no more of the user's time.
inline constexpr long CopyTimeoutMilliseconds = 2000;

// A server of ours takes the clipboard in milliseconds; one that hangs (a display that
// accepts the connection and never answers) is given up after half the bound, so that the
// tools still have the other half.
inline constexpr long ServerTakeTimeoutMilliseconds = CopyTimeoutMilliseconds / 2;

// A copier told to stop while one of our servers takes the clipboard stops as soon as the take
// returns, in milliseconds; one stuck in a desktop that does not answer is killed after this,
// so that a signal ends the run at once.
inline constexpr long TakingStopTimeoutMilliseconds = 100;

// The copier keeps the copy's deadline itself and reports when it passes; the run waits this
// much longer before it stops a copier that could not even report.
inline constexpr long CopierGraceMilliseconds = 250;

// A tool started in the foreground (for a clear time) that cannot serve (no display, no
// server) fails at once; one still running after this long serves the clipboard.
inline constexpr long ForegroundCheckMilliseconds = 100;

// wl-copy starts the child that writes its file before it talks to the compositor: how long
// to look for that child, and how long a file that holds the start of the text may take to
// be complete before it is judged.
inline constexpr long WlCopyFileLookMilliseconds = CopyTimeoutMilliseconds / 4;
inline constexpr long WlCopyFileCompleteMilliseconds = 200;
inline constexpr long WlCopyFileLookPeriodMilliseconds = 1;

// A tool asked to end (SIGTERM) may take this long to clean up before it is killed.
inline constexpr long ToolEndTimeoutMilliseconds = 1000;
inline constexpr long ToolEndLookPeriodMilliseconds = 5;
// How long the reading back and the clearing of the clipboard after a tool may take (each
// runs a tool of the desktop once).
inline constexpr long ClearCheckTimeoutMilliseconds = 1000;
// How often the clipboard is read again while the compositor has not yet offered its copy.
inline constexpr long ClearCheckPeriodMilliseconds = 50;

// Ending a wl-copy: the tool in its time to end (then killed), then its file a moment to be
// complete before it is judged and removed.
inline constexpr long WlCopyEndMilliseconds =
    ToolEndTimeoutMilliseconds + WlCopyFileCompleteMilliseconds;
// One reading back of the clipboard, with the tool that reads it ended if it hangs.
inline constexpr long ReadBackMilliseconds =
    ClearCheckTimeoutMilliseconds + ToolEndTimeoutMilliseconds;
// A copier told to stop ends what it started before it ends itself: the wl-copy it may still be
// looking for the file of, then whether the compositor kept our text, then the empty text that
// takes it away, served until the compositor has it. The run waits this long for all of that,
// so that what the copier removes is not left because the run killed it first; a copier that
// ends sooner is waited for no longer.
inline constexpr long CopierStopTimeoutMilliseconds =
    WlCopyFileLookMilliseconds + WlCopyEndMilliseconds + ReadBackMilliseconds +
    WlCopyFileLookMilliseconds + ReadBackMilliseconds + WlCopyEndMilliseconds;

// A wait for a child wakes at least this often, in case its SIGCHLD went to someone else.
inline constexpr long ChildWakePeriodMilliseconds = 1000;
// Where a wait cannot sleep on a descriptor for the signals (no signalfd), it looks for them
// this often.
inline constexpr long SignalLookPeriodMilliseconds = 10;

// Windows: clipboard managers, remote-desktop clients and password managers open the
// clipboard for a moment; waiting that out costs a user less than a copy skipped.
inline constexpr long OpenClipboardTimeoutMilliseconds = 500;
inline constexpr long OpenClipboardRetryMilliseconds = 10;
// The clear helper looks this often whether the clear time is up (it sleeps in between).
inline constexpr long ClearHelperLookPeriodMilliseconds = 1000;

} // namespace quorvel
