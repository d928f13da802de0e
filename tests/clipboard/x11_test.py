#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Clipboard mode against a real X server: starts Xvfb on a free display, runs the program
with -c, reads the clipboard back with xclip and compares it with the password the same
settings print without -c.

    x11_test.py --program build/dev/quorvel [--with-wl-copy]

Every run gets a PATH of its own holding links to the chosen real tools (and stand-ins), so
what else the machine has installed takes no part. --with-wl-copy runs the cases that need
the real wl-copy beside xclip: a Wayland display that is gone, with a working X server.

Exit status 0 when every check passes, 1 when one fails, 77 (skipped) when Xvfb, xclip, xsel
or, with --with-wl-copy, wl-copy is not installed.
"""

import argparse
import os
import re
import signal
import stat
import statistics
import shutil
import subprocess
import sys
import tempfile
import time

import server_process

TIMEOUT = 15  # a hang detector only; a run takes milliseconds
READ_TIMEOUT = 3  # a read of the clipboard takes milliseconds
READ_ATTEMPTS = 5
# The clear time of the rows that clear: long enough for a slow machine to copy something
# else before it is up, with the checks that wait for the clear waiting longer still.
CLEAR_SECONDS = 3
BEFORE = b"clipboard before the run"


class Display:
    """An Xvfb server on a display number it picks itself (-displayfd), so parallel runs and a
    desktop of the developer's own never collide."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-screen", "0",
             "320x240x24"], pass_fds=[write_end], stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            self.server.kill()
            raise RuntimeError("Xvfb did not start")
        self.name = ":" + number
        return self

    def __exit__(self, *_):
        # The selection servers xclip and xsel leave behind end with the X connection. Asked
        # to end, Xvfb removes its socket and lock under /tmp; killed, it would leave them.
        self.server.terminate()
        try:
            self.server.wait(10)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()


def tool_path(work, name, real=(), stand_ins=None):
    """A PATH directory holding links to the named real tools and the given stand-in scripts,
    and nothing else."""
    folder = os.path.join(work, name)
    os.mkdir(folder)
    for tool in real:
        os.symlink(shutil.which(tool), os.path.join(folder, tool))
    for tool, body in (stand_ins or {}).items():
        path = os.path.join(folder, tool)
        with open(path, "w") as f:
            f.write("#!/bin/sh\nPATH=/usr/bin:/bin\n" + body)
        os.chmod(path, stat.S_IRWXU)
    return folder


def x_env(display, path, **extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QUORVEL_CLIP_TIME")}
    env["DISPLAY"] = display.name
    env["PATH"] = path
    env.update(extra)
    return env


def run(program, args, env, shell=None):
    """The run's stdout and exit status. stdout is a pipe: a tool server that held it open
    would keep this from returning. A shell command line (with the program as "$0") runs the
    program the way it gives instead."""
    command = [program] + [str(a) for a in args]
    if shell:
        command = ["/bin/sh", "-c", shell] + command
    done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=env, timeout=TIMEOUT)
    return done.stdout, done.returncode


def timed_run(program, args, env):
    start = time.monotonic()
    run(program, args, env)
    return time.monotonic() - start


def set_clipboard(display, text):
    subprocess.run([shutil.which("xclip"), "-i", "-selection", "clipboard"], input=text,
                   env=x_env(display, "/usr/bin:/bin"), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=TIMEOUT, check=True)


def read_again(command, **options):
    """Runs a clipboard reader, once more when it got no answer: a read that asks the serving
    program just as it is ended (a clear time that is up) waits for an answer that never comes,
    and only the reader started afterwards learns that nobody serves."""
    for _ in range(READ_ATTEMPTS):
        try:
            return subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                                  timeout=READ_TIMEOUT, **options)
        except subprocess.TimeoutExpired:
            continue
    raise RuntimeError("%s got no answer %d times" % (command[0], READ_ATTEMPTS))


