#!/usr/bin/env python3
"""Clipboard mode against a real X server: starts Xvfb on a free display, runs the program
with -c, reads the clipboard back with xclip and compares it with the password the same
settings print without -c.

    x11_test.py --program build/dev/quorvel

Exit status 0 when every check passes, 1 when one fails, 77 (skipped) without Xvfb or xclip.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT = 15  # a hang detector only; a run takes milliseconds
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
        # The selection servers xclip and xsel leave behind end with the X connection.
        self.server.kill()
        self.server.wait()


def x_env(display, **extra):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["DISPLAY"] = display.name
    env.update(extra)
    return env


def run(program, args, env):
    # stdout is a pipe: a tool server that held it open would keep this from returning.
    done = subprocess.run([program] + [str(a) for a in args], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                          timeout=TIMEOUT)
    return done.stdout, done.returncode


def set_clipboard(display, text):
    subprocess.run(["xclip", "-i", "-selection", "clipboard"], input=text, env=x_env(display),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=TIMEOUT,
                   check=True)


def get_clipboard(display):
    done = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=x_env(display),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=TIMEOUT)
    return done.stdout


def changed_clipboard(display):
    """The clipboard once it no longer holds BEFORE. The tool's server takes the selection just
    after the tool returns, so the new text may need a moment to arrive."""
    deadline = time.monotonic() + 3
    text = get_clipboard(display)
    while text == BEFORE and time.monotonic() < deadline:
        time.sleep(0.02)
        text = get_clipboard(display)
    return text


def password_line(out):
    found = re.search(rb"You Passwd\t(\S*)\n", out)
    return found[1] if found else None


def check_copy(program, display, name, args, env):
    """The run with -c puts exactly the password on the clipboard and shows asterisks."""
    plain, plain_status = run(program, args, env)
    password = password_line(plain)
    set_clipboard(display, BEFORE)
    out, status = run(program, ["-c"] + args, env)
    copied = changed_clipboard(display)
    problems = []
    if password is None:
        problems.append("no password line in %r" % plain)
    elif out != plain.replace(password, b"*" * len(password)):
        problems.append("-c printed %r, expected %r with asterisks" % (out, plain))
    if copied != password:
        problems.append("clipboard holds %r, expected %r" % (copied, password))
    if (status, plain_status) != (0, 0):
        problems.append("exit status %d with -c, %d without" % (status, plain_status))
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    options = parser.parse_args()
    for tool in ("Xvfb", "xclip", "xsel"):
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            return 77

    with Display() as display, tempfile.TemporaryDirectory(prefix="quorvel-x11-") as work:
        # A copy beside an empty settings file: no errno=2 from a missing one.
        program = shutil.copy2(options.program, os.path.join(work, "quorvel"))
        open(os.path.join(work, "quorvel.ini"), "wb").close()
        # A PATH with xsel but no xclip.
        xsel_only = os.path.join(work, "xsel-only")
        os.mkdir(xsel_only)
        os.symlink(shutil.which("xsel"), os.path.join(xsel_only, "xsel"))

        results = [
            check_copy(program, display, "xclip: the password", [12345], x_env(display)),
            check_copy(program, display, "xclip: 32 characters, verbose",
                       ["-v", "-s", 32, "-p", "phrase", 777], x_env(display)),
            check_copy(program, display, "xsel when there is no xclip", ["-s", 20, 4242],
                       x_env(display, PATH=xsel_only)),
            check_copy(program, display, "Wayland session without wl-copy: X11 (XWayland)",
                       [99], x_env(display, WAYLAND_DISPLAY="wayland-quorvel-none")),
            check_untouched(program, display, "-c -x touches no clipboard", ["-c", "-x"],
                            x_env(display)),
            check_untouched(program, display, "-c -m touches no clipboard", ["-c", "-m"],
                            x_env(display)),
        ]

    failed = 0
    for name, problems in results:
        if problems:
            failed += 1
            print("FAIL %s: %s" % (name, "; ".join(problems)))
        else:
            print("ok   %s" % name)
    print("%d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
