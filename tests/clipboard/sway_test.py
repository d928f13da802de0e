#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Clipboard mode against sway, started headless: a compositor with wlroots' data-control, as
sway, KDE and Hyprland offer it. With --own-server the program's own Wayland server serves:
wl-paste lists the secret hint beside the text types and pastes exactly the password, with and
without a clear time, another copy ends the server, the server shows no secret, and a reader
asking for a type it did not offer gets nothing. Without it (a build with no Wayland server,
such as one made without its headers) the program falls back to wl-copy, which must still copy.

    sway_test.py --program build/asan/quorvel --own-server

sway refuses to run as root: run as root, the test starts it, the program and wl-paste as the
user nobody (setpriv), with a runtime directory of that user's (mode 0700), so that all three
meet on the compositor's socket. Everything the test starts is stopped by the process id it
recorded. Exit status 0 when every check passes, 1 when one fails, 77 (skipped) when sway,
wl-paste, wl-copy or (as root) setpriv is not installed.
"""

import argparse
import array
import fcntl
import glob
import os
import select
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import time

import server_process
from x11_test import password_line, read_again, report

TIMEOUT = 15  # a hang detector only
CLEAR = "QUORVEL_CLIP_TIME"
CLEAR_SECONDS = 3
HINT = b"x-kde-passwordManagerHint"
TEXT_TYPES = [b"text/plain;charset=utf-8", b"text/plain", b"UTF8_STRING", b"STRING", b"TEXT"]
PHRASE = "my secret phrase"
SEED = 31337


class Sway:
    """sway headless on a runtime directory of the user it runs as."""

    def __init__(self, work):
        self.runtime = os.path.join(work, "runtime")
        self.prefix = []
        self.owner = (os.geteuid(), os.getegid())
        if os.geteuid() == 0:
            self.owner, self.prefix = server_process.as_nobody()

    def __enter__(self):
        os.mkdir(self.runtime, 0o700)
        os.chown(self.runtime, *self.owner)
        env = {"PATH": "/usr/bin:/bin", "HOME": self.runtime, "XDG_RUNTIME_DIR": self.runtime,
               "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
               "WLR_RENDERER": "pixman"}
        # No Xwayland: it would take an X display's socket and lock under /tmp, which a sway
        # that is killed leaves behind.
        config = os.path.join(self.runtime, "config")
        with open(config, "w") as f:
            f.write("xwayland disable\n")
        os.chown(config, *self.owner)
        self.server = subprocess.Popen(self.prefix + ["sway", "--config", config], env=env,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + TIMEOUT
        while not self.socket():
            if self.server.poll() is not None or time.monotonic() > deadline:
                self.__exit__()
                raise RuntimeError("sway did not start")
            time.sleep(0.05)
        return self

    def socket(self):
        found = [os.path.basename(p) for p in glob.glob(os.path.join(self.runtime, "wayland-*"))
                 if not p.endswith(".lock")]
        return found[0] if found else None

    def __exit__(self, *_):
        # Our servers (and wl-copy's) end when their compositor goes.
        if self.server.pid > 0:
            self.server.kill()
        self.server.wait()

    def env(self, path, **extra):
        env = {"PATH": path, "XDG_RUNTIME_DIR": self.runtime, "WAYLAND_DISPLAY": self.socket()}
        env.update(extra)
        return env

    def run(self, program, args, path, **extra):
        done = subprocess.run(self.prefix + [program] + [str(a) for a in args],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=self.env(path, **extra),
                              timeout=TIMEOUT)
        return done.stdout, done.returncode

    def paste(self, *args):
        """(text, exit status) of wl-paste with the given options."""
        done = read_again(self.prefix + [shutil.which("wl-paste")] + list(args),
                          env=self.env("/usr/bin:/bin"))
        return done.stdout, done.returncode


class Checks:
    def __init__(self, sway, program, path):
        self.sway = sway
        self.program = program
        self.path = path

    def copy(self, args, **extra):
        """Runs with -c; returns the problems and the password."""
        plain, _ = self.sway.run(self.program, args, self.path)
        password = password_line(plain)
        out, status = self.sway.run(self.program, ["-c"] + args, self.path, **extra)
        problems = []
        if password is None or out != plain.replace(password, b"*" * len(password)):
            problems.append("-c printed %r, expected %r with asterisks" % (out, plain))
        if status != 0:
            problems.append("exit status %d" % status)
        return problems, password

    def pasted(self, password):
        got, status = self.sway.paste("-n")
        if (got, status) != (password, 0):
            return ["wl-paste -n gave %r (status %d), expected %r" % (got, status, password)]
        return []

    def copy_with_server(self, args, **extra):
        problems, password = self.copy(args, **extra)
        server = server_process.wait_server()
        if server is None:
            problems.append("no single server process of ours: %r" % server_process.servers())
        return problems, password, server

    def end(self, server):
        """Another copy (of ours, which leaves no file behind) ends the server."""
        problems, _ = self.copy([4242])
        if server is not None and not server_process.ended(server, 5):
            problems.append("the server did not end when another copy was made")
        return problems


def check_types(checks, name):
    problems, password, server = checks.copy_with_server([12345])
    listed, _ = checks.sway.paste("--list-types")
    for wanted in TEXT_TYPES + [HINT]:
        if wanted not in listed.split(b"\n"):
            problems.append("--list-types lacks %s: %r" % (wanted.decode(), listed))
    problems += checks.pasted(password)
    for text_type in TEXT_TYPES:
        got, _ = checks.sway.paste("-n", "-t", text_type.decode())
        if got != password:
            problems.append("%s gave %r, expected %r" % (text_type.decode(), got, password))
    hint, status = checks.sway.paste("-n", "-t", HINT.decode())
    if (hint, status) != (b"secret", 0):
        problems.append("the hint gave %r (status %d)" % (hint, status))
    problems += checks.end(server)
    return name, problems


def check_cleared(checks, name, seconds):
    started = time.monotonic()
    problems, password, server = checks.copy_with_server([95], **{CLEAR: str(seconds)})
    if time.monotonic() - started < seconds:
        problems += checks.pasted(password)
    if server is not None and not server_process.ended(server, seconds + 5):
        problems.append("the server did not end after the clear time")
    left, status = checks.sway.paste("-n")
    if left or status == 0:
        problems.append("clipboard still holds %r (status %d)" % (left, status))
    return name, problems


def check_later_copy_stays(checks, name):
    problems, _, server = checks.copy_with_server([92], **{CLEAR: str(CLEAR_SECONDS)})
    later, password = checks.copy([93])
    problems += later
    if server is not None and not server_process.ended(server, 5):
        problems.append("the first server did not end when another copy was made")
    time.sleep(CLEAR_SECONDS + 1)  # past the first one's clear time
    problems += checks.pasted(password)
    return name, problems


def check_process(checks, name):
    args = ["-p", PHRASE, "-s", 14, SEED]
    problems, password, server = checks.copy_with_server(args, **{CLEAR: "60"})
    if server is not None:
        problems += server_process.process_problems(
            server, [PHRASE.encode(), str(SEED).encode(), password, b"WAYLAND_DISPLAY="])
        problems += checks.end(server)
    return name, problems


class WaylandClient:
    """Just enough of a Wayland client, on the wire, to ask the clipboard's owner for the text
    into a descriptor of our choosing, as any client with data-control may: the registry, the
    seat, the data-control device and the offer of the selection."""

    def __init__(self, path):
        self.connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.connection.settimeout(TIMEOUT)
        self.connection.connect(path)
        self.next_id = 2
        self.received = b""
        self.globals = {}
        self.offer = None

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, target, opcode, payload, fd=None):
        header = struct.pack("<IHH", target, opcode, 8 + len(payload))
        ancillary = []
        if fd is not None:
            ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", [fd]))]
        self.connection.sendmsg([header + payload], ancillary)

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def events(self):
        """The next event as (object, opcode, payload)."""
        while True:
            if len(self.received) >= 8:
                target, opcode, size = struct.unpack("<IHH", self.received[:8])
                if len(self.received) >= size:
                    payload, self.received = self.received[8:size], self.received[size:]
                    return target, opcode, payload
            chunk = self.connection.recv(65536)
            if not chunk:
                raise OSError("the compositor closed the connection")
            self.received += chunk

    def roundtrip(self, device=None):
        """Sends wl_display.sync and handles the events up to its answer."""
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))
        while True:
            target, opcode, payload = self.events()
            if target == callback:
                return
            if target == 1 and opcode == 0:
                raise OSError("a protocol error from the compositor")
            if target == self.registry and opcode == 0:
                name, length = struct.unpack("<II", payload[:8])
                self.globals[payload[8:8 + length - 1].decode()] = name
            if target == device and opcode == 1:  # the selection's offer, or 0 for none
                self.offer = struct.unpack("<I", payload[:4])[0]

    def bind(self, interface, version):
        bound = self.new_id()
        self.send(self.registry, 0, struct.pack("<I", self.globals[interface]) +
                  self.string(interface) + struct.pack("<II", version, bound))
        return bound

    def selection_offer(self):
        """The offer of the clipboard's selection, or None."""
        self.registry = self.new_id()
        self.send(1, 1, struct.pack("<I", self.registry))
        self.roundtrip()
        seat = self.bind("wl_seat", 1)
        manager = self.bind("zwlr_data_control_manager_v1", 1)
        device = self.new_id()
        self.send(manager, 1, struct.pack("<II", device, seat))
        self.roundtrip(device)
        return self.offer or None

    def receive(self, offer, mime_type, fd):
        self.send(offer, 0, self.string(mime_type), fd)
        self.roundtrip()

    def close(self):
        self.connection.close()


