#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Clipboard mode against a real Wayland compositor: weston nested in Xvfb (weston's headless
backend offers no seat, so wl-copy could not copy there), the real wl-copy, and wl-paste to
read the clipboard back.

    wayland_test.py --program build/dev/quorvel --slow-fork build/dev/tests/libslow_fork.so

Every run gets a PATH of its own holding a link to wl-copy and, where a case needs them,
stand-ins, and no DISPLAY, so only wl-copy can take the text. Everything the test starts is
stopped by the process id it recorded. The test is the subreaper of what it starts, so a
wl-copy that a run leaves behind is found among the test's own descendants.

Exit status 0 when every check passes, 1 when one fails, 77 (skipped) when Xvfb, weston,
wl-copy or wl-paste is not installed.
"""

import argparse
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import server_process
from x11_test import Display, password_line, read_again, report, tool_path

TIMEOUT = 15  # a hang detector only
# Texts of this run's own (parallel runs of the suite share /tmp), and seeds for them.
BEFORE = b"clipboard before the run %d" % os.getpid()
MEANWHILE = b"copied meanwhile %d" % os.getpid()
SEED = 1000 + os.getpid() % 1000000
CLEAR = "QUORVEL_CLIP_TIME"
# The clear time of the rows that clear: long enough for a slow machine to copy something
# else before it is up, with the checks that wait for the clear waiting longer still.
CLEAR_SECONDS = 3
# Helpers wl-copy runs to guess a type when it is given none. (It also runs cat, whatever the
# type, to move its input into its temporary file: that one is let through.)
MIME_HELPERS = ("xdg-mime", "mimetype", "file")
PASS_ON_CAT = {"cat": 'touch "$(dirname "$0")/cat.ran"\nexec /bin/cat "$@"\n'}
# wl-copy's cat writes into wl-copy's file: this one notes which, so that a check can tell the
# files of its own copies from those of anything else using /tmp.
NOTE_CAT = {"cat": 'echo "$(readlink /proc/$$/fd/1)" >>"$(dirname "$0")/cat.out"\n'
                   'exec /bin/cat "$@"\n'}


class Weston:
    """weston on a socket of its own, with a private runtime directory (mode 0700)."""

    def __init__(self, display, work):
        self.display = display
        self.runtime = os.path.join(work, "runtime")
        self.socket = "quorvel-%d" % os.getpid()

    def __enter__(self):
        os.mkdir(self.runtime, 0o700)
        env = dict(os.environ, DISPLAY=self.display.name, XDG_RUNTIME_DIR=self.runtime)
        env.pop("WAYLAND_DISPLAY", None)
        self.server = subprocess.Popen(
            ["weston", "--backend=x11-backend.so", "--socket=" + self.socket, "--idle-time=0"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + TIMEOUT
        while not os.path.exists(os.path.join(self.runtime, self.socket)):
            if self.server.poll() is not None or time.monotonic() > deadline:
                self.__exit__()
                raise RuntimeError("weston did not start")
            time.sleep(0.05)
        return self

    def __exit__(self, *_):
        # wl-copy servers end when their compositor goes.
        if self.server.pid > 0:
            self.server.kill()
        self.server.wait()

    def env(self, path, **extra):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", CLEAR)}
        env.update(PATH=path, WAYLAND_DISPLAY=self.socket, XDG_RUNTIME_DIR=self.runtime)
        env.update(extra)
        return env


def run(program, args, env):
    done = subprocess.run([program] + [str(a) for a in args], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                          timeout=TIMEOUT)
    return done.stdout, done.returncode


def paste(weston, *options):
    done = read_again([shutil.which("wl-paste")] + list(options),
                      env=weston.env("/usr/bin:/bin"))
    return done.stdout if done.returncode == 0 else b""


def served_by_wl_copy(weston):
    """Whether a wl-copy serves the clipboard. wl-copy offers text under several names;
    weston, which keeps a copy of each selection and offers it again once the program that
    served it has gone, offers one."""
    return b"UTF8_STRING" in paste(weston, "--list-types").split()


def buffer_of(copy):
    """The file a wl-copy keeps its text in, found while its input is still open: its child
    cat is then still copying the input into it. None when not found within a few seconds."""
    deadline = time.monotonic() + 3
    while copy.poll() is None and time.monotonic() < deadline:
        try:
            with open("/proc/%d/task/%d/children" % (copy.pid, copy.pid)) as f:
                children = [int(pid) for pid in f.read().split()]
            for child in children:
                with open("/proc/%d/comm" % child) as f:
                    if f.read() != "cat\n":
                        continue
                path = os.readlink("/proc/%d/fd/1" % child)
                if path.startswith("/tmp/wl-copy-buffer-"):
                    return path
        except (OSError, ValueError):
            pass
        time.sleep(0.005)
    return None


def remove_buffer(path):
    if path and os.path.exists(path):
        os.unlink(path)
    if path and os.path.isdir(os.path.dirname(path)):
        os.rmdir(os.path.dirname(path))


class Copied:
    """Text that a wl-copy of the test's own serves, in the foreground, until the block ends.
    wl-copy ended by a signal leaves its file under /tmp: the block removes it."""

    def __init__(self, weston, text):
        self.weston, self.text = weston, text

    def __enter__(self):
        self.copy = subprocess.Popen([shutil.which("wl-copy"), "--foreground", "--type",
                                      "text/plain"], env=self.weston.env("/usr/bin:/bin"),
                                     stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.copy.stdin.write(self.text)
        self.copy.stdin.flush()
        self.buffer = buffer_of(self.copy)
        self.copy.stdin.close()
        deadline = time.monotonic() + 3
        while paste(self.weston, "-n") != self.text and time.monotonic() < deadline:
            time.sleep(0.02)
        return self

    def __exit__(self, *_):
        if self.copy.pid > 0 and self.copy.poll() is None:
            self.copy.terminate()
        self.copy.wait()
        remove_buffer(self.buffer)


def changed_clipboard(weston):
    """The clipboard once it no longer holds BEFORE (the server may need a moment)."""
    deadline = time.monotonic() + 3
    text = paste(weston, "-n")
    while text == BEFORE and time.monotonic() < deadline:
        time.sleep(0.02)
        text = paste(weston, "-n")
    return text


def buffers_holding(text):
    """wl-copy's temporary files (/tmp/wl-copy-buffer-*/stdin) that hold the text."""
    found = []
    for name in os.listdir("/tmp"):
        path = os.path.join("/tmp", name, "stdin")
        if name.startswith("wl-copy-buffer-") and os.path.isfile(path):
            try:
                with open(path, "rb") as f:
                    if f.read() == text:
                        found.append(path)
            except OSError:
                pass
    return found


