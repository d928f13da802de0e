#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Clipboard mode under GNOME's compositor: mutter started headless, with its Xwayland. mutter
offers no data-control, so the program serves the copy through Xwayland with its own X11
server: wl-paste pastes exactly the password and lists the secret hint, no file in /tmp holds
the password while it is served or after, the clear time leaves the clipboard without it
(mutter keeps a copy of what it is offered, so only giving the selection up clears it), as
does our server ended by SIGTERM, SIGINT or SIGHUP, and a later Wayland copy replaces ours and
ends our server.

    gnome_test.py --program build/dev/quorvel [--only-display]

The runs get WAYLAND_DISPLAY and DISPLAY as mutter gives them to its session, and a PATH
holding only wl-copy (and the cat it runs): the tool a copy must not fall back to while our
server can serve. --only-display runs the program without WAYLAND_DISPLAY, as an X11
program in a GNOME session runs.

The test runs itself again in namespaces of its own: a mount namespace with its own /tmp (else
Xwayland would take the lowest X display free on the machine and mutter's files would lie in
the machine's /tmp), a network namespace (X's abstract sockets) and a process namespace,
whose end takes along anything still running. As root mutter, the program, wl-copy and
wl-paste run as the user nobody (setpriv); as another user, in a user namespace of their
own. mutter's headless seat has no keyboard, and so gives no client the focus a Wayland copy
needs, until a remote desktop session has pressed a key: the command mutter starts for its
session is this test again, which holds such a session open over mutter's D-Bus (Gio). Every
process the test starts is stopped by the process id it recorded.