def get_clipboard(display):
    """The clipboard's text; empty when no program serves it."""
    return read_again([shutil.which("xclip"), "-o", "-selection", "clipboard"],
                      env=x_env(display, "/usr/bin:/bin")).stdout


def changed_clipboard(display):
    """The clipboard once it no longer holds BEFORE. The tool's server takes the selection just
    after the tool returns, so the new text may need a moment to arrive."""
    deadline = time.monotonic() + 3
    text = get_clipboard(display)
    while text == BEFORE and time.monotonic() < deadline:
        time.sleep(0.02)
        text = get_clipboard(display)
    return text


def emptied_clipboard(display, seconds):
    """The clipboard once it is empty, waiting at most the given time."""
    deadline = time.monotonic() + seconds
    text = get_clipboard(display)
    while text and time.monotonic() < deadline:
        time.sleep(0.05)
        text = get_clipboard(display)
    return text


def password_line(out):
    found = re.search(rb"You Passwd\t(\S*)\n", out)
    return found[1] if found else None


def copy_run(program, display, args, env, shell=None):
    """Runs the program with and without -c; returns the problems, the password and the
    clipboard right after the run."""
    plain, plain_status = run(program, args, env)
    password = password_line(plain)
    set_clipboard(display, BEFORE)
    problems = []
    try:
        out, status = run(program, ["-c"] + args, env, shell)
    except subprocess.TimeoutExpired:
        out, status = b"", -1
        problems.append("the run did not return within %d s" % TIMEOUT)
    copied = changed_clipboard(display)
    if password is None:
        problems.append("no password line in %r" % plain)
    elif shell is None and out != plain.replace(password, b"*" * len(password)):
        problems.append("-c printed %r, expected %r with asterisks" % (out, plain))
    if (status, plain_status) != (0, 0):
        problems.append("exit status %d with -c, %d without" % (status, plain_status))
    return problems, password, copied


def check_copy(program, display, name, args, env, shell=None):
    """The run with -c puts exactly the password on the clipboard and shows asterisks."""
    problems, password, copied = copy_run(program, display, args, env, shell)
    if copied != password:
        problems.append("clipboard holds %r, expected %r" % (copied, password))
    return name, problems


def check_cleared(program, display, name, args, env):
    """With a clear time the password is on the clipboard after the run and is gone again
    soon after."""
    problems, password, copied = copy_run(program, display, args, env)
    if copied != password:
        problems.append("clipboard holds %r, expected %r" % (copied, password))
    left = emptied_clipboard(display, 10)
    if left:
        problems.append("clipboard still holds %r" % left)
    return name, problems


def check_replaced(program, display, name, args, env):
    """Something copied before the clear time is up stays on the clipboard."""
    started = time.monotonic()
    problems, password, copied = copy_run(program, display, args, env)
    if copied != password:
        problems.append("clipboard holds %r, expected %r" % (copied, password))
    set_clipboard(display, b"copied meanwhile")
    if time.monotonic() - started >= CLEAR_SECONDS:
        problems.append("the later copy came only after the clear time: nothing shown")
    time.sleep(CLEAR_SECONDS + 1.5)  # past the clear time
    left = get_clipboard(display)
    if left != b"copied meanwhile":
        problems.append("clipboard holds %r, expected the later copy" % left)
    return name, problems


def check_kept(program, display, name, args, env):
    """Without a valid clear time the password stays."""
    problems, password, copied = copy_run(program, display, args, env)
    time.sleep(2.5)  # past what a clear time of one second would allow
    left = get_clipboard(display)
    if left != password:
        problems.append("clipboard holds %r, expected %r to stay" % (left, password))
    return name, problems


def check_untouched(program, display, name, args, env):
    """A run that ends in the usage listing leaves the clipboard alone."""
    set_clipboard(display, BEFORE)
    out, status = run(program, args, env)
    time.sleep(0.2)  # time for a tool's server to take the selection, were one started
    copied = get_clipboard(display)
    problems = []
    if b"Usage: " not in out or status != 0:
        problems.append("no usage listing with status 0: %r, %d" % (out, status))
    if copied != BEFORE:
        problems.append("clipboard holds %r, expected it unchanged" % copied)
    return name, problems


