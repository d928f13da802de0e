#!/usr/bin/env python3
"""Runs the built program as a process for each row of a case table and compares the exact
standard output bytes and exit status.

Each run gets a working directory of its own holding a copy of the program and, when the row
gives one, a settings file beside it. A command prefix (for example wine) runs another build
with the same table; for such a build (--crlf) every line must end in CR LF, and line ends are
normalised to LF before the comparison.

A row may also prepare the directory ("setup"), change the environment ("env"; None removes a
variable, {work} stands for the directory) and look at the directory after the run ("inspect").

    runner.py --program build/dev/quorvel cases_core.py [more tables...]
    runner.py --program build/windows/quorvel.exe --prefix wine --crlf cases_core.py

--empty-stderr (or QUORVEL_E2E_EMPTY_STDERR=1) also fails a row whose run wrote anything to
standard error, which the program never does: a sanitized build reports there.
"""

import argparse
import importlib.util
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

# Tables may share rows and helpers by importing each other.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

# How a row's standard output is connected.
STDOUT_MODES = ("pipe", "file", "devnull", "full", "closed")


def load_table(path):
    loader = importlib.util.spec_from_file_location(os.path.basename(path)[:-3], path)
    module = importlib.util.module_from_spec(loader)
    loader.loader.exec_module(module)
    return module.CASES


class Build:
    def __init__(self, program, prefix, crlf, timeout, empty_stderr=False):
        self.program = os.path.abspath(program)
        self.prefix = shlex.split(prefix) if prefix else []
        self.crlf = crlf
        self.timeout = timeout
        self.empty_stderr = empty_stderr
        self.file_name = os.path.basename(self.program)
        # The name the usage line shows. A native run gets the argv[0] a row chooses; under an
        # emulator argv[0] is the full path the emulator derives, so only its last part is known.
        self.default_name = "quorvel" if not self.prefix else self.file_name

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
        if build.prefix:
            command, executable = build.prefix + [program] + args, None
        else:
            command, executable = [case.get("argv0", "quorvel")] + args, program
        if case.get("unprivileged"):
            command, executable = unprivileged(command, executable, work)
        mode = case.get("stdout", "pipe")
        if mode not in STDOUT_MODES:
            return "unknown stdout mode %r" % mode
        out_path = os.path.join(work, "stdout.bin")
        stdout, keep_fds = subprocess.PIPE, ()
        if mode == "file":
            stdout = open(out_path, "wb")
        elif mode == "devnull":
            stdout = subprocess.DEVNULL
        elif mode == "full":
            stdout = open("/dev/full", "wb")
        preexec = (lambda: os.close(1)) if mode == "closed" else None
        env = run_environment(case, work)
        try:
            done = subprocess.run(command, executable=executable, cwd=work, stdout=stdout,
                                  stdin=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env,
                                  timeout=build.timeout, preexec_fn=preexec)
        except subprocess.TimeoutExpired:
            return "did not finish within %ss" % build.timeout
        finally:
            if hasattr(stdout, "close"):
                stdout.close()
        out = done.stdout if mode == "pipe" else b""
        if mode == "file":
            with open(out_path, "rb") as f:
                out = f.read()
        problem = check(case, build, out, done.returncode)
        if "inspect" in case:
            problem = "; ".join(p for p in (problem, case["inspect"](work)) if p)
        if build.empty_stderr and done.stderr:
            # The program never writes there; a sanitizer report does.
            problem = "; ".join(filter(None, [problem, "stderr %r" % done.stderr[:2000]]))
        return problem


def expected_bytes(case, build, key):
    value = case[key]
    shown = case.get("program_file", build.file_name) if build.prefix else build.default_name
    name = case.get("name_shown", shown)
    return value.replace(b"{name}", name.encode())


def check(case, build, out, status):
    problems = []
    if build.crlf:
        # A Windows console program writes text mode: every line feed comes as CR LF.
        if re.search(rb"(?<!\r)\n", out):
            problems.append("stdout %r has a line feed without a carriage return" % out)
        out = out.replace(b"\r\n", b"\n")
    if "out" in case and out != expected_bytes(case, build, "out"):
        problems.append("stdout %r, expected %r" % (out, expected_bytes(case, build, "out")))
    if "match" in case and not re.fullmatch(expected_bytes(case, build, "match"), out, re.S):
        problems.append("stdout %r does not match %r" % (out, case["match"]))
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
                        help="require CR LF line ends and compare them as LF")
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--empty-stderr", action="store_true",
                        default=bool(os.environ.get("QUORVEL_E2E_EMPTY_STDERR")),
                        help="fail a row whose run writes to stderr (sanitized builds)")
    parser.add_argument("tables", nargs="+")
    options = parser.parse_args()
    build = Build(options.program, options.prefix, options.crlf, options.timeout,
                  options.empty_stderr)

    passed = failed = skipped = 0
    for table in options.tables:
        for case in load_table(table):
            label = "%s: %s" % (os.path.basename(table), case["name"])
            reason = case.get("native_only") if build.prefix else case.get("emulated_only")
            if case.get("unprivileged") and os.geteuid() == 0 and not shutil.which("setpriv"):
                reason = "running as root without setpriv to drop privileges"
            if reason:
                skipped += 1
                print("SKIP %s (%s)" % (label, reason))
                continue
            problem = run_case(case, build)
            if problem:
                failed += 1
                print("FAIL %s: %s" % (label, problem))
            else:
                passed += 1
                print("ok   %s" % label)
    print("%d passed, %d failed, %d skipped" % (passed, failed, skipped))
    return 1 if failed or not passed else 0


if __name__ == "__main__":
    sys.exit(main())
