#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Clipboard mode with the program's own X11 server against a real X server (Xvfb): what xclip
reads back under each type, the secret hint for clipboard managers, the ends of the server
(another copy, the clear time) and what the server process shows of itself.

    x11_server_test.py --program build/dev/quorvel --requestor build/dev/tests/x11_requestor

The runs get a PATH holding only stand-ins for xclip and xsel, which note that they were called
and fail: only the program's own server can copy, and a run that calls a tool although its
server serves is caught. x11_requestor (x11_requestor.cpp) asks the server the way xclip
cannot: a burst of requests, a request with a time of its choosing, or one it makes up and
sends to the server's window itself.
Exit status 0 when every check passes, 1 when one fails, 77 (skipped) when Xvfb or xclip is
not installed.
"""

import argparse
import os
import resource
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

import server_process
from x11_test import Display, password_line, read_again, report, stopped_run_problems

TIMEOUT = 15  # a hang detector only; a run takes milliseconds
CLEAR = "QUORVEL_CLIP_TIME"
CLEAR_SECONDS = 3
TEXT_TYPES = ["UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"]
HINT = "x-kde-passwordManagerHint"
PHRASE = "my secret phrase"
SEED = 31337
SECRET_ARGS = ["-p", PHRASE, "-s", 14, SEED]


class Session:
    def __init__(self, program, display, stand_ins, own_wayland_server):
        self.program = program
        self.own_wayland_server = own_wayland_server
        self.display = display
        self.tools_path = stand_ins
        self.called = os.path.join(stand_ins, "called")

    def env(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", CLEAR)}
        env.update(DISPLAY=self.display.name, PATH=self.tools_path)
        env.update(extra)
        return env

    def run(self, args, shell=None, **extra):
        command = [self.program] + [str(a) for a in args]
        if shell:
            command = ["/bin/sh", "-c", shell] + command
        done = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=self.env(**extra), timeout=TIMEOUT)
        return done.stdout, done.returncode

    def password(self, args):
        return password_line(self.run(args)[0])

    def xclip(self, *args, text=None):
        env = dict(self.env(), PATH="/usr/bin:/bin")
        command = [shutil.which("xclip")] + list(args)
        if text is not None:
            # xclip leaves a server behind that keeps what it was given: no pipe of ours.
            return subprocess.run(command, input=text, env=env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=TIMEOUT)
        return read_again(command, env=env)

    def read(self, target=None):
        """(text, exit status) of xclip asking for the clipboard as that type."""
        done = self.xclip("-o", "-selection", "clipboard", *(["-t", target] if target else []))
        return done.stdout, done.returncode

    def copy_other(self, text):
        self.xclip("-i", "-selection", "clipboard", text=text)

    def copy(self, args, shell=None, **extra):
        """Runs with -c; returns the problems, the password and the server's process id."""
        password = self.password(args)
        problems = []
        try:
            _, status = self.run(["-c"] + args, shell, **extra)
            if status != 0:
                problems.append("exit status %d" % status)
        except subprocess.TimeoutExpired:
            problems.append("the run did not return within %d s" % TIMEOUT)
        if os.path.exists(self.called):
            os.unlink(self.called)
            problems.append("the run called a tool although its own server serves")
        server = server_process.wait_server()
        if server is None:
            problems.append("no single server process of ours: %r" % server_process.servers())
        return problems, password, server

    def end(self, server):
        """Ends a server by copying something else; problems if it does not go."""
        self.copy_other(b"the end of a check")
        if server is not None and not server_process.ended(server, 5):
            return ["the server %d did not end when another copy was made" % server]
        return []