def figure(program, display, name, args, env, runs=9):
    """How long a run takes (the median of a few): a figure to read, not a check."""
    times = [timed_run(program, args, env) for _ in range(runs)]
    time.sleep(1.5)  # let a copier of a clear time finish before the next case
    print("figure: %s: %.1f ms (median of %d)" % (name, statistics.median(times) * 1000, runs))


def first_child(pid, seconds=5):
    """The first child the process starts, watched for as closely as we can; None if none."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
                children = f.read().split()
        except OSError:
            return None
        if children:
            return int(children[0])
        time.sleep(0.0005)
    return None


def stopped_run_problems(command, env, password, read):
    """Stops the run as soon as its first child appears, lets the copy take the selection,
    then sends SIGTERM and SIGCONT: the run ends by the signal, and afterwards nothing serves
    the password (read gives what the clipboard holds)."""
    started = subprocess.Popen([str(a) for a in command], stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    problems = []
    child = first_child(started.pid)
    if child is not None:
        started.send_signal(signal.SIGSTOP)
    deadline = time.monotonic() + 5
    while read() != password and time.monotonic() < deadline:
        time.sleep(0.02)
    if child is None:
        problems.append("the run started no child")
    elif read() != password:
        problems.append("the copy did not take the selection while the run was stopped")
    started.send_signal(signal.SIGTERM)
    started.send_signal(signal.SIGCONT)
    try:
        status = started.wait(timeout=TIMEOUT)
        if status != -signal.SIGTERM:
            problems.append("the run ended with %d, expected %d" % (status, -signal.SIGTERM))
    except subprocess.TimeoutExpired:
        started.kill()
        started.wait()
        problems.append("the run did not end within %d s of SIGTERM" % TIMEOUT)
    deadline = time.monotonic() + 3
    while read() == password and time.monotonic() < deadline:
        time.sleep(0.05)
    if read() == password:
        problems.append("the password is still served after the run ended by SIGTERM")
    return problems


def check_stopped_start(program, display, name, args, env):
    """SIGTERM to a run stopped while its tool starts ends the copy too (a few times). The copy
    goes on while the run is stopped: a process of the run's own hands the text to xclip."""
    problems = []
    for attempt in range(3):
        seed = args[-1] + attempt * 1000
        password = password_line(run(program, args[:-1] + [seed], env)[0])
        set_clipboard(display, BEFORE)
        problems += ["attempt %d: %s" % (attempt + 1, p) for p in stopped_run_problems(
            [program, "-c"] + args[:-1] + [seed], env, password,
            lambda: get_clipboard(display))]
    return name, problems


# out=$( { quorvel -c >/dev/null; } 3>&1 ): ends only when nothing holds descriptor 3, so a
# server that inherited it would hold the capture up until the hang detector stops it.
CAPTURE_FD3 = 'out=$( { "$0" "$@" >/dev/null; } 3>&1 ); printf "%s" "$out"'
FAILING_WL_COPY = {"wl-copy": "cat >/dev/null\nexit 1\n"}