def noted_buffers(path):
    """The wl-copy folders that the cat stand-in in the PATH folder wrote into: the files of
    this test's own copies, whatever other programs do in /tmp meanwhile."""
    try:
        with open(os.path.join(path, "cat.out")) as f:
            files = f.read().split()
    except OSError:
        return set()
    return set(os.path.dirname(f) for f in files if f.startswith("/tmp/wl-copy-buffer-"))


COPIED = []


def copy_run(program, weston, args, env):
    """Runs with and without -c over BEFORE on the clipboard; returns the problems, the
    password and the clipboard right after the run."""
    plain, plain_status = run(program, args, env)
    password = password_line(plain)
    COPIED.append(password)
    problems = []
    with Copied(weston, BEFORE):
        out, status = run(program, ["-c"] + args, env)
        copied = changed_clipboard(weston)
    if password is None:
        problems.append("no password line in %r" % plain)
    elif out != plain.replace(password, b"*" * len(password)):
        problems.append("-c printed %r, expected %r with asterisks" % (out, plain))
    if (status, plain_status) != (0, 0):
        problems.append("exit status %d with -c, %d without" % (status, plain_status))
    if copied != password:
        problems.append("clipboard holds %r, expected %r" % (copied, password))
    return problems, password


def check_copy(program, weston, name, args, env):
    """Exactly the password, without a line feed, and as many asterisks on the screen."""
    problems, _ = copy_run(program, weston, args, env)
    return name, problems


