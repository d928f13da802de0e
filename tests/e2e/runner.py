#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the built program as a process for each row of a case table and compares the exact
standard output bytes and exit status.

Each run gets a working directory of its own holding a copy of the program and, when the row
gives one, a settings file beside it. A command prefix runs another build with the same table:
wine a Windows build, qemu-user a Linux build for another architecture. For a Windows build
(--crlf) every line must end in CR LF, and line ends are normalised to LF before the
comparison. An emulator that can set argv[0] names its option (--argv0-option, -0 for qemu), so
that rows choosing argv[0] run as they do natively; under wine they cannot.

A row that cannot apply to the build under test says why: "linux_only" (a reason) runs only on
a Linux build, native or emulated, "windows_only" only on a Windows build, "native_only" only
on a build run directly, with no prefix; and a row with "argv0" but no "program_file" runs only
where argv[0] can be chosen. The runner reports such rows as not applicable, with the reason.

A row may also prepare the directory ("setup"), change the environment ("env"; None removes a
variable, {work} stands for the directory) and look at the directory after the run ("inspect").
A row whose setup puts a host script in the program's place ("host_wrapper") has that script
started directly, never through the prefix: the script starts the build itself, the prefix
included, with the command Build.program_command gives.

    runner.py --program build/dev/quorvel cases_core.py [more tables...]
    runner.py --program build/windows/quorvel.exe --prefix wine --crlf cases_core.py
    runner.py --program build/aarch64/quorvel --prefix qemu-aarch64 --argv0-option -0 cases_core.py

A row may also state the exact bytes the run writes to standard error ("err", or a pattern
they must match, "err_match"; {name} as in "out"): a copy that reached no clipboard says so
there in one line. Rows that state neither are not compared, but --empty-stderr (or
QUORVEL_E2E_EMPTY_STDERR=1) fails such a row whose run wrote anything to standard error but that
line: a sanitized build reports there. A row that states "err" is held to exactly those bytes, so a
report fails it as well.
"""

import argparse
import importlib.util
import os
import pty
import re
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import tty

# Tables may share rows and helpers by importing each other.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# How a row's standard output is connected. "tty" is a pseudo-terminal whose output is read
# back; "tty-hangup" one whose other side was closed before the run, so every write fails (EIO).
# "reader-gone" is a pipe whose reading end was closed before the run, as in
# `(sleep 1; quorvel) | true`: a write raises SIGPIPE, or fails with EPIPE where the row has
# "sigpipe": "ignored" (the program then starts with SIGPIPE ignored, as a parent may leave it).
# "socket" is one end of a socket pair (as a service manager or an inetd gives), whose other end
# is read back.
STDOUT_MODES = ("pipe", "file", "devnull", "full", "closed", "tty", "tty-hangup", "reader-gone",
                "socket")


def load_table(path):
    loader = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
    module = importlib.util.module_from_spec(loader)
    loader.loader.exec_module(module)
    return module.CASES


class Build:
    def __init__(self, program, prefix, crlf, timeout, empty_stderr=False, argv0_option=None):
        self.program = os.path.abspath(program)
        self.prefix = shlex.split(prefix) if prefix else []
        self.crlf = crlf
        self.windows = crlf  # only a Windows build writes CR LF
        self.timeout = timeout
        self.empty_stderr = empty_stderr
        self.argv0_option = argv0_option if self.prefix else None
        # A native run gets the argv[0] a row chooses, and so does an emulator that has an
        # option for it; otherwise argv[0] is the full path the emulator derives, of which only
        # the last part is known.
        self.sets_argv0 = not self.prefix or bool(self.argv0_option)
        self.file_name = os.path.basename(self.program)
        # The name the usage line shows.
        self.default_name = "quorvel" if self.sets_argv0 else self.file_name

    def not_applicable(self, case):
        """Why the row cannot apply to this build, or None."""
        if case.get("native_only") and self.prefix:
            return case["native_only"]
        if case.get("linux_only") and self.windows:
            return case["linux_only"]
        if case.get("windows_only") and not self.windows:
            return case["windows_only"]
        if "argv0" in case and "program_file" not in case and not self.sets_argv0:
            if self.windows:
                return "wine chooses argv[0] itself"
            return "%s chooses argv[0] itself (no --argv0-option)" % os.path.basename(
                self.prefix[0])
        return None

    def program_command(self, program, argv0, args):
        """The file to execute and the argument list that start the program under test."""
        if self.argv0_option:
            command = self.prefix + [self.argv0_option, argv0, program] + args
        elif self.prefix:
            command = self.prefix + [program] + args
        else:
            return program, [argv0] + args
        return command[0], command

    def settings_name(self):
        stem = self.file_name[:-4] if self.file_name.lower().endswith(".exe") else self.file_name
        return stem + ".ini"


def prepare(case, build, work):
    # "program_file" copies the program under another name: under an emulator that is the
    # only way to choose what argv[0] ends in.
    program = os.path.join(work, case.get("program_file", build.file_name))
    shutil.copy2(build.program, program)
    # An empty settings file unless the row gives one, or None for no file at all.
    settings = case.get("ini", b"")
    if settings is not None:
        with open(os.path.join(work, case.get("ini_name", build.settings_name())), "wb") as f:
            f.write(settings)
    for setup in case.get("setup", []):
        setup(work, build)
    return program


def unprivileged(command, executable, work):
    """Runs the command as a user that file permissions apply to. Root opens every file, so
    root hands the run to nobody; setpriv then starts the program by its path."""
    os.chmod(work, 0o755)
    if os.geteuid() != 0:
        return command, executable
    nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"]
    return nobody + [executable or command[0]] + command[1:], None


def run_environment(case, work):
    """Our environment with the row's "env" applied: None removes a variable, and {work} in a
    value stands for the run's directory (for a PATH of tools the row set up there)."""
    env = dict(os.environ)
    for key, value in case.get("env", {}).items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value.replace("{work}", work)
    return env


