# SPDX-License-Identifier: MIT
"""The checks both clipboard server tests make on the server process the program leaves
behind: found, as the one process it is, through this test becoming the subreaper of the
processes it starts (an orphaned server is then re-parented to the test, not to init), so
that the test can tell its own server from any other on the machine and reap it.
"""

import ctypes
import os
import pwd
import shutil
import subprocess
import time

PR_SET_CHILD_SUBREAPER = 36


def program_stderr(raw):
    """What the program wrote on standard error, without gcov's lines: a coverage build run as
    a user who cannot write its counters says so there, and that is the build's, not the
    program's."""
    return b"".join(line for line in raw.splitlines(True) if not line.startswith(b"profiling:"))


def missing(tools):
    """Whether a tool the test needs is not installed; the first one is said as a skip (the
    test then exits 77)."""
    for tool in tools:
        if shutil.which(tool) is None:
            print("SKIP: %s is not installed" % tool)
            return True
    return False


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


def _stat(pid):
    """(command name, state, parent) of a process, or None when it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            text = f.read()
    except OSError:
        return None
    name = text[text.index("(") + 1:text.rindex(")")]
    fields = text[text.rindex(")") + 2:].split()
    return name, fields[0], int(fields[1])


def servers(name="quorvel"):
    """The live processes of that name re-parented to this test."""
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = _stat(int(entry))
            if stat and stat[0] == name and stat[1] != "Z" and stat[2] == os.getpid():
                found.append(int(entry))
    return found


def wait_server(seconds=3):
    """The one server of ours, once there; None when there is none (or more than one)."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = servers()
        if len(found) == 1:
            return found[0]
        time.sleep(0.02)
    return None


def ended(pid, seconds):
    """Whether the process is gone (or a zombie, which is gone all but its record) in time."""
    deadline = time.monotonic() + seconds
    while True:
        stat = _stat(pid)
        if stat is None or stat[1] == "Z":
            return True
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)


def reap():
    """Kills the servers of ours still running (by the id found), and reaps what has ended."""
    for pid in servers():
        if pid > 0:
            os.kill(pid, 9)
            ended(pid, 3)
    while True:
        try:
            if os.waitpid(-1, os.WNOHANG)[0] == 0:
                return
        except ChildProcessError:
            return


def _read_as(path, user):
    """A /proc file's bytes as the given user reads it (None: this user), b"" when refused."""
    if user is None:
        try:
            with open(path, "rb") as f:
                return f.read()
        except OSError:
            return b""
    done = subprocess.run([shutil.which("setpriv"), "--reuid=" + user, "--regid=" + user, "--clear-groups",
                           "cat", path], capture_output=True, timeout=10)
    return done.stdout


def other_user():
    """An unprivileged user to read as when the test runs as root, else None."""
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        return None
    return "nobody"


def process_problems(pid, secrets):
    """What the server process gives away: a secret in its argument or environment strings
    (read as itself and as another user would), a working directory other than /, or a
    descriptor that is neither /dev/null, a socket (its connection) nor the signalfd it waits on
    for SIGTERM (which holds nothing of anyone's)."""
    problems = []
    readers = [None] + ([other_user()] if other_user() else [])
    for reader in readers:
        for part in ("cmdline", "environ"):
            shown = _read_as("/proc/%d/%s" % (pid, part), reader)
            for secret in secrets:
                if secret in shown:
                    problems.append("/proc/PID/%s shows %r to %s" %
                                    (part, secret, reader or "its own user"))
    try:
        cwd = os.readlink("/proc/%d/cwd" % pid)
        if cwd != "/":
            problems.append("working directory %s" % cwd)
        for fd in os.listdir("/proc/%d/fd" % pid):
            target = os.readlink("/proc/%d/fd/%s" % (pid, fd))
            if target not in ("/dev/null", "anon_inode:[signalfd]") and \
                    not target.startswith("socket:"):
                problems.append("holds descriptor %s: %s" % (fd, target))
    except PermissionError:
        print("note: cannot look at the server's directory and descriptors as this user")
    return problems


def cpu_ticks(pid):
    """The processor time (user and system, in clock ticks) the process has used, or None."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None
    return int(fields[11]) + int(fields[12])


# A serving server sleeps in poll() until its display writes to it: over two seconds it uses no
# processor time. One tick is allowed for a wakeup that falls on a tick (the kernel charges the
# whole tick to the process running when it comes); one that polls with no timeout uses a
# whole core, a hundred ticks a second and more.
IDLE_SECONDS = 2
IDLE_TICKS = 1


def idle_problems(server):
    """What is wrong with the processor time a serving server uses while nothing asks it."""
    time.sleep(0.2)  # the server's own start is done by now
    before = cpu_ticks(server) if server else None
    time.sleep(IDLE_SECONDS)
    after = cpu_ticks(server) if server else None
    if before is None or after is None:
        return ["could not read the server's processor time"]
    if after - before > IDLE_TICKS:
        return ["the idle server used %d ticks in %d s (%d ticks a second)" % (
            after - before, IDLE_SECONDS, os.sysconf("SC_CLK_TCK"))]
    return []


def as_nobody():
    """(uid, gid) of the user nobody, and the command prefix that runs a program as that user:
    for a service that refuses to run as root (sway, mutter)."""
    user = pwd.getpwnam("nobody")
    return (user.pw_uid, user.pw_gid), [shutil.which("setpriv"), "--reuid=%d" % user.pw_uid,
                                        "--regid=%d" % user.pw_gid, "--clear-groups", "--"]
