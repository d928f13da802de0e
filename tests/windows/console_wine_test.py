#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Windows build's text on a console, under wine: a program started in a pseudo-terminal
(script -qc) gets a console there, which shows what WriteConsoleW wrote as the terminal's
UTF-8. The Japanese listing must read as it does in a file, where the bytes stay exactly as
the program writes them (also when a console is there but standard output is redirected to a
file, a pipe or NUL).

    console_wine_test.py --program build/windows/quorvel.exe --wine-env build/windows/wine-env \
                         --wine wine --console-handle build/windows/tests/console_handle.exe

A console write that fails must end the run with status 1, as a failed write to a file does:
console_handle.exe starts the program with its standard output on the console's input
(CONIN$), a console handle that takes no output.

Runs in the shared wine of the Windows tests; the pseudo-terminal's LANG is C.UTF-8, so that
wine writes the console's characters to it as UTF-8.
"""

import argparse
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

TIMEOUT = 60  # a hang detector only

# What a console shows besides the text: wine's console hides and shows the cursor around each
# write, clears the rest of a line instead of writing trailing blanks, and moves the cursor
# forward over a blank that ends a write (CSI n C, read here as n blanks).
ESCAPE = re.compile(rb"\x1b\[([0-9;?]*)([A-Za-z])")


def rendered(found):
    if found[2] == b"C":
        return b" " * int(found[1] or b"1")
    return b""

# name, arguments, settings file beside the program, a text the file output must hold
CASES = [
    ("Japanese listing", ["-m", "-j", "-v"], True, "- パスワード文字長= [8] -\r\n"),
    ("Japanese option list", ["-j", "-v", "-x"], True, "-e\t\t単純モード(オートのみ)\r\n"),
    ("password", ["-v", "5"], True, "(5) You Passwd\t"),
    ("errno line", ["5"], False, "errno=2\r\n"),
]


def screen_lines(raw):
    text = ESCAPE.sub(rendered, raw).replace(b"\r", b"").decode("utf-8", "replace")
    return [line.rstrip() for line in text.split("\n")]


def file_lines(raw):
    text = raw.replace(b"\r\n", b"\n").decode("utf-8", "replace").expandtabs(8)
    return [line.rstrip() for line in text.split("\n")]


def trimmed(lines):
    while lines and not lines[-1]:
        lines = lines[:-1]
    return lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--wine-env", required=True)
    parser.add_argument("--wine", required=True)
    parser.add_argument("--console-handle", required=True)
    options = parser.parse_args()
    script = shutil.which("script")
    if script is None:
        print("SKIP script (util-linux) not found: it makes the pseudo-terminal")
        return 77
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    problems = []

    with tempfile.TemporaryDirectory(prefix="quorvel-console-") as work:
        program = shutil.copy2(options.program, work)
        settings = program[:-4] + ".ini"
        wine_env = os.path.abspath(options.wine_env)
        wine = [wine_env, options.wine, program]

        def in_terminal(shell_command):
            # script's own standard output is a file: wine's services, which live on with the
            # shared server, would hold a pipe open.
            with tempfile.TemporaryFile() as out:
                status = subprocess.run([script, "-qec", shell_command, "/dev/null"], env=env,
                                        cwd=work, stdin=subprocess.DEVNULL, stdout=out,
                                        stderr=subprocess.STDOUT, timeout=TIMEOUT).returncode
                out.seek(0)
                return out.read(), status

        def read(path):
            with open(path, "rb") as f:
                return f.read()

        for name, args, with_settings, expected_text in CASES:
            if with_settings:
                open(settings, "wb").close()
            elif os.path.exists(settings):
                os.remove(settings)
            command = shlex.join(wine + args)
            to_file = os.path.join(work, "file.txt")
            to_pipe = os.path.join(work, "pipe.txt")
            _, file_status = in_terminal(command + " >" + shlex.quote(to_file))
            in_terminal(command + " | cat >" + shlex.quote(to_pipe))
            screen, screen_status = in_terminal(command)
            # NUL is a character device, as a console is: it must still get bytes, and the
            # run must not fail on it.
            _, nul_status = in_terminal(shlex.join([wine_env, options.wine, "cmd", "/c",
                                                    program] + args) + " '>' NUL")
            in_file, in_pipe = read(to_file), read(to_pipe)

            if expected_text.encode() not in in_file:
                problems.append("%s: file output %r does not hold %r"
                                % (name, in_file, expected_text))
            if in_pipe != in_file:
                problems.append("%s: pipe output %r differs from file output %r"
                                % (name, in_pipe, in_file))
            shown, wanted = trimmed(screen_lines(screen)), trimmed(file_lines(in_file))
            if shown != wanted:
                problems.append("%s: the console shows\n%s\nexpected\n%s"
                                % (name, "\n".join(shown), "\n".join(wanted)))
            # (The pipe's status is cat's.)
            if len({file_status, screen_status, nul_status}) != 1:
                problems.append("%s: exit status %d on the console, %d to a file, %d to NUL"
                                % (name, screen_status, file_status, nul_status))
            expected_status = 0 if with_settings else 1
            if file_status != expected_status:
                problems.append("%s: exit status %d, expected %d"
                                % (name, file_status, expected_status))

        # A failed console write; the same start with the console's screen as standard output
        # shows that it is the write that fails.
        open(settings, "wb").close()
        for mode, expected_status in (("output", 0), ("input", 1)):
            screen, status = in_terminal(shlex.join([wine_env, options.wine,
                                                     os.path.abspath(options.console_handle),
                                                     mode, program, "-m", "-j"]))
            if status != expected_status:
                problems.append("standard output on the console's %s: exit status %d,"
                                " expected %d (%r)" % (mode, status, expected_status, screen))

    for problem in problems:
        print("FAIL " + problem)
    print("ok   %d cases: the console shows what a file holds; a failed console write ends"
          " the run with status 1" % len(CASES) if not problems
          else "%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