def check_types(session, name):
    """TARGETS lists the text types and the hint, and nothing else; each type gives what it
    should."""
    problems, password, server = session.copy([12345])
    targets, status = session.read("TARGETS")
    listed = targets.split()
    offered = TEXT_TYPES + [HINT, "TARGETS", "TIMESTAMP"]
    for wanted in offered:
        if wanted.encode() not in listed:
            problems.append("TARGETS lacks %s: %r" % (wanted, targets))
    if status != 0 or len(listed) != len(offered):
        problems.append("TARGETS gave %r (status %d), expected %s" % (targets, status, offered))
    for target in TEXT_TYPES:
        got, status = session.read(target)
        if (got, status) != (password, 0):
            problems.append("%s gave %r (status %d), expected %r" % (target, got, status,
                                                                     password))
    stamp, status = session.read("TIMESTAMP")
    if not stamp.strip().isdigit() or int(stamp) == 0 or status != 0:
        problems.append("TIMESTAMP gave %r (status %d), expected the time it took the "
                        "selection" % (stamp, status))
    hint, status = session.read(HINT)
    if (hint, status) != (b"secret", 0):
        problems.append("%s gave %r (status %d)" % (HINT, hint, status))
    for refused in ["MULTIPLE", "image/png", "text/html"]:
        got, status = session.read(refused)
        if got or status == 0:
            problems.append("%s was not refused: %r (status %d)" % (refused, got, status))
    problems += session.end(server)
    return name, problems


def check_replaced(session, name):
    """Another copy ends the server and stays."""
    problems, _, server = session.copy([4242])
    problems += session.end(server)
    left, _ = session.read()
    if left != b"the end of a check":
        problems.append("clipboard holds %r after the other copy" % left)
    return name, problems


def check_cleared(session, name, seconds):
    """With a clear time the password is there at first, then the clipboard is empty and the
    server gone."""
    started = time.monotonic()
    problems, password, server = session.copy([95], **{CLEAR: str(seconds)})
    got, _ = session.read()
    if got != password and time.monotonic() - started < seconds:
        problems.append("clipboard holds %r, expected %r" % (got, password))
    if server is not None and not server_process.ended(server, seconds + 5):
        problems.append("the server did not end after the clear time")
    left, status = session.read()
    if left or status == 0:
        problems.append("clipboard still holds %r (status %d)" % (left, status))
    return name, problems


def check_later_copy_stays(session, name):
    """Something copied during the clear time stays after it."""
    problems, _, server = session.copy([92], **{CLEAR: str(CLEAR_SECONDS)})
    session.copy_other(b"copied meanwhile")
    if server is not None and not server_process.ended(server, 5):
        problems.append("the server did not end when another copy was made")
    time.sleep(CLEAR_SECONDS + 1)  # past the clear time
    left, _ = session.read()
    if left != b"copied meanwhile":
        problems.append("clipboard holds %r, expected the later copy" % left)
    return name, problems


def wakeups(pid):
    """How often the process has gone to sleep and woken since it started."""
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("voluntary_ctxt_switches:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def check_kept(session, name, clear):
    """Without a valid clear time the password stays and the server keeps serving, asleep
    until something happens (a server that woke every few milliseconds would wake hundreds of
    times while this waits)."""
    extra = {CLEAR: clear} if clear is not None else {}
    problems, password, server = session.copy([91], **extra)
    before = wakeups(server) if server else 0
    time.sleep(2.5)  # past what a clear time of one second would allow
    if server and wakeups(server) - before > 50:
        problems.append("the idle server woke %d times in 2.5 s" % (wakeups(server) - before))
    left, _ = session.read()
    if left != password:
        problems.append("clipboard holds %r, expected %r to stay" % (left, password))
    problems += session.end(server)
    return name, problems


# out=$( { quorvel -c >/dev/null; } 3>&1 ): returns only once nothing holds standard output or
# descriptor 3, so a server that kept either would hold it up until the hang detector stops it.
CAPTURE = 'out=$( { "$0" "$@"; } 3>&1 ); printf "%s" "$out"'


def check_capture(session, name):
    problems, password, server = session.copy([96], shell=CAPTURE)
    got, _ = session.read()
    if got != password:
        problems.append("clipboard holds %r, expected %r" % (got, password))
    problems += session.end(server)
    return name, problems


def check_process(session, name, clear):
    """The server shows no seed, phrase or password, works in /, and holds none of the run's
    descriptors (the run is given an extra one, a file, to pass on)."""
    extra = {CLEAR: clear} if clear else {}
    password = session.password(SECRET_ARGS)
    with tempfile.TemporaryFile() as inherited:
        os.set_inheritable(inherited.fileno(), True)
        command = [session.program, "-c"] + [str(a) for a in SECRET_ARGS]
        subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                       env=session.env(**extra), timeout=TIMEOUT, close_fds=False)
    server = server_process.wait_server()
    problems = []
    if server is None:
        return name, ["no single server process of ours"]
    problems += server_process.process_problems(
        server, [PHRASE.encode(), str(SEED).encode(), password, b"DISPLAY="])
    problems += session.end(server)
    return name, problems