def check_no_helper(program, weston, name, args, env, path):
    """wl-copy is told the type, so it starts no helper to guess one on the password."""
    problems, _ = copy_run(program, weston, args, env)
    ran = sorted(n for n in os.listdir(path) if n.endswith(".ran") and n != "cat.ran")
    if ran:
        problems.append("helpers ran on the password: %s" % ", ".join(ran))
    return name, problems


def serving(weston, password):
    """What serves the clipboard, in words: what it gives, and the wl-copy processes among
    this test's descendants with their arguments (a copier's own, or one left by another)."""
    text = paste(weston, "-n")
    gives = ("the password" if text == password else
             "nothing (or no answer)" if not text else "another text")
    copies = []
    for pid in our_wl_copies(None):
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                copies.append("%d (%s)" % (pid, f.read().replace(b"\0", b" ").decode().strip()))
        except OSError:
            pass
    return "it gives %s; wl-copy processes of ours: %s" % (gives, ", ".join(copies) or "none")


def check_cleared(program, weston, name, args, env, path):
    """With a clear time, the wl-copy serving the password is ended soon after the run, and
    the temporary file it kept is gone. (weston itself keeps a copy of every selection and
    offers it again then: a clipboard manager of its own.) The empty text that takes its
    place leaves no file behind either."""
    problems, password = copy_run(program, weston, args, env)
    if not served_by_wl_copy(weston):
        problems.append("no wl-copy serves the password after the run")
    # The clear is over when the copier has ended. Until then a wl-copy may serve again
    # after one has gone: the empty text, while weston takes its copy of that.
    if copiers_after(CLEAR_SECONDS + 10):
        problems.append("the copier still runs 10 s after the clear time")
    elif served_by_wl_copy(weston):
        problems.append("wl-copy still serves the clipboard after the copier has ended: %s"
                        % serving(weston, password))
    if password and buffers_holding(password):
        problems.append("left behind: %s" % buffers_holding(password))
    # weston offers its own copy of the selection once wl-copy has gone: the clear must take
    # that away too, or the password is pasted on with no end.
    if password and paste(weston, "-n") == password:
        problems.append("after the clear time wl-paste -n still gives the password")
    for folder in sorted(filter(os.path.exists, noted_buffers(path))):
        problems.append("left behind: %s" % folder)
        remove_buffer(os.path.join(folder, "stdin"))
    return name, problems


def check_replaced(program, weston, name, args, env):
    """Something copied before the clear time is up stays on the clipboard."""
    started = time.monotonic()
    problems, _ = copy_run(program, weston, args, env)
    with Copied(weston, MEANWHILE):
        if time.monotonic() - started >= CLEAR_SECONDS:
            problems.append("the later copy came only after the clear time: nothing shown")
        time.sleep(CLEAR_SECONDS + 1.5)  # past the clear time
        left = paste(weston, "-n")
    if left != MEANWHILE:
        problems.append("clipboard holds %r, expected the later copy" % left)
    return name, problems


def check_kept(program, weston, name, args, env):
    """Without a valid clear time the password stays, served by wl-copy."""
    problems, password = copy_run(program, weston, args, env)
    time.sleep(2.5)  # past what a clear time of one second would allow
    if paste(weston, "-n") != password or not served_by_wl_copy(weston):
        problems.append("the password did not stay with wl-copy")
    return name, problems


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(child) for child in f.read().split()]
    except (OSError, ValueError):
        return []


