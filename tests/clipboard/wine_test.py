#!/usr/bin/env python3
"""Clipboard mode of the Windows build under wine, without any display: wine keeps its own
clipboard in its wineserver, so one server is kept alive (wineserver -p) across the runs of
quorvel.exe -c and of read_clipboard.exe, which prints CF_TEXT back and checks that the
contents are marked as a secret.

    wine_test.py --program build/windows/quorvel.exe \
                 --reader build/windows/tests/read_clipboard.exe [--wine wine --wineserver wineserver]

The runs use a wine prefix and server of their own: other tests running at the same time put
their own passwords on the clipboard of the shared one, and stopping this server at the end
disturbs no other wine program.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

TIMEOUT = 60  # a hang detector only; the first start of a prefix takes some seconds


def password_line(out):
    found = re.search(rb"You Passwd\t(\S*)\r?\n", out)
    return found[1] if found else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--reader", required=True)
    parser.add_argument("--wine", default="wine")
    parser.add_argument("--wineserver", default="wineserver")
    options = parser.parse_args()
    wine, wineserver = [options.wine], options.wineserver

    with tempfile.TemporaryDirectory(prefix="quorvel-wine-") as prefix_dir:
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        # No Mono or Gecko for the new prefix (a console program needs neither), and no menu
        # entries written into the home directory.
        env.update(WINEPREFIX=os.path.join(prefix_dir, "prefix"), WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")

        def run(command):
            # Files, not pipes: the wine services a run starts live on with the server and
            # would hold a pipe open.
            with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as errors:
                status = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                        stderr=errors, timeout=TIMEOUT).returncode
                out.seek(0)
                errors.seek(0)
                return out.read(), status, errors.read()

        # A copy beside an empty settings file: no errno=2 from a missing one.
        program = shutil.copy2(options.program, prefix_dir)
        open(program[:-4] + ".ini", "wb").close()

        problems = []
        try:
            # The server first, so that it is the persistent one; then the prefix itself.
            os.mkdir(env["WINEPREFIX"])
            subprocess.run([wineserver, "-p"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=TIMEOUT, check=True)
            run(wine + ["wineboot", "-i"])
            args = ["-s", "12", "99"]
            plain, plain_status, _ = run(wine + [program] + args)
            password = password_line(plain)
            out, status, _ = run(wine + [program, "-c"] + args)
            held, reader_status, reader_errors = run(wine + [options.reader])
            usage, usage_status, _ = run(wine + [program, "-c", "-x"])
            after_usage, _, _ = run(wine + [options.reader])
        finally:
            # Stop the server and wait for it, before its prefix is removed.
            for stop in ("-k", "-w"):
                subprocess.run([wineserver, stop], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=TIMEOUT)

    if password is None:
        problems.append("no password line in %r" % plain)
    else:
        if out != plain.replace(password, b"*" * len(password)):
            problems.append("-c printed %r, expected %r with asterisks" % (out, plain))
        if held != password:
            problems.append("clipboard holds %r, expected %r" % (held, password))
    if (status, plain_status) != (0, 0):
        problems.append("exit status %d with -c, %d without" % (status, plain_status))
    if reader_status != 0:
        problems.append("read_clipboard.exe ended with %d: %r" % (reader_status, reader_errors))
    if b"Usage: " not in usage or usage_status != 0:
        problems.append("-c -x gave %r, status %d" % (usage, usage_status))
    if after_usage != held:
        problems.append("-c -x changed the clipboard to %r" % after_usage)

    for problem in problems:
        print("FAIL " + problem)
    print("ok   clipboard holds the password %r, marked as a secret" % held if not problems
          else "%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