def run_case(case, build):
    with tempfile.TemporaryDirectory(prefix="quorvel-e2e-") as work:
        try:
            program = prepare(case, build, work)
        except OSError as error:
            return "could not prepare the run: %s" % error
        args = [str(a) for a in case.get("args", [])]
        argv0 = case.get("argv0", "quorvel")
        if case.get("host_wrapper"):
            command, executable = [argv0] + args, program
        else:
            executable, command = build.program_command(program, argv0, args)
            if build.prefix:
                executable = None  # the prefix is found on PATH as before
        if case.get("unprivileged"):
            command, executable = unprivileged(command, executable, work)
        mode = case.get("stdout", "pipe")
        if mode not in STDOUT_MODES:
            return "unknown stdout mode %r" % mode
        if case.get("sigpipe", "default") not in ("default", "ignored"):
            return "unknown sigpipe disposition %r" % case["sigpipe"]
        out_path = os.path.join(work, "stdout.bin")
        stdout, terminal = subprocess.PIPE, None
        if mode == "file":
            stdout = open(out_path, "wb")
        elif mode == "devnull":
            stdout = subprocess.DEVNULL
        elif mode == "full":
            stdout = open("/dev/full", "wb")
        elif mode in ("tty", "tty-hangup"):
            terminal = Terminal(hang_up=mode == "tty-hangup")
            stdout = terminal.program_side
        elif mode == "socket":
            terminal = SocketPair()
            stdout = terminal.program_side
        elif mode == "reader-gone":
            reader, stdout = os.pipe()
            os.close(reader)
        preexec = child_setup(mode, case.get("sigpipe", "default"))
        env = run_environment(case, work)
        try:
            done = subprocess.run(command, executable=executable, cwd=work, stdout=stdout,
                                  stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                                  timeout=build.timeout, preexec_fn=preexec)
        except subprocess.TimeoutExpired:
            return "did not finish within %ss" % build.timeout
        finally:
            if terminal:
                terminal.close_program_side()
            elif hasattr(stdout, "close"):
                stdout.close()
            elif mode == "reader-gone":
                os.close(stdout)
        out = done.stdout if mode == "pipe" else b""
        if mode == "file":
            with open(out_path, "rb") as f:
                out = f.read()
        elif terminal:
            out = terminal.output()
        problem = check(case, build, out, done.returncode, done.stderr)
        if "inspect" in case:
            problem = "; ".join(p for p in (problem, case["inspect"](work)) if p)
        if "err" not in case and "err_match" not in case and build.empty_stderr:
            # Beyond the line about a failed copy, which rows about other things need not
            # state, the program writes nothing there; a sanitizer report does.
            other = b"".join(line for line in done.stderr.splitlines(True)
                             if not line.startswith(COPY_FAILED))
            if other:
                problem = "; ".join(filter(None, [problem, "stderr %r" % other[:2000]]))
        return problem


COPY_FAILED = b"quorvel: the password was not copied to the clipboard: "


