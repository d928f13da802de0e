#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Clipboard mode of the Windows build under wine, without any display: wine keeps its own
clipboard in its wineserver, so one server is kept alive (wineserver -p) across the runs of
quorvel.exe -c and of the test programs beside it:

    read_clipboard.exe   prints CF_TEXT back and checks that it is marked as a secret
    hold_clipboard.exe   holds the clipboard open with a window of its own for a while
    put_clipboard.exe    copies a text, as any other program would
    keep_desktop.exe     keeps wine's desktop up, so that the clipboard and its sequence
                         number are not made anew between the runs

    wine_test.py --program build/windows/quorvel.exe --tests build/windows/tests \
                 [--wine wine --wineserver wineserver]

Cases: the copy itself; a clipboard held for 300 ms (waited out: the password lands) and for
4 s (given up: the old contents stay, and the run says on standard error that the password was
not copied, where a copy that worked says nothing); and QUORVEL_CLIP_TIME, which has a
detached helper empty the clipboard after the time unless something else was copied
meanwhile, in which case the helper ends at once. The screen and the exit status are the same
in every case. Times are reported as figures, never tested.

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
import time

TIMEOUT = 60  # a hang detector only; the first start of a prefix takes some seconds
HELPER_MARK = b"\x1fclear-clipboard"
OLD_TEXT = b"old clipboard text"
OTHER_TEXT = b"copied meanwhile"
# A helper whose copy was replaced ends within a second or so; it would otherwise sleep out
# its clear time of a minute.
SUPERSEDED_SECONDS = 10
# What the run says on standard error when the clipboard stayed busy (line ends as LF).
STAYED_BUSY = b"quorvel: the password was not copied to the clipboard: the clipboard stayed busy\n"


def password_line(out):
    found = re.search(rb"You Passwd\t(\S*)\r?\n", out)
    return found[1] if found else None