def silent_display():
    """A listening TCP socket that never answers, and the display name that reaches it: an X
    server that hangs. (None, None) when no port of a display is free."""
    for number in range(100, 4000, 7):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            listener.bind(("127.0.0.1", 6000 + number))
        except OSError:
            listener.close()
            continue
        listener.listen(4)
        return listener, "127.0.0.1:%d" % number
    return None, None


def check_hanging_display(session, name):
    """An X server that accepts the connection and never answers: the run gives up waiting for
    its server in a bounded time (this test's hang detector would stop it otherwise) and hands
    on to the tools."""
    listener, display = silent_display()
    if listener is None:
        print("note: no free port for a silent display")
        return name, []
    with listener:
        problems = []
        try:
            _, status = session.run(["-c", 97], DISPLAY=display)
            if status != 0:
                problems.append("exit status %d" % status)
        except subprocess.TimeoutExpired:
            problems.append("the run did not return within %d s" % TIMEOUT)
    if os.path.exists(session.called):
        os.unlink(session.called)
    else:
        problems.append("no tool was tried after the server gave up")
    return name, problems


def taker_problems(pid):
    """The run's one child, the Wayland taker stuck in its roundtrip, ignores SIGPIPE: a reader
    that closes its pipe meanwhile cannot end it."""
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            children = [int(c) for c in f.read().split()]
        if len(children) != 1:
            return ["the run has %d children while its server starts, expected 1" % len(children)]
        with open("/proc/%d/status" % children[0]) as f:
            ignored = [l.split()[1] for l in f if l.startswith("SigIgn:")]
    except (OSError, ValueError):
        return ["could not look at the run's taker"]
    if not ignored or not int(ignored[0], 16) & (1 << (signal.SIGPIPE - 1)):
        return ["the taker does not ignore SIGPIPE"]
    return []


def check_hanging_desktop(session, name):
    """A Wayland socket that accepts and never answers, then an X server that does the same:
    the whole copy still ends within its bound of about 2 s (both starts together would take
    4 s), the Wayland taker (where the build has our Wayland server) ignores SIGPIPE, and an ending signal while our server starts ends
    the run at once by that signal."""
    listener, display = silent_display()
    if listener is None:
        print("note: no free port for a silent display")
        return name, []
    problems = []
    with listener, tempfile.TemporaryDirectory(prefix="quorvel-wl-silent-") as runtime, \
            socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as wayland:
        wayland.bind(os.path.join(runtime, "wayland-silent"))
        wayland.listen(4)
        env = session.env(DISPLAY=display, XDG_RUNTIME_DIR=runtime,
                          WAYLAND_DISPLAY="wayland-silent")
        command = [session.program, "-c", 98]
        for signal_after in (None, 0.2):
            started = time.monotonic()
            run = subprocess.Popen([str(a) for a in command], stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                   env=env)
            if signal_after is None:
                time.sleep(0.3)
                if session.own_wayland_server:
                    problems += taker_problems(run.pid)
            else:
                time.sleep(signal_after)
                run.send_signal(signal.SIGTERM)
            try:
                status = run.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                run.kill()
                run.wait()
                problems.append("the run did not return within %d s" % TIMEOUT)
                continue
            took = time.monotonic() - started
            if signal_after is None:
                # A generous bound on a correctness limit, not a speed figure.
                if took >= 3.5:
                    problems.append("the copy took %.1f s, beyond its bound" % took)
                if status != 0:
                    problems.append("exit status %d" % status)
            else:
                if took >= signal_after + 0.5:
                    problems.append("SIGTERM ended the run only after %.1f s" % took)
                if status != -signal.SIGTERM:
                    problems.append("after SIGTERM: exit status %d" % status)
    if os.path.exists(session.called):
        os.unlink(session.called)
    return name, problems