def full_pipe():
    """A pipe whose buffer is full: (read end, write end)."""
    read_end, write_end = os.pipe()
    flags = fcntl.fcntl(write_end, fcntl.F_GETFL)
    fcntl.fcntl(write_end, fcntl.F_SETFL, flags | os.O_NONBLOCK)
    try:
        while True:
            os.write(write_end, b"x" * 65536)
    except BlockingIOError:
        pass
    fcntl.fcntl(write_end, fcntl.F_SETFL, flags)
    return read_end, write_end


def check_full_pipe_reader(checks, name):
    """Readers that ask for the text into a full pipe, and hold it without reading, stop no
    other paste: the server never waits on a reader."""
    problems, password, server = checks.copy_with_server([81])
    client = WaylandClient(os.path.join(checks.sway.runtime, checks.sway.socket()))
    held = []
    try:
        offer = client.selection_offer()
        if offer is None:
            problems.append("the selection has no offer")
        for mime_type in ([b"text/plain;charset=utf-8", b"text/plain", b"UTF8_STRING"]
                          if offer else []):
            read_end, write_end = full_pipe()
            held.append(read_end)
            client.receive(offer, mime_type.decode(), write_end)
            os.close(write_end)
        for attempt in range(3):
            problems += checks.pasted(password)
    except (OSError, RuntimeError) as error:
        problems.append("%s" % error)
    finally:
        client.close()
        for fd in held:
            os.close(fd)
    problems += checks.end(server)
    return name, problems


