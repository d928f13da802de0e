#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Clipboard mode where a desktop library cannot be opened (a server without a desktop, a
minimal container): the program still starts and prints exactly what it prints without -c,
the server that needs the library is skipped and the tool copies, and with no tool either it
says so on standard error. The other library's server still serves on its own.

    missing_library_test.py --program build/dev/quorvel

Each run of the program is made in a mount namespace of its own where an empty file is bound
over the library (libxcb.so.1 or libwayland-client.so.0, the file the dynamic loader finds),
so that opening it fails as opening a missing one does ("file too short"). The tools need the
library too: the PATH holds xclip or wl-copy as a script that runs the real tool with a copy of
the library made before. Under Xvfb (DISPLAY alone) and sway (WAYLAND_DISPLAY alone, started as
sway_test.py starts it). As root the namespace needs nothing more; as another user it is made
in a user namespace of its own, where the program runs as that namespace's root.

Exit status 0 when every check passes, 1 when one fails, 77 (skipped) when Xvfb, xclip, sway,
wl-copy, wl-paste, unshare or (as root) setpriv is not installed.
"""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import server_process
from sway_test import HINT, Sway, wl_copy_buffers
from x11_test import Display, password_line, read_again, report, tool_path

TIMEOUT = 15  # a hang detector only
XCB = "libxcb.so.1"
WAYLAND = "libwayland-client.so.0"
NO_TOOL = b"quorvel: the password was not copied to the clipboard: no clipboard tool was found\n"
# Binds the empty file ($1) over the library ($2), then runs the rest in its place.
HIDE = 'mount --bind "$1" "$2" || exit 125; shift 2; exec "$@"'
SEED = 4711


def library_file(soname):
    """The file the dynamic loader opens for the name: the path this process has mapped once it
    has loaded it. None where the library is not installed."""
    try:
        ctypes.CDLL(soname)
    except OSError:
        return None
    stem = soname.split(".so")[0] + ".so"
    with open("/proc/self/maps") as f:
        for line in f:
            path = line.split()[-1]
            if os.path.basename(path).startswith(stem):
                return os.path.realpath(path)
    return None


class Hidden:
    """One library hidden: the command prefix that runs a program without it, and a folder
    holding a copy of it for the tools."""

    def __init__(self, work, soname):
        self.soname = soname
        self.target = library_file(soname)
        self.copies = os.path.join(work, "copy-of-" + soname)
        os.mkdir(self.copies)
        self.prefix = []
        if self.target is None:
            return  # not installed: nothing to hide
        shutil.copy2(self.target, os.path.join(self.copies, soname))
        empty = os.path.join(work, "empty")
        open(empty, "wb").close()
        unshare = [shutil.which("unshare"), "--mount", "--propagation", "private"]
        if os.geteuid() != 0:
            unshare[1:1] = ["--user", "--map-root-user"]
        # Named by their paths: the run's PATH is the program's, which holds no mount.
        hide = HIDE.replace("mount", shutil.which("mount"), 1)
        self.prefix = unshare + ["/bin/sh", "-c", hide, "sh", empty, self.target]

    def problems(self):
        """Whether the library really cannot be opened under the prefix (the check is void
        otherwise)."""
        if self.target is None:
            return []
        done = subprocess.run(self.prefix + [
            sys.executable, "-c", "import ctypes, sys; ctypes.CDLL(sys.argv[1])", self.soname],
            stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
        if done.returncode == 0:
            return ["%s could still be opened where it was hidden" % self.soname]
        if b"too short" not in done.stderr:
            return ["hiding %s failed: %r" % (self.soname, done.stderr[-300:])]
        return []

    def tool(self, work, name):
        """A PATH folder holding only the tool, run with the copy of the library."""
        body = 'LD_LIBRARY_PATH="%s" exec "%s" "$@"\n' % (self.copies, shutil.which(name))
        stand_ins = {name: body}
        if name == "wl-copy":
            stand_ins["cat"] = 'exec /bin/cat "$@"\n'  # wl-copy moves the text with cat
        folder = tool_path(work, "%s-%s" % (name, self.soname), stand_ins=stand_ins)
        for tool in stand_ins:
            os.chmod(os.path.join(folder, tool), 0o755)  # for the user sway runs as too
        return folder


def run(command, env):
    done = subprocess.run([str(a) for a in command], stdin=subprocess.DEVNULL,
                          capture_output=True, env=env, timeout=TIMEOUT)
    return done.stdout, server_process.program_stderr(done.stderr), done.returncode


def copy_problems(command, env, expected_err):
    """Runs the program without and with -c; problems unless -c printed the same with asterisks,
    with the same status, and exactly the expected standard error. Returns them and the
    password."""
    plain, _, plain_status = run(command + [SEED], env)
    password = password_line(plain)
    problems = []
    try:
        out, err, status = run(command + ["-c", SEED], env)
    except subprocess.TimeoutExpired:
        return ["the run did not return within %d s" % TIMEOUT], password
    if b"error while loading shared libraries" in err:
        return ["the program does not start without the library: %r" % err.strip()], password
    if password is None or out != plain.replace(password, b"*" * len(password)):
        problems.append("-c printed %r, expected %r with asterisks" % (out, plain))
    if status != plain_status or status != 0:
        problems.append("exit status %d with -c, %d without" % (status, plain_status))
    if err != expected_err:
        problems.append("standard error %r, expected %r" % (err, expected_err))
    return problems, password


class X11:
    """Xvfb, read back with the real xclip (outside the namespace)."""

    def __init__(self, display):
        self.display = display

    def env(self, path):
        return {"PATH": path, "DISPLAY": self.display.name}

    def command(self, hidden, program):
        return hidden.prefix + [program]

    def read(self, target=None):
        command = [shutil.which("xclip"), "-o", "-selection", "clipboard"]
        done = read_again(command + (["-t", target] if target else []),
                          env=self.env("/usr/bin:/bin"))
        return done.stdout

    def types(self):
        return self.read("TARGETS").split()

    def clean(self):
        # xclip's server keeps the selection until another client takes it.
        subprocess.run([shutil.which("xclip"), "-i", "-selection", "clipboard"], input=b"",
                       env=self.env("/usr/bin:/bin"), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=TIMEOUT)
        end_left("xclip")


class Wayland:
    """sway headless, read back with the real wl-paste (outside the namespace)."""

    def __init__(self, sway):
        self.sway = sway
        self.buffers = wl_copy_buffers(sway.owner[0])

    def env(self, path):
        return self.sway.env(path)

    def command(self, hidden, program):
        return hidden.prefix + self.sway.prefix + [program]

    def read(self):
        return self.sway.paste("-n")[0]

    def types(self):
        return self.sway.paste("--list-types")[0].split(b"\n")

    def clean(self):
        # wl-copy's server removes its file in /tmp when its copy is replaced; what it leaves
        # (it does not always remove it) is removed here.
        subprocess.run(self.sway.prefix + [shutil.which("wl-copy"), "--clear"],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=self.env("/usr/bin:/bin"), timeout=TIMEOUT)
        end_left("wl-copy")
        for path in wl_copy_buffers(self.sway.owner[0]) - self.buffers:
            shutil.rmtree(path, ignore_errors=True)


def end_left(name):
    """Ends the tool's servers that copies left, re-parented to this test, by the id found."""
    for pid in server_process.servers(name):
        if pid > 0:
            os.kill(pid, signal.SIGKILL)
            server_process.ended(pid, 3)