def requestor(session, *args):
    """(what x11_requestor printed, its exit status)."""
    done = subprocess.run([session.requestor] + [str(a) for a in args],
                          stdin=subprocess.DEVNULL, capture_output=True,
                          env=dict(session.env(), PATH="/usr/bin:/bin"), timeout=120)
    return done.stdout.strip(), done.returncode


# Bursts of requests, each answered completely; the requestor gives up on one that hears
# nothing for 5 s (a server answers thousands in well under a second). Bursts of a few
# thousand are the ones most likely to leave answers waiting in a server that stops reading
# its queue; a dozen of them, so that such a server is caught, not only now and then.
BURST = 2000
BURSTS = 12


def check_burst(session, name):
    problems, password, server = session.copy([88])
    for burst in range(BURSTS):
        said, status = requestor(session, "burst", BURST)
        if status != 0:
            problems.append("burst %d of %d requests: %s" % (burst + 1, BURST, said.decode()))
            break
    got, _ = session.read()
    if got != password:
        problems.append("after the bursts the clipboard holds %r, expected %r" % (got, password))
    problems += session.end(server)
    return name, problems


def check_requests(session, name):
    """Requests that are not for our copy are refused, with no property in the answer: one
    made up and sent to our window for PRIMARY (which we never took), and one whose time is
    before we took the selection. A time from then on, or CurrentTime, gets the text, also
    after a request whose requestor had gone before its answer."""
    problems, password, server = session.copy([87])
    stamp, _ = session.read("TIMESTAMP")
    owned_since = int(stamp) if stamp.strip().isdigit() else 0
    if owned_since < 2:
        problems.append("TIMESTAMP gave %r" % stamp)
    answer = b"answered " + (password or b"")
    rows = [
        ("a made-up request for PRIMARY", "forge", "PRIMARY", 0, b"refused"),
        ("a made-up request for PRIMARY with our time", "forge", "PRIMARY", owned_since,
         b"refused"),
        ("a request from before we owned the selection", "ask", "CLIPBOARD", owned_since - 1,
         b"refused"),
        ("a request with the time 1", "ask", "CLIPBOARD", 1, b"refused"),
        ("a request with the time we took it", "ask", "CLIPBOARD", owned_since, answer),
        ("a request with CurrentTime", "ask", "CLIPBOARD", 0, answer),
        # Answering it gives the server BadWindow errors; it goes on serving all the same.
        ("a request whose requestor has gone", "gone", "CLIPBOARD", 0, b"sent"),
        ("a request after the one whose requestor had gone", "ask", "CLIPBOARD", 0, answer),
    ]
    for what, how, selection, time_stamp, expected in rows:
        said, status = requestor(session, how, selection, time_stamp)
        if (said, status) != (expected, 0):
            problems.append("%s: %r (status %d), expected %r" % (what, said, status, expected))
    problems += session.end(server)
    return name, problems


def check_idle(session, name):
    problems, _, server = session.copy([86])
    problems += server_process.idle_problems(server)
    problems += session.end(server)
    return name, problems