def check_idle(checks, name):
    problems, _, server = checks.copy_with_server([80])
    problems += server_process.idle_problems(server)
    if server is not None:
        problems += checks.end(server)
    return name, problems


def check_unoffered_type(checks, name):
    """A reader that asks for a type we did not offer gets nothing: not the password."""
    problems, password, server = checks.copy_with_server([82])
    client = WaylandClient(os.path.join(checks.sway.runtime, checks.sway.socket()))
    try:
        offer = client.selection_offer()
        if offer is None:
            problems.append("the selection has no offer")
        for mime_type in (["image/png", "text/html"] if offer else []):
            read_end, write_end = os.pipe()
            client.receive(offer, mime_type, write_end)
            os.close(write_end)
            got = b""
            # The server closes its end at once, whatever it wrote.
            while select.select([read_end], [], [], TIMEOUT)[0]:
                chunk = os.read(read_end, 4096)
                if not chunk:
                    break
                got += chunk
            os.close(read_end)
            if got:
                problems.append("%s gave %r, expected nothing" % (mime_type, got))
    except (OSError, RuntimeError) as error:
        problems.append("%s" % error)
    finally:
        client.close()
    problems += checks.end(server)
    return name, problems


def wl_copy_buffers(owner):
    """The temporary folders wl-copy made for the given user: /tmp/wl-copy-buffer-*."""
    found = set()
    for path in glob.glob("/tmp/wl-copy-buffer-*"):
        try:
            if os.lstat(path).st_uid == owner:
                found.add(path)
        except OSError:
            pass
    return found