Exit status 0 when every check passes, 1 when one fails, 77 (skipped) when mutter, Xwayland,
dbus-run-session, wl-paste, wl-copy, Python's gi (Gio) or, as root, setpriv is missing.
"""

import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import server_process
from x11_test import password_line, read_again, report

TIMEOUT = 15  # a hang detector only
CLEAR = "QUORVEL_CLIP_TIME"
CLEAR_SECONDS = 2
HINT = b"x-kde-passwordManagerHint"
OTHER = b"copied later with wl-copy"
WAYLAND_NAME = "wayland-quorvel"
SECURE = ["-s", 32]  # a password long enough not to turn up in a file by chance
NAMESPACES = ["unshare", "--mount", "--propagation", "private", "--net", "--pid", "--fork",
              "--kill-child", "--mount-proc"]
REMOTE_DESKTOP = "org.gnome.Mutter.RemoteDesktop"
KEY_LEFTSHIFT = 42  # a key that types nothing
# Debian's python3-gi is for Debian's Python, which need not be the one running the test.
GI_PYTHON = shutil.which("python3", path="/usr/bin:/bin")


def hold_keyboard(ready):
    """mutter's session command: gives the seat a keyboard through a remote desktop session,
    then writes the session's environment and its process id to the file named and waits
    until it is ended. The session lasts while this holds its D-Bus connection."""
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib

    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(path, interface, method, args=None):
        return bus.call_sync(REMOTE_DESKTOP, path, interface, method, args, None,
                             Gio.DBusCallFlags.NONE, TIMEOUT * 1000, None)

    deadline = time.monotonic() + TIMEOUT
    while True:
        try:
            session = call("/org/gnome/Mutter/RemoteDesktop", REMOTE_DESKTOP,
                           "CreateSession").unpack()[0]
            break
        except GLib.Error:
            # mutter takes its D-Bus name only after it has started this command.
            if time.monotonic() > deadline:
                raise
            time.sleep(0.05)
    interface = REMOTE_DESKTOP + ".Session"
    call(session, interface, "Start")
    for pressed in (True, False):
        call(session, interface, "NotifyKeyboardKeycode",
             GLib.Variant("(ub)", (KEY_LEFTSHIFT, pressed)))
    names = ("WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY")
    shown = {name: os.environ[name] for name in names if name in os.environ}
    shown["pid"] = os.getpid()
    with open(ready + ".part", "w") as f:
        json.dump(shown, f)
    os.rename(ready + ".part", ready)  # the test reads it whole or not at all
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    while True:
        signal.pause()


class Mutter:
    """mutter headless with its session command holding the keyboard."""

    def __init__(self, work, as_nobody):
        self.work = work
        self.runtime = os.path.join(work, "runtime")
        self.ready = os.path.join(self.runtime, "session.json")
        self.prefix = []
        self.owner = (os.geteuid(), os.getegid())
        self.session = {}
        if as_nobody:
            self.owner, self.prefix = server_process.as_nobody()

    def __enter__(self):
        os.mkdir(self.runtime, 0o700)
        os.chown(self.runtime, *self.owner)
        env = {"PATH": "/usr/bin:/bin", "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime}
        # This test and what it imports, where the user mutter runs as can read them.
        helper = os.path.join(self.work, "helper")
        os.mkdir(helper)
        here = SOURCES[0]
        for name in [os.path.basename(__file__), "server_process.py", "x11_test.py"]:
            shutil.copy2(os.path.join(here, name), helper)
        command = ["dbus-run-session", "--", "mutter", "--wayland", "--headless",
                   "--virtual-monitor", "1024x768", "--wayland-display=" + WAYLAND_NAME, "--",
                   GI_PYTHON, os.path.join(helper, os.path.basename(__file__)),
                   "--hold-keyboard", self.ready]
        log = os.path.join(self.work, "mutter.log")
        with open(log, "wb") as output:
            self.server = subprocess.Popen(self.prefix + command, env=env, cwd="/",
                                           stdin=subprocess.DEVNULL, stdout=output,
                                           stderr=subprocess.STDOUT)
        deadline = time.monotonic() + TIMEOUT
        while not os.path.exists(self.ready):
            if self.server.poll() is not None or time.monotonic() > deadline:
                self.__exit__()
                with open(log, errors="replace") as f:
                    print(f.read()[-3000:])
                raise RuntimeError("mutter did not start with a keyboard")
            time.sleep(0.05)
        with open(self.ready) as f:
            self.session = json.load(f)
        return self

    def __exit__(self, *_):
        # Ending its session command ends mutter (and its Xwayland), then dbus-run-session
        # ends its bus.
        holder = self.session.get("pid", 0)
        if holder > 0:
            os.kill(holder, signal.SIGTERM)
        try:
            self.server.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            if self.server.pid > 0:
                self.server.kill()
            self.server.wait()

    def env(self, path, wayland=True, **extra):
        env = {"PATH": path, "XDG_RUNTIME_DIR": self.runtime, "DISPLAY": self.session["DISPLAY"],
               "XAUTHORITY": self.session["XAUTHORITY"]}
        if wayland:
            env["WAYLAND_DISPLAY"] = self.session["WAYLAND_DISPLAY"]
        env.update(extra)
        return env

    def run(self, command, env):
        done = subprocess.run(self.prefix + [str(a) for a in command], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                              cwd="/", timeout=TIMEOUT)
        return done.stdout, server_process.program_stderr(done.stderr), done.returncode

    def paste(self, *args):
        """(text, exit status) of wl-paste with the given options."""
        done = read_again(self.prefix + [shutil.which("wl-paste")] + list(args),
                          env=self.env("/usr/bin:/bin"), cwd="/")
        return done.stdout, done.returncode

    def copy_other(self, text):
        """Copies text with wl-copy, which leaves a process of its own serving it."""
        command = self.prefix + [shutil.which("wl-copy"), text.decode()]
        subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=self.env("/usr/bin:/bin"), cwd="/",
                       timeout=TIMEOUT)


def files_holding(secret):
    """The files under /tmp (this namespace's own) whose bytes hold the secret."""
    found = []
    for folder, _, names in os.walk("/tmp"):
        for name in names:
            path = os.path.join(folder, name)
            try:
                if not os.path.isfile(path) or os.path.islink(path):
                    continue
                with open(path, "rb") as f:
                    if secret in f.read():
                        found.append(path)
            except OSError:
                pass
    return found


class Checks:
    def __init__(self, mutter, program, path, wayland):
        self.mutter = mutter
        self.program = program
        self.path = path
        self.wayland = wayland

    def copy(self, args, **extra):
        """Runs with -c; returns the problems, the password and our server's process id."""
        env = self.mutter.env(self.path, self.wayland, **extra)
        plain, _, plain_status = self.mutter.run([self.program] + args, env)
        password = password_line(plain)
        problems = []
        try:
            out, err, status = self.mutter.run([self.program, "-c"] + args, env)
        except subprocess.TimeoutExpired:
            return ["the run did not return within %d s" % TIMEOUT], password, None
        if password is None or out != plain.replace(password, b"*" * len(password)):
            problems.append("-c printed %r, expected %r with asterisks" % (out, plain))
        if status != plain_status or status != 0:
            problems.append("exit status %d with -c, %d without" % (status, plain_status))
        if err:
            problems.append("a working copy wrote %r on standard error" % err)
        server = server_process.wait_server()
        if server is None:
            problems.append("no single server process of ours: %r" % server_process.servers())
        return problems, password, server

    def pasted(self, password):
        got, status = self.mutter.paste("-n")
        if (got, status) != (password, 0):
            return ["wl-paste -n gave %r (status %d), expected %r" % (got, status, password)]
        return []

    def no_file(self, password, when):
        found = files_holding(password)
        return ["%s, %s holds the password" % (when, ", ".join(found))] if found else []

    def replace(self, server, password):
        """A later Wayland copy replaces ours and ends our server."""
        self.mutter.copy_other(OTHER)
        problems = []
        if server is not None and not server_process.ended(server, 5):
            problems.append("our server did not end when wl-copy copied")
        got, status = self.mutter.paste("-n")
        if (got, status) != (OTHER, 0):
            problems.append("after wl-copy, wl-paste -n gave %r (status %d)" % (got, status))
        return problems + self.no_file(password, "after the copy")


def check_copy(checks, name):
    """The password pasted exactly, the hint listed, and in no file while it is served."""
    problems, password, server = checks.copy(SECURE + [12345])
    problems += checks.pasted(password)
    listed, _ = checks.mutter.paste("--list-types")
    if HINT not in listed.split(b"\n"):
        problems.append("--list-types lacks %s: %r" % (HINT.decode(), listed))
    problems += checks.no_file(password, "while served")
    problems += checks.replace(server, password)
    return name, problems


def check_cleared(checks, name):
    """After the clear time mutter no longer gives the password, from its own copy either."""
    started = time.monotonic()
    problems, password, server = checks.copy(SECURE + [95], **{CLEAR: str(CLEAR_SECONDS)})
    if time.monotonic() - started < CLEAR_SECONDS:
        problems += checks.pasted(password)
    if server is not None and not server_process.ended(server, CLEAR_SECONDS + 5):
        problems.append("our server did not end after the clear time")
    time.sleep(0.5)  # time for mutter to take a copy, were it to keep one
    left, status = checks.mutter.paste("-n")
    if password in left:
        problems.append("after the clear time the clipboard gives %r (status %d)" % (left, status))
    problems += checks.no_file(password, "after the clear time")
    return name, problems


def check_signalled(checks, name):
    """Our server ended by a signal gives the selection up first: mutter's kept copy of it must
    not bring the password back."""
    problems = []
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        more, password, server = checks.copy(SECURE + [number])
        problems += more
        if server is None or server <= 0:
            continue
        # Pasted first: by then mutter has taken its copy, which only giving up clears.
        problems += checks.pasted(password)
        os.kill(server, number)
        if not server_process.ended(server, 5):
            problems.append("our server did not end on %s" % number.name)
        time.sleep(0.5)  # time for mutter to take a copy, were it to keep one
        left, status = checks.mutter.paste("-n")
        if password in left:
            problems.append("after %s the clipboard gives %r (status %d)" %
                            (number.name, left, status))
    return name, problems


def tools_path(work):
    """wl-copy, which runs cat to move the text into its temporary file, and nothing else."""
    tools = os.path.join(work, "tools")
    os.mkdir(tools)
    for tool in ["wl-copy", "cat"]:
        os.symlink(shutil.which(tool), os.path.join(tools, tool))
    return tools


def stop_left_processes():
    """Ends what a failed copy left serving (wl-copy's own process): re-parented to this test,
    by the id found."""
    for pid in server_process.servers("wl-copy"):
        if pid > 0:
            os.kill(pid, signal.SIGKILL)
            server_process.ended(pid, 3)
    server_process.reap()


# The folder of this test's sources; inside, the path of a descriptor kept open on it, which
# stays valid when the test's own /tmp hides a clone that lies under /tmp.
SOURCES = [os.path.dirname(os.path.abspath(__file__))]


def inside(options):
    """The checks, run as the first process of the namespaces, with this /tmp its own."""
    # The program and these sources may lie under the /tmp that is about to be hidden.
    program_fd = os.open(options.program, os.O_RDONLY)
    sources_fd = os.open(SOURCES[0], os.O_RDONLY | os.O_DIRECTORY)
    SOURCES[0] = "/proc/self/fd/%d" % sources_fd
    subprocess.run(["mount", "-t", "tmpfs", "-o", "mode=1777", "tmpfs", "/tmp"], check=True)
    os.mkdir("/tmp/.X11-unix")
    os.chmod("/tmp/.X11-unix", 0o1777)
    server_process.become_subreaper()
    work = tempfile.mkdtemp(prefix="quorvel-gnome-", dir="/tmp")
    results = []
    try:
        os.chmod(work, 0o755)  # open to the user mutter runs as: the program lies here
        program = shutil.copy2("/proc/self/fd/%d" % program_fd, os.path.join(work, "quorvel"))
        settings = os.path.join(work, "quorvel.ini")
        open(settings, "wb").close()
        with Mutter(work, options.as_nobody) as mutter:
            os.chown(settings, *mutter.owner)  # the program opens it for writing
            checks = Checks(mutter, program, tools_path(work), not options.only_display)
            try:
                results = [
                    check_copy(checks, "pasted exactly, marked secret, in no file, replaced"),
                    check_cleared(checks, "clear time %d: the password gone" % CLEAR_SECONDS),
                    check_signalled(checks, "our server signalled: the password gone"),
                ]
            finally:
                stop_left_processes()
    finally:
        server_process.reap()
        shutil.rmtree(work, ignore_errors=True)
    return report(results)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program")
    parser.add_argument("--only-display", action="store_true")
    parser.add_argument("--inside", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--as-nobody", action="store_true", help=argparse.SUPPRESS)
    parser.add_argument("--hold-keyboard", metavar="FILE", help=argparse.SUPPRESS)
    options = parser.parse_args()
    if options.hold_keyboard:
        return hold_keyboard(options.hold_keyboard)
    if options.inside:
        return inside(options)
    if not options.program:
        parser.error("--program is required")
    needed = ["mutter", "Xwayland", "dbus-run-session", "wl-paste", "wl-copy", "unshare"]
    if os.geteuid() == 0:
        needed.append("setpriv")
    if server_process.missing(needed):
        return 77
    has_gi = GI_PYTHON and subprocess.run(
        [GI_PYTHON, "-c", "import gi; gi.require_version('Gio', '2.0')"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
    if not has_gi:
        print("SKIP: Python's gi (Gio) is not installed")
        return 77
    command = NAMESPACES + [sys.executable, os.path.abspath(__file__), "--inside",
                            "--program", os.path.abspath(options.program)]
    if options.only_display:
        command.append("--only-display")
    if os.geteuid() == 0:
        command.append("--as-nobody")
    else:
        # Root of a user namespace of its own only, to mount this test's /tmp.
        command[1:1] = ["--user", "--map-root-user"]
    sys.stdout.flush()
    # In place of this process, so that a stop of the test ends the namespaces too.
    os.execvp(command[0], command)


if __name__ == "__main__":
    sys.exit(main())