def setup_reply(request):
    """An X server's reply accepting a connection: one screen, no depths or formats, in the byte
    order the client asked for."""
    order = "<" if request[:1] == b"l" else ">"
    vendor = b"fake"
    fixed = struct.pack(order + "IIIIHHBBBBBBBB4x", 1, 0x00200000, 0x001FFFFF, 0, len(vendor),
                        65535, 1, 0, 0, 0, 32, 32, 8, 255)
    screen = struct.pack(order + "IIIIIHHHHHHIBBBB", 0x25, 0x20, 0xFFFFFF, 0, 0, 320, 240, 80,
                         60, 1, 1, 0x21, 0, 0, 24, 0)
    data = fixed + vendor + screen
    return struct.pack(order + "BxHHH", 1, 11, 0, len(data) // 4) + data


def read_exactly(connection, count):
    data = b""
    while len(data) < count:
        chunk = connection.recv(count - len(data))
        if not chunk:
            break
        data += chunk
    return data


def serve_setup_then_close(listener):
    """Accepts each connection, answers its setup as an X server would, then closes it."""
    while True:
        try:
            connection, _ = listener.accept()
        except OSError:
            return  # the listener was closed: the check is over
        with connection:
            connection.settimeout(5)
            try:
                request = read_exactly(connection, 12)
                if len(request) == 12:
                    order = "<" if request[:1] == b"l" else ">"
                    name_length, data_length = struct.unpack(order + "HH", request[6:10])
                    read_exactly(connection, -name_length % 4 + name_length +
                                 -data_length % 4 + data_length)
                    connection.sendall(setup_reply(request))
            except OSError:
                pass


def check_cut_after_setup(session, name):
    """An X server that accepts the connection and its setup, then cuts it: the tools."""
    listener, display = silent_display()
    if listener is None:
        print("note: no free port for a display that cuts the connection")
        return name, []
    server = threading.Thread(target=serve_setup_then_close, args=(listener,), daemon=True)
    server.start()
    expected, _ = session.run([85])
    password = password_line(expected) or b""
    starred = expected.replace(password, b"*" * len(password))
    problems = []
    try:
        out, status = session.run(["-c", 85], DISPLAY=display)
        if (out, status) != (starred, 0):
            problems.append("printed %r, exit status %d; expected %r, 0" % (out, status,
                                                                            starred))
    except subprocess.TimeoutExpired:
        problems.append("the run did not return within %d s" % TIMEOUT)
    finally:
        listener.shutdown(socket.SHUT_RDWR)
        listener.close()
        server.join(5)
    if os.path.exists(session.called):
        os.unlink(session.called)
    else:
        problems.append("no tool was tried after the connection was cut")
    if server_process.servers():
        problems.append("a server of ours runs: %r" % server_process.servers())
    return name, problems


def lowered_descriptors(limit):
    def lower():
        hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
        resource.setrlimit(resource.RLIMIT_NOFILE, (limit, hard))

    return lower


def check_few_descriptors(session, name):
    """ulimit -n 4: the standard streams and one more. The screen and the status are the
    usual ones, and the run is not killed; whether our server could still serve is not asked."""
    expected, _ = session.run([84])
    password = password_line(expected)
    command = [session.program, "-c", "84"]
    problems = []
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                              env=session.env(), timeout=TIMEOUT,
                              preexec_fn=lowered_descriptors(4))
        starred = expected.replace(password, b"*" * len(password)) if password else None
        if (done.stdout, done.returncode) != (starred, 0):
            problems.append("printed %r, exit status %d; expected %r, 0" % (
                done.stdout, done.returncode, starred))
    except subprocess.TimeoutExpired:
        problems.append("the run did not return within %d s" % TIMEOUT)
    if os.path.exists(session.called):
        os.unlink(session.called)
    server = server_process.wait_server(1)
    if server is not None:
        problems += session.end(server)
    return name, problems


def check_stopped_start(session, name):
    problems = []
    for attempt in range(3):
        seed = 83 + attempt * 1000
        problems += ["attempt %d: %s" % (attempt + 1, p) for p in stopped_run_problems(
            [session.program, "-c", seed], session.env(), session.password([seed]),
            lambda: session.read()[0])]
    if server_process.servers():
        problems.append("a server of ours runs: %r" % server_process.servers())
        server_process.reap()
    return name, problems


# What a run says on standard error when no way put the password on the clipboard.
NOT_COPIED = b"quorvel: the password was not copied to the clipboard: "


def dead_display():
    """The name of a display that no X server of this machine serves."""
    for number in range(900, 1000):
        if not any(os.path.exists(path % number) for path in ("/tmp/.X11-unix/X%d",
                                                               "/tmp/.X%d-lock")):
            return ":%d" % number
    return ":999"