def report(results):
    """Prints a line per check, (name, problems), and returns the exit status."""
    failed = 0
    for name, problems in results:
        if problems:
            failed += 1
            print("FAIL %s: %s" % (name, "; ".join(problems)))
        else:
            print("ok   %s" % name)
    print("%d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--with-wl-copy", action="store_true")
    options = parser.parse_args()
    needed = ["Xvfb", "xclip", "xsel"] + (["wl-copy"] if options.with_wl_copy else [])
    if server_process.missing(needed):
        return 77

    with Display() as display, tempfile.TemporaryDirectory(prefix="quorvel-x11-") as work:
        # A copy beside an empty settings file: no errno=2 from a missing one.
        program = shutil.copy2(options.program, os.path.join(work, "quorvel"))
        open(os.path.join(work, "quorvel.ini"), "wb").close()
        x11 = tool_path(work, "x11", ["xclip", "xsel"])
        xsel_only = tool_path(work, "xsel-only", ["xsel"])
        failing_wl_copy = tool_path(work, "failing-wl-copy", ["xclip", "xsel"], FAILING_WL_COPY)
        stale = "wayland-quorvel-none"
        clear = "QUORVEL_CLIP_TIME"

        if options.with_wl_copy:
            real = tool_path(work, "real", ["wl-copy", "xclip", "xsel"])
            results = [
                check_copy(program, display, "wl-copy installed, Wayland display gone: xclip",
                           [99], x_env(display, real, WAYLAND_DISPLAY=stale)),
                check_cleared(program, display,
                              "clear time, wl-copy installed, Wayland display gone: xclip",
                              [98], x_env(display, real, WAYLAND_DISPLAY=stale,
                                          **{clear: str(CLEAR_SECONDS)})),
            ]
            figure(program, display, "-c, the real wl-copy failing first, then xclip", ["-c", 5],
                   x_env(display, real, WAYLAND_DISPLAY=stale))
        else:
            results = [
                check_copy(program, display, "xclip: the password", [12345], x_env(display, x11)),
                check_copy(program, display, "xclip: 32 characters, verbose",
                           ["-v", "-s", 32, "-p", "phrase", 777], x_env(display, x11)),
                check_copy(program, display, "xsel when there is no xclip", ["-s", 20, 4242],
                           x_env(display, xsel_only)),
                check_copy(program, display, "Wayland session without wl-copy: X11 (XWayland)",
                           [99], x_env(display, x11, WAYLAND_DISPLAY=stale)),
                check_copy(program, display, "a wl-copy that fails: xclip", [97],
                           x_env(display, failing_wl_copy, WAYLAND_DISPLAY=stale)),
                check_copy(program, display, "capturing through descriptor 3 returns", [96],
                           x_env(display, x11), shell=CAPTURE_FD3),
                check_cleared(program, display, "clear time 3: xclip, then empty", [95],
                              x_env(display, x11, **{clear: str(CLEAR_SECONDS)})),
                check_cleared(program, display, "clear time 3: xsel, then empty", [94],
                              x_env(display, xsel_only, **{clear: str(CLEAR_SECONDS)})),
                check_cleared(program, display, "clear time 3: a failing wl-copy, xclip", [93],
                              x_env(display, failing_wl_copy, WAYLAND_DISPLAY=stale,
                                    **{clear: str(CLEAR_SECONDS)})),
                check_replaced(program, display, "clear time 3: a later copy stays", [92],
                               x_env(display, x11, **{clear: str(CLEAR_SECONDS)})),
                check_kept(program, display, "no clear time: the password stays", [91],
                           x_env(display, x11)),
                check_kept(program, display, "clear time 0: the password stays", [90],
                           x_env(display, x11, **{clear: "0"})),
                check_kept(program, display, "clear time abc: the password stays", [89],
                           x_env(display, x11, **{clear: "abc"})),
                check_untouched(program, display, "-c -x touches no clipboard", ["-c", "-x"],
                                x_env(display, x11)),
                check_untouched(program, display, "-c -m touches no clipboard", ["-c", "-m"],
                                x_env(display, x11)),
                check_stopped_start(program, display, "SIGTERM to a run stopped while xclip "
                                    "starts ends the copy too", [81], x_env(display, x11)),
                check_stopped_start(program, display, "the same with a clear time", [80],
                                    x_env(display, x11, **{clear: "60"})),
            ]
            figure(program, display, "-c with xclip", ["-c", 5], x_env(display, x11))
            figure(program, display, "-c with xclip, clear time 1", ["-c", 5],
                   x_env(display, x11, **{clear: "1"}))

    return report(results)


if __name__ == "__main__":
    sys.exit(main())