def check_fallback(checks, name):
    """A build without our Wayland server copies through wl-copy. wl-copy keeps the text in a
    file in /tmp, which it does not always remove when its copy is replaced: the check replaces
    it with an empty selection and removes the file of this copy, if left, itself."""
    before = wl_copy_buffers(checks.sway.owner[0])
    problems, password = checks.copy([12345])
    problems += checks.pasted(password)
    subprocess.run(checks.sway.prefix + [shutil.which("wl-copy"), "--clear"],
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env=checks.sway.env("/usr/bin:/bin"),
                   timeout=TIMEOUT)
    deadline = time.monotonic() + 5
    while wl_copy_buffers(checks.sway.owner[0]) - before and time.monotonic() < deadline:
        time.sleep(0.05)
    left = wl_copy_buffers(checks.sway.owner[0]) - before
    for path in left:
        print("note: wl-copy left %s; removed" % path)
        shutil.rmtree(path, ignore_errors=True)
    return name, problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--own-server", action="store_true")
    options = parser.parse_args()
    needed = ["sway", "wl-paste", "wl-copy"] + (["setpriv"] if os.geteuid() == 0 else [])
    if server_process.missing(needed):
        return 77
    server_process.become_subreaper()
    results = []
    work = tempfile.mkdtemp(prefix="quorvel-sway-")
    try:
        # Open to the user the compositor runs as: the program lies here.
        os.chmod(work, 0o755)
        program = shutil.copy2(options.program, os.path.join(work, "quorvel"))
        settings = os.path.join(work, "quorvel.ini")
        open(settings, "wb").close()
        tools = os.path.join(work, "tools")
        os.mkdir(tools)
        if not options.own_server:
            # wl-copy runs cat to move the text into its temporary file.
            for tool in ["wl-copy", "cat"]:
                os.symlink(shutil.which(tool), os.path.join(tools, tool))
        with Sway(work) as sway:
            os.chown(settings, *sway.owner)  # the program opens it for writing
            checks = Checks(sway, program, tools)
            if options.own_server:
                results = [
                    check_types(checks, "the text types and the hint"),
                    check_cleared(checks, "clear time 1: then empty, the server gone", 1),
                    check_cleared(checks, "clear time 3: then empty, the server gone", 3),
                    check_later_copy_stays(checks, "clear time 3: a later copy stays"),
                    check_process(checks, "the server shows no secret, holds nothing"),
                    check_full_pipe_reader(checks, "readers holding a full pipe stop no paste"),
                    check_idle(checks, "an idle server uses no processor time"),
                    check_unoffered_type(checks, "a type not offered gets nothing"),
                ]
            else:
                results = [check_fallback(checks, "no server of ours: wl-copy")]
    finally:
        server_process.reap()
        shutil.rmtree(work, ignore_errors=True)
    return report(results)


if __name__ == "__main__":
    sys.exit(main())