def check_said(session, name):
    """The line on standard error: none for a copy that works, the reason for one that does
    not. The screen and the status are the same in every case."""
    expected, _ = session.run([82])
    password = password_line(expected) or b""
    starred = expected.replace(password, b"*" * len(password))
    gone = dead_display()
    nothing = tempfile.mkdtemp(prefix="quorvel-no-tools-")
    rows = [
        ("a working copy", {}, b""),
        ("a display that is gone, no tool on PATH", dict(DISPLAY=gone, PATH=nothing),
         NOT_COPIED + b"the display could not be reached\n"),
        ("a display that is gone, every tool failing", dict(DISPLAY=gone),
         NOT_COPIED + b"the clipboard refused it\n"),
        ("no display at all", dict(DISPLAY=""), NOT_COPIED +
         b"DISPLAY and WAYLAND_DISPLAY are not set\n"),
        # A name that names nothing is tried all the same, whatever its first byte.
        ("a display name xcb cannot read, no tool on PATH", dict(DISPLAY="\x01", PATH=nothing),
         NOT_COPIED + b"the display could not be reached\n"),
    ]
    if session.own_wayland_server:
        rows.append(("a Wayland display name that names no socket, no tool on PATH",
                     dict(DISPLAY="", WAYLAND_DISPLAY="\x01", PATH=nothing),
                     NOT_COPIED + b"the display could not be reached\n"))
    problems = []
    try:
        for what, extra, said in rows:
            done = subprocess.run([session.program, "-c", "82"], stdin=subprocess.DEVNULL,
                                  capture_output=True, env=session.env(**extra),
                                  timeout=TIMEOUT)
            if (done.stdout, done.returncode) != (starred, 0):
                problems.append("%s: printed %r, exit status %d" % (what, done.stdout,
                                                                    done.returncode))
            errors = server_process.program_stderr(done.stderr)
            if errors != said:
                problems.append("%s: stderr %r, expected %r" % (what, errors, said))
            if password and password in done.stderr:
                problems.append("%s: the password is on stderr" % what)
            if os.path.exists(session.called):
                os.unlink(session.called)
            server = server_process.wait_server(1) if not extra else None
            if server is not None:
                problems += session.end(server)
    finally:
        os.rmdir(nothing)
    return name, problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--requestor", required=True, help="the built x11_requestor")
    # The build has our Wayland server too (the dynamically linked ones); without it the
    # Wayland way fails at once and no Wayland taker runs.
    parser.add_argument("--own-server", action="store_true")
    options = parser.parse_args()
    if server_process.missing(["Xvfb", "xclip"]):
        return 77
    server_process.become_subreaper()
    results = []
    try:
        with Display() as display, tempfile.TemporaryDirectory(prefix="quorvel-x11s-") as work:
            program = shutil.copy2(options.program, os.path.join(work, "quorvel"))
            open(os.path.join(work, "quorvel.ini"), "wb").close()
            stand_ins = os.path.join(work, "stand-ins")
            os.mkdir(stand_ins)
            for tool in ["xclip", "xsel"]:
                with open(os.path.join(stand_ins, tool), "w") as f:
                    f.write('#!/bin/sh\nPATH=/usr/bin:/bin\n: >"$(dirname "$0")/called"\nexit 1\n')
                os.chmod(os.path.join(stand_ins, tool), 0o700)
            session = Session(program, display, stand_ins, options.own_server)
            session.requestor = os.path.abspath(options.requestor)
            results = [
                check_types(session, "the text types, the hint, and other types refused"),
                check_replaced(session, "another copy ends the server"),
                check_cleared(session, "clear time 1: then empty, the server gone", 1),
                check_cleared(session, "clear time 3: then empty, the server gone", 3),
                check_later_copy_stays(session, "clear time 3: a later copy stays"),
                check_kept(session, "no clear time: the password stays", None),
                check_kept(session, "clear time abc: the password stays", "abc"),
                check_capture(session, "capturing the output returns"),
                check_process(session, "the server shows no secret, holds nothing", None),
                check_process(session, "the same with a clear time", "60"),
                check_hanging_display(session, "an X server that never answers: the tools"),
                check_hanging_desktop(session, "hanging Wayland and X servers: within the bound"),
                check_burst(session, "bursts of %d requests: each one answered" % BURST),
                check_requests(session, "PRIMARY and requests from before our time refused"),
                check_idle(session, "an idle server uses no processor time"),
                check_cut_after_setup(session, "a connection cut after its setup: the tools"),
                check_few_descriptors(session, "ulimit -n 4: the screen and status unchanged"),
                check_stopped_start(session, "SIGTERM to a run stopped while its server starts "
                                    "ends the copy too"),
                check_said(session, "a failed copy says why on stderr, a working one nothing"),
            ]
    finally:
        server_process.reap()
    return report(results)


if __name__ == "__main__":
    sys.exit(main())