def check_tool(desktop, hidden, program, path, name):
    """The library missing and the tool on PATH: the tool copies (no hint: not our server)."""
    problems = hidden.problems()
    more, password = copy_problems(desktop.command(hidden, program), desktop.env(path), b"")
    problems += more
    if not more:
        deadline = time.monotonic() + 3  # the tool's server takes the selection just after
        while desktop.read() != password and time.monotonic() < deadline:
            time.sleep(0.05)
        got = desktop.read()
        if got != password:
            problems.append("the clipboard holds %r, expected %r" % (got, password))
        if HINT in desktop.types():
            problems.append("the copy is marked secret: our server served, not the tool")
    desktop.clean()
    server_process.reap()
    return name, problems


def check_no_tool(desktop, hidden, program, empty, name):
    """The library missing and no tool: said on standard error, nothing else changed."""
    problems = hidden.problems()
    more, _ = copy_problems(desktop.command(hidden, program), desktop.env(empty), NO_TOOL)
    server_process.reap()
    return name, problems + more


def check_other_serves(desktop, hidden, program, empty, name):
    """The other library missing: our own server serves all the same, marked secret."""
    problems = hidden.problems()
    more, password = copy_problems(desktop.command(hidden, program), desktop.env(empty), b"")
    problems += more
    if not more:
        server = server_process.wait_server()
        got = desktop.read()
        if got != password:
            problems.append("the clipboard holds %r, expected %r" % (got, password))
        if HINT not in desktop.types():
            problems.append("the copy is not marked secret: not our server")
        desktop.clean()
        if server is not None and not server_process.ended(server, 5):
            problems.append("our server did not end when the clipboard was taken")
    server_process.reap()
    return name, problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    options = parser.parse_args()
    needed = ["Xvfb", "xclip", "sway", "wl-copy", "wl-paste", "unshare", "mount"]
    if os.geteuid() == 0:
        needed.append("setpriv")
    if server_process.missing(needed):
        return 77
    server_process.become_subreaper()
    results = []
    work = tempfile.mkdtemp(prefix="quorvel-nolib-")
    try:
        os.chmod(work, 0o755)  # open to the user sway runs as: the program and tools lie here
        program = shutil.copy2(options.program, os.path.join(work, "quorvel"))
        settings = os.path.join(work, "quorvel.ini")
        open(settings, "wb").close()
        empty = tool_path(work, "no-tools")
        xcb, wayland = Hidden(work, XCB), Hidden(work, WAYLAND)
        with Display() as display:
            x11 = X11(display)
            results += [
                check_tool(x11, xcb, program, xcb.tool(work, "xclip"),
                           "X11, no libxcb: xclip copies"),
                check_no_tool(x11, xcb, program, empty, "X11, no libxcb, no tool: said"),
                check_other_serves(x11, wayland, program, empty,
                                   "X11, no libwayland-client: our X11 server"),
            ]
        with Sway(work) as sway:
            os.chown(settings, *sway.owner)  # the program opens it for writing
            desktop = Wayland(sway)
            results += [
                check_tool(desktop, wayland, program, wayland.tool(work, "wl-copy"),
                           "Wayland, no libwayland-client: wl-copy copies"),
                check_no_tool(desktop, wayland, program, empty,
                              "Wayland, no libwayland-client, no tool: said"),
                check_other_serves(desktop, xcb, program, empty,
                                   "Wayland, no libxcb: our Wayland server"),
            ]
    finally:
        server_process.reap()
        shutil.rmtree(work, ignore_errors=True)
    return report(results)


if __name__ == "__main__":
    sys.exit(main())
