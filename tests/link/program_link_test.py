#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The program as the loader sees it: the C library is the one shared library it needs at start,
and libxcb and libwayland-client are opened only when a copy is made, by the servers that use
them.

    program_link_test.py --program build/dev/quorvel [--serves-x11] [--serves-wayland]
                         [--instrumented]

readelf -d must name libc.so.6 alone. --instrumented (the sanitizer and coverage builds) also
allows the sanitizers' runtimes and the C++ runtime: gcc's coverage counters count the
exception edges of code compiled with exceptions, which takes the C++ runtime's personality
routine. A run without -c is made with LD_DEBUG=files, which makes the loader write every library
it loads or opens to a file: neither desktop library may be there. A copy is made to Xvfb and
the libraries mapped into the server process the run leaves are read from /proc: libxcb for
our X11 server, and libwayland-client beside it where WAYLAND_DISPLAY names a socket nothing
listens on (our Wayland server opened it, could not connect, and X11 served). Everything the
test starts is stopped by the process id it recorded. Exit status 0 when every check passes, 1
when one fails, 77 (skipped) without readelf or Xvfb.
"""

import argparse
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "clipboard"))
import server_process  # noqa: E402
from x11_test import Display  # noqa: E402

TIMEOUT = 15  # a hang detector only
XCB = "libxcb.so.1"
WAYLAND = "libwayland-client.so.0"
# The runtimes an instrumented build needs as well.
INSTRUMENTATION = re.compile(r"^lib(asan|ubsan|lsan|tsan|stdc\+\+|gcc_s)\.so")


def needed(readelf, program):
    dynamic = subprocess.run([readelf, "-dW", program], check=True, stdout=subprocess.PIPE)
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", dynamic.stdout.decode())


def run(program, args, env):
    return subprocess.run([program] + args, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)


def loaded_by_run(program, args, env, work):
    """The desktop libraries a run loaded or opened, as the loader says, and its exit status."""
    for old in glob.glob(os.path.join(work, "ld.*")):
        os.remove(old)
    done = run(program, args, dict(env, LD_DEBUG="files",
                                   LD_DEBUG_OUTPUT=os.path.join(work, "ld")))
    text = ""
    for path in glob.glob(os.path.join(work, "ld.*")):
        with open(path, errors="replace") as log:
            text += log.read()
    problems = [] if text else ["the loader wrote nothing (LD_DEBUG)"]
    found = {name for name in (XCB, WAYLAND) if "file=" + name in text}
    if found:
        problems.append("opened %s" % sorted(found))
    if done.returncode != 0:
        problems.append("exit status %d" % done.returncode)
    return problems


def mapped_by_server(program, env, expected):
    """Copies; the desktop libraries mapped into the server process it left must be those
    expected."""
    done = run(program, ["-c", "12345"], env)
    problems = [] if done.returncode == 0 else ["exit status %d" % done.returncode]
    server = server_process.wait_server()
    if server is None:
        return problems + ["no single server process of ours: %r" % server_process.servers()]
    try:
        with open("/proc/%d/maps" % server) as maps:
            text = maps.read()
    finally:
        server_process.reap()
    found = {name for name in (XCB, WAYLAND) if "/" + name in text}
    if found != expected:
        problems.append("the server maps %s, expected %s" % (sorted(found), sorted(expected)))
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--serves-x11", action="store_true")
    parser.add_argument("--serves-wayland", action="store_true")
    parser.add_argument("--instrumented", action="store_true")
    args = parser.parse_args()
    readelf = shutil.which("readelf")
    missing = [tool for tool in ("readelf", "Xvfb") if shutil.which(tool) is None]
    if missing:
        print("SKIP: not installed: %s" % ", ".join(missing))
        return 77
    server_process.become_subreaper()

    failures = 0

    def report(name, problems):
        nonlocal failures
        print(("FAIL %s: %s" % (name, "; ".join(problems))) if problems else "ok   " + name)
        failures += bool(problems)

    libraries = [n for n in needed(readelf, args.program)
                 if not (args.instrumented and INSTRUMENTATION.match(n))]
    report("readelf -d: the C library is the one library needed at start",
           [] if libraries == ["libc.so.6"] else ["needs %r" % libraries])

    with tempfile.TemporaryDirectory() as work, Display() as display:
        program = os.path.join(work, "quorvel")
        shutil.copy(args.program, program)
        with open(os.path.join(work, "quorvel.ini"), "w") as settings:
            settings.write("[QuorvelLandrix]\nPassLength=8\n")
        no_tools = os.path.join(work, "no-tools")
        os.mkdir(no_tools)
        base = {"PATH": no_tools, "HOME": work, "XDG_RUNTIME_DIR": work}
        x11 = dict(base, DISPLAY=display.name)
        both = dict(x11, WAYLAND_DISPLAY=os.path.join(work, "wayland-gone"))
        for name, run_args in [("a password", ["12345"]), ("the usage", ["-h"])]:
            report("%s, with both displays set, opens neither library" % name,
                   loaded_by_run(program, run_args, both, work))
        report("-c without a display opens neither library",
               loaded_by_run(program, ["-c", "12345"], base, work))
        if args.serves_x11:
            report("-c under X11: our server has libxcb alone", mapped_by_server(program, x11,
                                                                                 {XCB}))
            report("-c with a Wayland socket that is gone: libwayland-client opened too",
                   mapped_by_server(program, both, {XCB, WAYLAND} if args.serves_wayland
                                    else {XCB}))
    print("%d failed" % failures if failures else "all passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