def child_setup(mode, sigpipe):
    """What the child does before it starts the program. Python's subprocess resets SIGPIPE to
    its default before this runs, so "ignored" is set here."""
    steps = []
    if mode == "closed":
        steps.append(lambda: os.close(1))
    if sigpipe == "ignored":
        steps.append(lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
    if not steps:
        return None
    return lambda: [step() for step in steps]


class Terminal:
    """A pseudo-terminal for the program's standard output. In raw mode, so that the bytes read
    back are the bytes written (no LF to CR LF). Its other side is read while the program runs,
    so a long output never blocks; with hang_up that side is closed before the program starts,
    and every write to the terminal then fails with EIO."""

    def __init__(self, hang_up):
        self.reader_side, slave = pty.openpty()
        tty.setraw(slave)
        self.program_side = slave
        self.data = []
        self.reader = None
        if hang_up:
            os.close(self.reader_side)
            self.reader_side = None
        else:
            self.reader = threading.Thread(target=self._read, daemon=True)
            self.reader.start()

    def _read(self):
        while True:
            try:
                chunk = os.read(self.reader_side, 65536)
            except OSError:  # EIO once the program side is closed and drained
                break
            if not chunk:
                break
            self.data.append(chunk)

    def close_program_side(self):
        if self.program_side is not None:
            os.close(self.program_side)
            self.program_side = None

    def output(self):
        if self.reader:
            self.reader.join(timeout=10)
            os.close(self.reader_side)
            self.reader_side = None
        return b"".join(self.data)


class SocketPair(Terminal):
    """A socket pair for the program's standard output, its other side read as a terminal's
    is."""

    def __init__(self):
        reader_side, program_side = socket.socketpair()
        self.reader_side, self.program_side = reader_side.detach(), program_side.detach()
        self.data = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()


def expected_bytes(case, build, key):
    value = case[key]
    shown = build.default_name if build.sets_argv0 else case.get("program_file", build.file_name)
    name = case.get("name_shown", shown)
    return value.replace(b"{name}", name.encode())


def check(case, build, out, status, err=b""):
    problems = []
    if build.crlf:
        # A Windows console program writes text mode: every line feed comes as CR LF.
        if re.search(rb"(?<!\r)\n", out):
            problems.append("stdout %r has a line feed without a carriage return" % out)
        out = out.replace(b"\r\n", b"\n")
        err = err.replace(b"\r\n", b"\n")
    if "out" in case and out != expected_bytes(case, build, "out"):
        problems.append("stdout %r, expected %r" % (out, expected_bytes(case, build, "out")))
    if "match" in case and not re.fullmatch(expected_bytes(case, build, "match"), out, re.S):
        problems.append("stdout %r does not match %r" % (out, case["match"]))
    if "err_match" in case and not re.fullmatch(expected_bytes(case, build, "err_match"), err,
                                                 re.S):
        problems.append("stderr %r does not match %r" % (err[:2000], case["err_match"]))
    if "err" in case and err != expected_bytes(case, build, "err"):
        problems.append("stderr %r, expected %r" % (err[:2000],
                                                    expected_bytes(case, build, "err")))
    if "status" in case and status != case["status"]:
        problems.append("exit status %d, expected %d" % (status, case["status"]))
    if "check" in case:
        problem = case["check"](out)
        if problem:
            problems.append(problem)
    return "; ".join(problems)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--prefix", default=os.environ.get("QUORVEL_E2E_PREFIX", ""))
    parser.add_argument("--crlf", action="store_true",
                        help="a Windows build: require CR LF line ends and compare them as LF")
    parser.add_argument("--argv0-option",
                        help="the prefix's option that sets argv[0] (qemu-user: -0)")
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--empty-stderr", action="store_true",
                        default=bool(os.environ.get("QUORVEL_E2E_EMPTY_STDERR")),
                        help="fail a row whose run writes to stderr (sanitized builds)")
    parser.add_argument("tables", nargs="+")
    options = parser.parse_args()
    build = Build(options.program, options.prefix, options.crlf, options.timeout,
                  options.empty_stderr, options.argv0_option)

    passed = failed = skipped = not_applicable = 0
    for table in options.tables:
        for case in load_table(table):
            label = "%s: %s" % (os.path.basename(table), case["name"])
            reason = build.not_applicable(case)
            if reason:
                not_applicable += 1
                print("n/a  %s (not applicable: %s)" % (label, reason))
                continue
            if case.get("unprivileged") and os.geteuid() == 0 and not shutil.which("setpriv"):
                skipped += 1
                print("SKIP %s (running as root without setpriv to drop privileges)" % label)
                continue
            problem = run_case(case, build)
            if problem:
                failed += 1
                print("FAIL %s: %s" % (label, problem))
            else:
                passed += 1
                print("ok   %s" % label)
    print("%d passed, %d failed, %d not applicable, %d skipped" % (
        passed, failed, not_applicable, skipped))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