def name_of(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return None


def parent_of(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return int(f.read().rsplit(")", 1)[1].split()[1])
    except (OSError, IndexError, ValueError):
        return 0


def running(pid):
    """Whether the process runs (not gone, not a zombie)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (OSError, IndexError):
        return False


def descendants(pid):
    found = []
    for child in children(pid):
        found += [child] + descendants(child)
    return found


def copiers_after(seconds):
    """The program's processes among this test's descendants (copiers still at work) that
    are left once they have had the given time to end."""
    deadline = time.monotonic() + seconds
    while True:
        left = [pid for pid in descendants(os.getpid())
                if name_of(pid) == "quorvel" and running(pid)]
        if not left or time.monotonic() >= deadline:
            return left
        time.sleep(0.05)


def our_wl_copies(keep):
    """The wl-copy processes among this test's descendants, but the one of the test's own
    (keep, the previous selection)."""
    return [pid for pid in descendants(os.getpid())
            if pid != keep and name_of(pid) == "wl-copy" and running(pid)]


def end_wl_copies(keep, text):
    """Ends what a check left (wl-copy processes of this test, recorded above 0) and the files
    that hold the text."""
    for pid in our_wl_copies(keep):
        if pid > 0:
            os.kill(pid, signal.SIGKILL)
    deadline = time.monotonic() + 3
    while our_wl_copies(keep) and time.monotonic() < deadline:
        time.sleep(0.02)
    for path in buffers_holding(text):
        remove_buffer(path)
    server_process.reap()


def wl_copy_start(keep, background, seconds=5):
    """Waits until a wl-copy of the run's has started, whichever process of ours started it
    (background: until that wl-copy has started its own background process as well, seen
    twice: a child that is to be cat bears wl-copy's name only until its exec); whether one
    did. keep is the test's own wl-copy."""
    deadline = time.monotonic() + seconds
    seen = set()
    while time.monotonic() < deadline:
        copies = our_wl_copies(keep)
        if copies and not background:
            return True
        found = {pid for pid in copies if name_of(parent_of(pid)) == "wl-copy"}
        if found & seen:
            return True
        seen |= found
        time.sleep(0.0005 if not background else 0.005)
    return False


# (signal, when: as wl-copy starts or once it has started its background process, then how
# long after that). wl-copy's background process is waited for with the wl-copy whose fork()
# returns only 0.3 s after it started the child (slow_fork.cpp), else it is over too soon.
LATE_SIGNALS = [(number, when, delay) for number in (signal.SIGINT, signal.SIGTERM)
                for when, delay in (("start", 0), ("start", 0.005), ("start", 0.02),
                                    ("background", 0))]


def check_late_signal(program, weston, name, seed, env, slowed_env):
    """SIGINT or SIGTERM while wl-copy is still starting: no wl-copy of that copy is left
    running, unless the copy was made whole before the signal came (the run may even have
    ended first), when its wl-copy serves exactly the password from its file. A wl-copy that
    serves an empty clipboard, its file removed under it, is what must not be left."""
    problems = []
    password = password_line(run(program, [seed], env)[0])
    COPIED.append(password)
    caught = 0
    for number, when, delay in LATE_SIGNALS:
        what = "%s %s+%.3f s" % (signal.Signals(number).name, when, delay)
        with Copied(weston, BEFORE) as before:
            copy = subprocess.Popen([program, "-c", str(seed)], stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                    env=slowed_env if when == "background" else env)
            started = wl_copy_start(before.copy.pid, when == "background")
            time.sleep(delay)
            copy.send_signal(number)
            try:
                status = copy.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                copy.kill()
                status = copy.wait()
                problems.append("%s: the run did not end" % what)
            caught += status == -number
            time.sleep(0.5)  # a wl-copy that was ended has gone by now
            left = our_wl_copies(before.copy.pid)
            text = paste(weston, "-n")
            if not started:
                problems.append("%s: the run started no wl-copy" % what)
            elif left and text != password:
                problems.append("%s: wl-copy %s left running, the clipboard gives %r" % (
                    what, left, text))
            elif left and buffers_holding(password) == []:
                problems.append("%s: wl-copy %s left running without its file" % (what, left))
            # A run that ended before the signal came ended no wl-copy: a file its wl-copy
            # leaves when it stops serving by itself (weston under load) is wl-copy's own.
            if password and buffers_holding(password) and not left and status == -number:
                problems.append("%s: wl-copy's file left: %s" % (what, buffers_holding(password)))
            end_wl_copies(before.copy.pid, password)
    print("figure: late signals that reached the run before it ended: %d of %d" % (
        caught, len(LATE_SIGNALS)))
    return name, problems


def check_watcher_killed(program, weston, name, args, env):
    """With a clear time wl-copy serves in the foreground under a process of ours that ends it
    when the time is up; kill -9 of that process ends wl-copy too."""
    problems, password = copy_run(program, weston, args, env)
    ours = descendants(os.getpid())
    serving = [pid for pid in our_wl_copies(None) if parent_of(pid) in ours]
    if len(serving) != 1:
        problems.append("wl-copy processes under one of ours: %r, expected one" % serving)
    else:
        watcher = parent_of(serving[0])
        if watcher > 0:
            os.kill(watcher, signal.SIGKILL)
        deadline = time.monotonic() + 5
        while running(serving[0]) and time.monotonic() < deadline:
            time.sleep(0.02)
        if running(serving[0]):
            problems.append("wl-copy still serves after kill -9 of the process watching it")
    end_wl_copies(None, password)
    return name, problems


def check_wayland_socket(program, weston, name, args, env):
    """An inherited WAYLAND_SOCKET and a socket for standard output: the output holds the
    program's own bytes and nothing else, and the copy goes through WAYLAND_DISPLAY."""
    plain, _ = run(program, args, env)
    password = password_line(plain)
    COPIED.append(password)
    problems = []
    reader, writer = socket.socketpair()
    received = []

    def read_all():
        while True:
            chunk = reader.recv(65536)
            if not chunk:
                return
            received.append(chunk)

    with reader, Copied(weston, BEFORE):
        thread = threading.Thread(target=read_all, daemon=True)
        thread.start()
        try:
            with writer:
                status = subprocess.run([program, "-c"] + [str(a) for a in args],
                                        stdin=subprocess.DEVNULL, stdout=writer,
                                        stderr=subprocess.DEVNULL,
                                        env=dict(env, WAYLAND_SOCKET="1"),
                                        timeout=TIMEOUT).returncode
        except subprocess.TimeoutExpired:
            status = None
            problems.append("the run did not return within %d s" % TIMEOUT)
        thread.join(TIMEOUT)
        copied = changed_clipboard(weston)
    out = b"".join(received)
    if password is None or out != plain.replace(password, b"*" * len(password)):
        problems.append("standard output got %r, expected %r with asterisks" % (out, plain))
    if status != 0:
        problems.append("exit status %r" % status)
    if copied != password:
        problems.append("clipboard holds %r, expected %r" % (copied, password))
    return name, problems


def figure(program, name, args, env, runs=9):
    """How long a run takes (the median of a few): a figure to read, not a check."""
    COPIED.append(password_line(run(program, [a for a in args if a != "-c"], env)[0]))
    times = []
    for _ in range(runs):
        start = time.monotonic()
        run(program, args, env)
        times.append(time.monotonic() - start)
    copiers_after(CLEAR_SECONDS + 10)  # a copier of a clear time finishes before the next case
    print("figure: %s: %.1f ms (median of %d)" % (name, statistics.median(times) * 1000, runs))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--slow-fork", required=True, help="the built libslow_fork.so")
    options = parser.parse_args()
    if server_process.missing(("Xvfb", "weston", "wl-copy", "wl-paste")):
        return 77

    server_process.become_subreaper()
    with tempfile.TemporaryDirectory(prefix="quorvel-wayland-") as work, \
            Display() as display, Weston(display, work) as weston:
        program = shutil.copy2(options.program, os.path.join(work, "quorvel"))
        open(os.path.join(work, "quorvel.ini"), "wb").close()
        # wl-clipboard as a user has it: wl-copy, and wl-paste, with which the program reads
        # back whether weston's kept copy still holds the password before it clears it.
        wayland = tool_path(work, "wayland", ["wl-copy", "wl-paste", "cat"])
        slow_fork = "LD_PRELOAD='%s' exec '%s' \"$@\"\n" % (os.path.abspath(options.slow_fork),
                                                            shutil.which("wl-copy"))
        slowed = tool_path(work, "slowed", ["cat"], {"wl-copy": slow_fork})
        noting = tool_path(work, "noting", ["wl-copy", "wl-paste"], NOTE_CAT)
        # Stand-ins for the helpers wl-copy would start to guess a type; each notes that it ran.
        helpers = os.path.join(work, "helpers")
        stand_ins = {name: "touch '%s/%s.ran'\n" % (helpers, name) for name in MIME_HELPERS}
        tool_path(work, "helpers", ["wl-copy"], dict(stand_ins, **PASS_ON_CAT))

        results = [
            check_copy(program, weston, "wl-copy: the password", [SEED + 12345],
                       weston.env(wayland)),
            check_copy(program, weston, "wl-copy: 32 characters, verbose",
                       ["-v", "-s", 32, "-p", "phrase", SEED], weston.env(wayland)),
            check_no_helper(program, weston, "wl-copy runs no helper to guess a type",
                            [SEED + 4242], weston.env(helpers), helpers),
            check_cleared(program, weston, "clear time 3: wl-copy ended, its file gone",
                          [SEED + 95], weston.env(noting, **{CLEAR: str(CLEAR_SECONDS)}),
                          noting),
            check_replaced(program, weston, "clear time 3: a later copy stays", [SEED + 92],
                           weston.env(wayland, **{CLEAR: str(CLEAR_SECONDS)})),
            check_kept(program, weston, "no clear time: the password stays", [SEED + 91],
                       weston.env(wayland)),
            check_kept(program, weston, "clear time 0: the password stays", [SEED + 90],
                       weston.env(wayland, **{CLEAR: "0"})),
            check_kept(program, weston, "clear time abc: the password stays", [SEED + 89],
                       weston.env(wayland, **{CLEAR: "abc"})),
            check_late_signal(program, weston, "a signal while wl-copy starts leaves no wl-copy"
                              " and no empty clipboard", SEED + 88, weston.env(wayland),
                              weston.env(slowed)),
            check_watcher_killed(program, weston, "clear time: kill -9 of the process watching"
                                 " wl-copy ends wl-copy", [SEED + 87],
                                 weston.env(wayland, **{CLEAR: "60"})),
            check_wayland_socket(program, weston, "an inherited WAYLAND_SOCKET: our own output, "
                                 "copied through WAYLAND_DISPLAY", [SEED + 86],
                                 weston.env(wayland)),
        ]
        figure(program, "-c with wl-copy", ["-c", SEED + 5], weston.env(wayland))
        figure(program, "-c with wl-copy, clear time 1", ["-c", SEED + 5],
               weston.env(noting, **{CLEAR: "1"}))
        noted = noted_buffers(noting)

    # The wl-copy servers the program's copies left end with weston, but wl-copy 2.1 leaves
    # its file when it is replaced or its compositor goes: the test removes those (they hold
    # this run's own texts), and then checks that no file of this run's is left in /tmp.
    time.sleep(0.3)
    removed = 0
    for text in [BEFORE, MEANWHILE] + [text for text in COPIED if text]:
        for path in buffers_holding(text):
            remove_buffer(path)
            removed += 1
    for folder in filter(os.path.exists, noted):
        remove_buffer(os.path.join(folder, "stdin"))  # the empty texts of a clear
        removed += 1
    print("figure: files the wl-copy servers left, removed by the test: %d" % removed)
    left = [path for text in [BEFORE, MEANWHILE] + [t for t in COPIED if t]
            for path in buffers_holding(text)]
    results.append(("no wl-copy file of this run's is left in /tmp",
                    ["left: %s" % left] if left else []))
    return report(results)


if __name__ == "__main__":
    sys.exit(main())