def wait_for(predicate, what):
    deadline = time.monotonic() + TIMEOUT
    while not predicate():
        if time.monotonic() > deadline:
            raise RuntimeError("timed out waiting for " + what)
        time.sleep(0.01)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--tests", required=True, help="folder of the test programs")
    parser.add_argument("--wine", default="wine")
    parser.add_argument("--wineserver", default="wineserver")
    options = parser.parse_args()
    wine, wineserver = [options.wine], options.wineserver
    tool = {name: os.path.join(options.tests, name + ".exe")
            for name in ("read_clipboard", "hold_clipboard", "put_clipboard", "keep_desktop")}

    with tempfile.TemporaryDirectory(prefix="quorvel-wine-") as prefix_dir:
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QUORVEL_CLIP_TIME")}
        # No Mono or Gecko for the new prefix (a console program needs neither), and no menu
        # entries written into the home directory. The server makes the folder of its socket
        # in TMPDIR: here, so that it goes with the prefix.
        env.update(WINEPREFIX=os.path.join(prefix_dir, "prefix"), WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d", TMPDIR=prefix_dir)
        prefix_mark = b"WINEPREFIX=" + env["WINEPREFIX"].encode() + b"\0"

        def run(command, clip_time=None):
            # Files, not pipes: the wine services a run starts live on with the server and
            # would hold a pipe open.
            run_env = dict(env)
            if clip_time is not None:
                run_env["QUORVEL_CLIP_TIME"] = clip_time
            with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as errors:
                start = time.monotonic()
                status = subprocess.run(command, env=run_env, stdin=subprocess.DEVNULL,
                                        stdout=out, stderr=errors, timeout=TIMEOUT).returncode
                seconds = time.monotonic() - start
                out.seek(0)
                errors.seek(0)
                return out.read(), status, errors.read(), seconds

        def start(command, log):
            # In the background, output to a file that is polled; only its own process is ever
            # waited for.
            with open(log, "wb") as out:
                return subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=out,
                                        stderr=subprocess.DEVNULL)

        def log_has(log, text):
            with open(log, "rb") as f:
                return text in f.read()

        def helpers():
            # The clear helpers of this prefix that are running: wine shows a process's
            # Windows command line as its own.
            found = []
            for pid in os.listdir("/proc"):
                try:
                    with open("/proc/%s/cmdline" % pid, "rb") as f:
                        if HELPER_MARK not in f.read():
                            continue
                    with open("/proc/%s/environ" % pid, "rb") as f:
                        if prefix_mark in f.read():
                            found.append(pid)
                except (OSError, ValueError):
                    pass
            return found

        def clipboard():
            text, status, _, _ = run(wine + [tool["read_clipboard"]])
            return text if status in (0, 3) else None

        # A copy beside an empty settings file: no errno=2 from a missing one.
        program = shutil.copy2(options.program, prefix_dir)
        open(program[:-4] + ".ini", "wb").close()

        problems, figures, started = [], [], []
        try:
            # The server first, so that it is the persistent one; then the prefix itself.
            os.mkdir(env["WINEPREFIX"])
            subprocess.run([wineserver, "-p"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           timeout=TIMEOUT, check=True)
            run(wine + ["wineboot", "-i"])
            desktop_log = os.path.join(prefix_dir, "desktop.log")
            started.append(start(wine + [tool["keep_desktop"]], desktop_log))
            wait_for(lambda: log_has(desktop_log, b"ready"), "wine's desktop")

            args = ["-s", "12", "99"]
            plain, plain_status, _, _ = run(wine + [program] + args)
            password = password_line(plain)
            out, status, copy_errors, copy_seconds = run(wine + [program, "-c"] + args)
            held, reader_status, reader_errors, _ = run(wine + [tool["read_clipboard"]])
            usage, usage_status, _, _ = run(wine + [program, "-c", "-x"])
            after_usage = clipboard()
            figures.append("a run with -c takes %.2f s" % copy_seconds)
            screen = (out, status)

            def check_screen(name, result):
                if result[:2] != screen:
                    problems.append("%s: screen %r, status %d; expected %r, status %d"
                                    % (name, result[0], result[1], screen[0], screen[1]))

            # A busy clipboard: the run starts once the holder has it.
            for hold_ms, lands in ((300, True), (4000, False)):
                run(wine + [tool["put_clipboard"], OLD_TEXT.decode()])
                hold_log = os.path.join(prefix_dir, "hold-%d.log" % hold_ms)
                holder = start(wine + [tool["hold_clipboard"], str(hold_ms)], hold_log)
                started.append(holder)
                wait_for(lambda: log_has(hold_log, b"holding") or holder.poll() is not None,
                         "the holder")
                if not log_has(hold_log, b"holding"):
                    raise RuntimeError("the holder could not open the clipboard")
                result = run(wine + [program, "-c"] + args)
                holder.wait(timeout=TIMEOUT)
                name = "clipboard held %d ms" % hold_ms
                check_screen(name, result)
                said = result[2].replace(b"\r\n", b"\n")
                if said != (b"" if lands else STAYED_BUSY):
                    problems.append("%s: stderr %r, expected %r" % (
                        name, result[2], b"" if lands else STAYED_BUSY))
                if holder.returncode != 0 or not log_has(hold_log, b"released"):
                    problems.append("%s: the holder failed" % name)
                expected = password if lands else OLD_TEXT
                if clipboard() != expected:
                    problems.append("%s: clipboard holds %r, expected %r"
                                    % (name, clipboard(), expected))
                figures.append("%s: the run takes %.2f s" % (name, result[3]))

            # Cleared after a second: the helper runs detached and the run ends at once.
            result = run(wine + [program, "-c"] + args, clip_time="1")
            check_screen("QUORVEL_CLIP_TIME=1", result)
            running = helpers()
            ended = time.monotonic()
            if not running:
                problems.append("QUORVEL_CLIP_TIME=1 started no helper")
            wait_for(lambda: not helpers(), "the clear helper")
            figures.append("QUORVEL_CLIP_TIME=1: the run takes %.2f s, the helper ends %.2f s"
                           " after it" % (result[3], time.monotonic() - ended))
            if clipboard() is not None:
                problems.append("QUORVEL_CLIP_TIME=1: clipboard still holds %r" % clipboard())

            # Something else copied within the second stays.
            result = run(wine + [program, "-c"] + args, clip_time="1")
            check_screen("QUORVEL_CLIP_TIME=1, then a copy", result)
            run(wine + [tool["put_clipboard"], OTHER_TEXT.decode()])
            if not helpers():
                problems.append("the other copy came after the helper had ended; retry on a"
                                " less busy machine")
            wait_for(lambda: not helpers(), "the clear helper")
            if clipboard() != OTHER_TEXT:
                problems.append("QUORVEL_CLIP_TIME=1, then a copy: clipboard holds %r,"
                                " expected %r" % (clipboard(), OTHER_TEXT))

            # Helpers do not pile up: one whose copy has been replaced ends within a few
            # seconds (it looks once a second), not when its minute is up.
            for name in ("a second run", "another program's copy"):
                if name == "a second run":
                    run(wine + [program, "-c"] + args, clip_time="60")
                    wait_for(lambda: len(helpers()) == 1, "the first clear helper")
                    result = run(wine + [program, "-c"] + args, clip_time="60")
                    check_screen("QUORVEL_CLIP_TIME=60, twice", result)
                    expected = 1
                else:
                    run(wine + [tool["put_clipboard"], OTHER_TEXT.decode()])
                    expected = 0
                deadline = time.monotonic() + SUPERSEDED_SECONDS
                while len(helpers()) != expected and time.monotonic() < deadline:
                    time.sleep(0.05)
                if len(helpers()) != expected:
                    problems.append("after %s, %d clear helpers run, expected %d"
                                    % (name, len(helpers()), expected))
                    break
                figures.append("QUORVEL_CLIP_TIME=60: a superseded helper ends %.2f s after %s"
                               % (SUPERSEDED_SECONDS - (deadline - time.monotonic()), name))
            if clipboard() != OTHER_TEXT:
                problems.append("QUORVEL_CLIP_TIME=60, then a copy: clipboard holds %r" %
                                clipboard())

            # Without a valid time the password stays, and no helper is started.
            for value in (None, "", "0", "abc", "3601"):
                name = "QUORVEL_CLIP_TIME=%r" % value
                result = run(wine + [program, "-c"] + args, clip_time=value)
                check_screen(name, result)
                if helpers():
                    problems.append("%s started a helper" % name)
                    wait_for(lambda: not helpers(), "the clear helper")
                if clipboard() != password:
                    problems.append("%s: clipboard holds %r, expected the password"
                                    % (name, clipboard()))
        finally:
            # Stop the server and wait for it, before its prefix is removed.
            for stop in ("-k", "-w"):
                subprocess.run([wineserver, stop], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               timeout=TIMEOUT)
            for process in started:
                process.wait(timeout=TIMEOUT)

    if password is None:
        problems.append("no password line in %r" % plain)
    else:
        if out != plain.replace(password, b"*" * len(password)):
            problems.append("-c printed %r, expected %r with asterisks" % (out, plain))
        if held != password:
            problems.append("clipboard holds %r, expected %r" % (held, password))
    if (status, plain_status) != (0, 0):
        problems.append("exit status %d with -c, %d without" % (status, plain_status))
    if copy_errors:
        problems.append("a copy that worked wrote %r on stderr" % copy_errors)
    if reader_status != 0:
        problems.append("read_clipboard.exe ended with %d: %r" % (reader_status, reader_errors))
    if b"Usage: " not in usage or usage_status != 0:
        problems.append("-c -x gave %r, status %d" % (usage, usage_status))
    if after_usage != held:
        problems.append("-c -x changed the clipboard to %r" % after_usage)

    for figure in figures:
        print("     " + figure)
    for problem in problems:
        print("FAIL " + problem)
    print("ok   clipboard holds the password %r, marked as a secret; a busy clipboard is"
          " waited for briefly; QUORVEL_CLIP_TIME clears only our copy" % held if not problems
          else "%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
