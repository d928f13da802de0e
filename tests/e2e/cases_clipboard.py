# SPDX-License-Identifier: MIT
"""End-to-end cases for clipboard mode with stand-in clipboard tools.

The stand-ins are the scripts in standin/, copied under a tool's name onto a PATH of their own
({work}/bin), so the tools the machine happens to have never take part: they note how they
were started and what they read (standin/common.sh says what), or misbehave. A row's "env" sets
the variables the choice of tool depends on (None removes one) and those a stand-in reads
(STANDIN_*); its "inspect" looks at what the tools left in the run's directory. The real tools
are exercised under Xvfb and weston by tests/clipboard/.

Every process a row stops is one whose id a stand-in recorded, checked to be greater than 0
and to be running in the row's own directory, or the copier found as the parent of such a
process and running in /. Every wl-copy file a stand-in makes is removed after its row, and
the last row checks that none is left in /tmp.

Every row applies to a Linux build under qemu-user as well, but those that read the program's
own /proc files (under an emulator they are the emulator's). There a tool that is not on PATH
counts as started (the emulated start fails only in the child, which exits 127, where a native
start fails at once), and the program falls back from a tool that exits non-zero just as from
one that cannot be started: the rows with a missing tool show the same.
"""

import os
import resource
import shutil
import signal
import stat
import subprocess
import sys
import time

from cases_core import BANNER, DEFAULT_USE, model

SEED = 99
LENGTH = 12
PASSWORD = model.generate(SEED, LENGTH, b"", DEFAULT_USE, False).encode()
ARGS = ["-c", "-s", LENGTH, SEED]
STARS = BANNER + b"You Passwd\t" + b"*" * LENGTH + b"\n"
LINUX = "the stand-in tools are POSIX shell scripts"
OWN_PROC = "reads the program's own /proc files, which under an emulator are the emulator's"
# A library preloaded into the program to see inside the copier (copier_probe.cpp; the test
# names it in QUORVEL_TEST_COPIER_PROBE). An emulator, or wine, does not load it.
PROBE = os.environ.get("QUORVEL_TEST_COPIER_PROBE", "")
PRELOADS = "preloads a library of the test's own into the program"
STANDIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "standin")
WL_COPY_FOLDER = "/tmp/wl-copy-buffer-"
# Every folder a wl-copy stand-in made, for the last row's check.
BUFFERS_MADE = []


# Setting up a run

def tools(**chosen):
    """A setup that puts the chosen stand-ins on the run's PATH: tools(xclip="serve") copies
    standin/serve.sh to {work}/bin/xclip (wl_copy names wl-copy)."""

    def setup(work, build):
        os.makedirs(os.path.join(work, "bin"), exist_ok=True)
        shutil.copy(os.path.join(STANDIN, "common.sh"), work)
        for tool, stand_in in chosen.items():
            source = os.path.join(STANDIN, stand_in)
            if not os.path.exists(source):
                source += ".sh"
            path = os.path.join(work, "bin", tool.replace("_", "-"))
            shutil.copy(source, path)
            os.chmod(path, stat.S_IRWXU)

    return setup


def wrapped(script_lines):
    """A setup that puts a Python wrapper in the program's place: it runs the given lines,
    then the program itself under its usual argv[0], so the settings file is still found.
    The wrapper is a host program: the row starts it directly (host_wrapper), and its
    start_program, which the lines may call too, starts an emulated build through the
    emulator."""

    def setup(work, build):
        program = os.path.join(work, build.file_name)
        os.rename(program, program + ".bin")
        # None in the command stands for the wrapper's argv[0].
        executable, command = build.program_command(program + ".bin", None, [])
        executable = shutil.which(executable) or executable  # the row's PATH has no emulator
        with open(program, "w") as f:
            f.write("#!%s\nimport ctypes, os, resource, signal, sys, time\n" % sys.executable)
            f.write("def start_program():\n"
                    "    command = [sys.argv[0] if a is None else a for a in %r]\n"
                    "    os.execv(%r, command + sys.argv[1:])\n" % (command, executable))
            f.write("".join(line + "\n" for line in script_lines))
            f.write("start_program()\n")
        os.chmod(program, stat.S_IRWXU)

    setup.host_wrapper = True
    return setup


def high_descriptor():
    """A descriptor number above the usual select() limit, within what the run may open."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard == resource.RLIM_INFINITY or hard > 4096:
        return 4095
    return hard - 1


HIGH_FD = high_descriptor()
OPEN_EXTRA_FDS = [
    "soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)",
    "resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, %d), hard))" % (HIGH_FD + 1),
    'null = os.open("/dev/null", os.O_RDONLY)',
    "for fd in (3, 9, %d):" % HIGH_FD,
    "    os.dup2(null, fd)",
    "    os.set_inheritable(fd, True)",
]
# Descriptors 3, 9 and a high one open in the program, as a shell or a caller may leave them.
EXTRA_FDS = wrapped(OPEN_EXTRA_FDS)
# The same with the soft limit on open files lowered below the high one afterwards: it stays
# open all the same.
EXTRA_FDS_ABOVE_LIMIT = wrapped(OPEN_EXTRA_FDS + [
    "resource.setrlimit(resource.RLIMIT_NOFILE, (64, hard))"])
# Kernels before 5.9 have no close_range: the descriptors are then closed one by one, up to the
# hard limit. A seccomp filter makes the call fail as it fails there (ENOSYS); the system call
# has number 436 on every architecture.
NO_CLOSE_RANGE = [
    "import struct",
    "code = b''.join(struct.pack('HBBI', *op) for op in [",
    "    (0x20, 0, 0, 0),  # load the system call's number",
    "    (0x15, 0, 1, 436),  # close_range?",
    "    (0x06, 0, 0, 0x00050000 | 38),  # fail with ENOSYS",
    "    (0x06, 0, 0, 0x7fff0000)])  # else allow it",
    "class Program(ctypes.Structure):",
    "    _fields_ = [('len', ctypes.c_ushort), ('filter', ctypes.c_char_p)]",
    "libc = ctypes.CDLL(None, use_errno=True)",
    "program = Program(len(code) // 8, code)",
    "# PR_SET_NO_NEW_PRIVS, then PR_SET_SECCOMP with SECCOMP_MODE_FILTER",
    "if libc.prctl(38, 1, 0, 0, 0) != 0 or libc.prctl(22, 2, ctypes.byref(program), 0, 0) != 0:",
    "    sys.exit('no seccomp filter: errno %d' % ctypes.get_errno())",
]
# out=$( { quorvel -c >/dev/null; } 3>&1 ): the capture ends only when no process holds
# descriptor 3 any more. A tool or server that kept it would hold the run up for a minute.
CAPTURE_FD3 = wrapped([
    "read_end, write_end = os.pipe()",
    "if os.fork() == 0:",
    "    os.dup2(write_end, 3)",
    "    os.dup2(os.open(os.devnull, os.O_WRONLY), 1)",
    "    start_program()",
    "os.close(write_end)",
    "while os.read(read_end, 4096):",
    "    pass",
    "sys.exit(os.waitstatus_to_exitcode(os.wait()[1]))",
])
IGNORE_SIGHUP = wrapped(["signal.signal(signal.SIGHUP, signal.SIG_IGN)"])
# A caller that runs us with the ending signals blocked.
BLOCK_ENDING_SIGNALS = wrapped([
    "signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGINT, signal.SIGTERM, signal.SIGHUP])"])
# The program's own process id, for a stand-in to signal or watch (under an emulator, the
# emulator's, which passes a signal on).
RECORD_PROGRAM = wrapped(['open("program.pid", "w").write("%d\\n" % os.getpid())'])
# The run's processes that outlive it come back to this wrapper (a subreaper): it waits for the
# program, then for the copier's tool to serve, sends the copier SIGTERM and notes how the
# copier ended (copier.status: the exit status, negative for a signal).
COPIER_STATUS = wrapped([
    "ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER",
    "program = os.fork()",
    "if program == 0:",
    "    start_program()",
    "status = os.waitstatus_to_exitcode(os.waitpid(program, 0)[1])",
    "deadline = time.monotonic() + 10",
    "while not os.path.exists('xclip.pid') and time.monotonic() < deadline:",
    "    time.sleep(0.02)",
    "copier = 0",
    "try:",
    "    copier = int(open('/proc/%d/stat' % int(open('xclip.pid').read()))"
    ".read().rsplit(')', 1)[1].split()[1])",
    "except (OSError, ValueError, IndexError):",
    "    pass",
    "if copier > 1 and os.readlink('/proc/%d/cwd' % copier) == '/':",
    "    os.kill(copier, signal.SIGTERM)",
    "    ended = os.waitstatus_to_exitcode(os.waitpid(copier, 0)[1])",
    "    open('copier.status', 'w').write('%d\\n' % ended)",
    "sys.exit(status)",
])


# Looking at what the tools left

def read(work, name):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def wait_for(work, name, seconds=5.0):
    deadline = time.monotonic() + seconds
    while read(work, name) is None and time.monotonic() < deadline:
        time.sleep(0.02)


def recorded_pid(work, name):
    """The process id a stand-in wrote, or None when it wrote none (it never ran)."""
    try:
        pid = int(read(work, name) or b"")
    except ValueError:
        return None
    return pid if pid > 0 else None


def running_here(pid, work):
    """Whether the process runs (not a zombie) in the run's directory: one of ours."""
    try:
        return os.readlink("/proc/%d/cwd" % pid) == os.path.realpath(work)
    except OSError:
        return False


def stop_if_ours(pid, work):
    if pid is not None and pid > 0 and running_here(pid, work):
        os.kill(pid, signal.SIGKILL)


def gone(pid, work, seconds=5.0):
    """Waits (at most the given time) until the process has ended; kills it if not."""
    deadline = time.monotonic() + seconds
    while running_here(pid, work):
        if time.monotonic() > deadline:
            stop_if_ours(pid, work)
            return False
        time.sleep(0.02)
    return True


def process_gone(pid, seconds=5.0):
    """Waits until the process no longer runs (gone or a zombie); returns whether it went."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/stat" % pid) as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return True
        except (OSError, IndexError):
            return True
        time.sleep(0.02)
    return False


def stat_fields(pid):
    """The fields of /proc/PID/stat after the command name (field 3 first), or None."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None


def copier_of(work, tool):
    """The copier: the parent of the tool's recorded process, running in /, or None."""
    wait_for(work, tool + ".pid")
    pid = recorded_pid(work, tool + ".pid")
    fields = stat_fields(pid) if pid is not None and running_here(pid, work) else None
    copier = int(fields[1]) if fields else 0
    try:
        if copier > 1 and os.readlink("/proc/%d/cwd" % copier) == "/":
            return copier
    except OSError:
        pass
    return None


def end_copier(work, tool):
    """Asks the copier to end (it ends its tool), for rows that looked at it while serving."""
    copier = copier_of(work, tool)
    if copier is not None:
        os.kill(copier, signal.SIGTERM)
        gone(recorded_pid(work, tool + ".pid"), work, 15)
        process_gone(copier)


def remove_buffers(work):
    """Removes what the wl-copy stand-ins left in /tmp; returns the folders that held a file."""
    left = []
    for folder in (read(work, "buffer") or b"").decode().split():
        BUFFERS_MADE.append(folder)
        if os.path.exists(os.path.join(folder, "stdin")):
            left.append(folder)
            os.unlink(os.path.join(folder, "stdin"))
        if os.path.isdir(folder):
            os.rmdir(folder)
    return left


def both(*inspects):
    def inspect(work):
        return "; ".join(filter(None, (check(work) for check in inspects))) or None

    return inspect


def used(tool, args):
    """The one tool called was this one, with these arguments and the password on stdin."""

    def inspect(work):
        called = sorted(n[:-5] for n in os.listdir(work) if n.endswith(".args"))
        if called != [tool]:
            return "tools called: %s, expected %s" % (called, tool)
        if read(work, tool + ".args") != args.encode() + b"\n":
            return "%s got arguments %r, expected %r" % (tool, read(work, tool + ".args"), args)
        if read(work, tool + ".text") != PASSWORD:
            return "%s read %r, expected %r" % (tool, read(work, tool + ".text"), PASSWORD)
        return None

    return inspect


def got_it(tool, args):
    """The tool got these arguments and the password, whatever other tool was called first."""

    def inspect(work):
        if read(work, tool + ".args") != args.encode() + b"\n":
            return "%s got arguments %r, expected %r" % (tool, read(work, tool + ".args"), args)
        if read(work, tool + ".text") != PASSWORD:
            return "%s read %r, expected %r" % (tool, read(work, tool + ".text"), PASSWORD)
        return None

    return inspect


def unused(work):
    called = sorted(n for n in os.listdir(work) if n.endswith(".args"))
    return "tools called: %s" % called if called else None


def no_fds(work):
    leaked = read(work, "fds")
    problem = None if leaked == b"[]" else "the tool holds descriptors %s" % leaked
    pid = recorded_pid(work, "fds.pid")
    if pid is not None and not gone(pid, work, 15):
        problem = "; ".join(filter(None, [problem, "the tool %d was not ended" % pid]))
    return problem


def stopped(work):
    """The hanging stand-in ran and its process is gone (stopped, not left behind)."""
    pid = recorded_pid(work, "pid")
    if pid is None:
        return "the hanging tool never ran"
    if not gone(pid, work):
        return "the hanging tool %d was left running" % pid
    return None


def server_left(work):
    """The server a tool left behind still runs (it is not ours to stop); stops it now."""
    pid = recorded_pid(work, "server")
    if pid is None:
        return "the tool left no server"
    if not running_here(pid, work):
        return "the server %d the tool left was stopped" % pid
    stop_if_ours(pid, work)
    return None


def server_ended(work):
    """The server a tool left behind was ended with the tool: the copy it belonged to was
    stopped, and nothing may go on serving the password."""
    pid = recorded_pid(work, "server")
    if pid is None:
        return "the tool left no server"
    if not gone(pid, work):
        stop_if_ours(pid, work)
        return "the server %d the tool left was still running" % pid
    return None


def server_asked_to_end(work):
    """The server noted a SIGTERM: it was asked to end, and not only killed."""
    wait_for(work, "server.term")
    return None if read(work, "server.term") is not None else "the server was never sent SIGTERM"


def server_stopped(tool, args):
    """Stops the stand-in's server once the run is over; the tool was used as given."""

    def inspect(work):
        stop_if_ours(recorded_pid(work, "server"), work)
        remove_buffers(work)
        return used(tool, args)(work)

    return inspect


def signalled(signal_name):
    def inspect(work):
        if read(work, "signal.sent") != signal_name.encode() + b"\n":
            return "the tool sent no SIG%s" % signal_name
        return None

    return inspect


def started_apart(tool):
    """The tool was started in a session of its own (so Ctrl-C in the caller's terminal, or a
    signal to the caller's process group, reaches neither it nor the server it leaves), and in
    / (so it keeps no directory of ours busy)."""

    def inspect(work):
        problems = []
        session = (read(work, tool + ".session") or b"").split()
        if len(session) != 3 or session[0] != session[2]:
            problems.append("%s did not lead a session of its own (pid, group, session: %r)"
                            % (tool, session))
        if read(work, tool + ".cwd") != b"/\n":
            problems.append("%s was started in %r" % (tool, read(work, tool + ".cwd")))
        return "; ".join(problems) or None

    return inspect


def nothing_blocked(tool):
    """The tool was started with no signal blocked, whatever its caller blocked: a server it
    leaves behind must end when asked to."""

    def inspect(work):
        blocked = (read(work, tool + ".blocked") or b"").split()
        if len(blocked) != 2 or int(blocked[1], 16) != 0:
            return "%s was started with signals blocked: %r" % (tool, blocked)
        return None

    return inspect


def asked_to_end(work, tool, args, left):
    """The problem, if any, with a foreground tool that should have served and then been asked to
    end (SIGTERM); left says what it is when it is still running."""
    problem = used(tool, args)(work)
    pid = recorded_pid(work, tool + ".pid")
    if pid is None:
        return problem or "%s recorded no process" % tool
    if not gone(pid, work, 15):
        return "%s %s" % (tool, left)
    if read(work, tool + ".ended") is None:
        problem = problem or "%s ended without being asked to" % tool
    return problem


def cleared(tool, args):
    """The tool served in the foreground, was still serving when the run ended, and was then
    ended by the copier."""

    def inspect(work):
        early = read(work, tool + ".ended") is not None
        problem = asked_to_end(work, tool, args, "was never ended")
        if early and problem != "%s was never ended" % tool:
            return "the run ended only after the clear"
        return problem

    return inspect


def ended_in_order(tool, args):
    """The tool served in the foreground and was asked to end (SIGTERM) long before the clear
    time of a minute was up."""

    def inspect(work):
        return asked_to_end(work, tool, args, "was left serving")

    return inspect


def once_started(tool, inspect):
    """The inspection once the tool (which the copier may start after the run) has started."""

    def after(work):
        wait_for(work, tool + ".pid")
        return inspect(work)

    return after


def never_started_after(tool, first):
    """The first tool served and ended, and the copier did not start this one after it: the
    copy ended with the tool that served it. A tool started all the same is ended."""

    def inspect(work):
        time.sleep(1.5)  # the first fails 0.3 s after its start; the copier would go on at once
        if read(work, tool + ".session") is None:
            return None
        end_copier(work, tool)
        return "%s was started after %s ended while serving" % (tool, first)

    return inspect


def killed_after_term(work):
    """The tool ignored the copier's SIGTERM, and the copier killed it."""
    pid = recorded_pid(work, "xclip.pid")
    if pid is None:
        return "the tool never served"
    return None if gone(pid, work, 15) else "the tool that ignores SIGTERM was left serving"


def buffer_removed(work):
    """wl-copy's file with the password is gone (removed by the program or the copier)."""
    if not (read(work, "buffer") or b"").startswith(WL_COPY_FOLDER.encode()):
        remove_buffers(work)
        return "wl-copy made no file"
    left = remove_buffers(work)
    return "the file with the password was left: %s" % left if left else None


def buffer_kept(work):
    """The file the tool wrote is still there: it is not one to remove (another text, or not in
    a wl-copy folder). The row removes it now."""
    if not read(work, "buffer"):
        return "the tool made no file"
    return None if remove_buffers(work) else "a file that was not wl-copy's password was removed"


def copier_signalled(signal_name):
    """After the run, the copier (the serving tool's parent, which the run has left) gets the
    signal: it ends its tool in order, removes the tool's file and ends itself."""

    def inspect(work):
        copier = copier_of(work, "wl-copy")
        if copier is None:
            remove_buffers(work)
            return "wl-copy was not serving under a copier after the run"
        os.kill(copier, getattr(signal, "SIG" + signal_name))
        pid = recorded_pid(work, "wl-copy.pid")
        problems = []
        if not gone(pid, work, 15):
            problems.append("wl-copy was never ended")
        elif read(work, "wl-copy.ended") is None:
            problems.append("wl-copy ended without being asked to")
        if not process_gone(copier):
            problems.append("the copier %d did not end" % copier)
        problems.append(buffer_removed(work))
        return "; ".join(filter(None, problems)) or None

    return inspect


def ended_from_outside(work):
    """After the run, wl-copy is killed from outside (as pkill would): the copier removes its
    file and ends."""
    copier = copier_of(work, "wl-copy")
    if copier is None:
        remove_buffers(work)
        return "wl-copy was not serving under a copier after the run"
    stop_if_ours(recorded_pid(work, "wl-copy.pid"), work)
    problems = [] if process_gone(copier) else ["the copier %d did not end" % copier]
    problems.append(buffer_removed(work))
    return "; ".join(filter(None, problems)) or None


# A password of this process's own for the row with another copy's file: older builds of
# the program, which remove any wl-copy file holding their password, may be running the usual
# rows at the same time on this machine.
OWN_SEED = 500000 + os.getpid() % 100000
OWN_PASSWORD = model.generate(OWN_SEED, LENGTH, b"", DEFAULT_USE, False).encode()


def buffer_removed_soon(work):
    """As buffer_removed, once the copier has had a few seconds to see its tool end."""
    deadline = time.monotonic() + 5
    folders = (read(work, "buffer") or b"").decode().split()
    while any(os.path.exists(f) for f in folders) and time.monotonic() < deadline:
        time.sleep(0.02)
    return buffer_removed(work)


def decoy_buffer(work, build):
    """Another copy's wl-copy file holding the same password, as a second run would leave."""
    folder = subprocess.run(["mktemp", "-d", WL_COPY_FOLDER + "XXXXXX"], capture_output=True,
                            check=True).stdout.decode().strip()
    with open(os.path.join(folder, "stdin"), "wb") as f:
        f.write(OWN_PASSWORD)
    with open(os.path.join(work, "decoy"), "w") as f:
        f.write(folder)


def decoy_kept(work):
    folder = read(work, "decoy").decode()
    BUFFERS_MADE.append(folder)
    kept = os.path.exists(os.path.join(folder, "stdin"))
    if kept:
        os.unlink(os.path.join(folder, "stdin"))
    if os.path.isdir(folder):
        os.rmdir(folder)
    return None if kept else "another copy's file was removed"


SECRET_ARGS = ["-c", "-p", "my secret phrase", "-s", 14, 31337]
SECRET_PASSWORD = model.generate(31337, 14, b"my secret phrase", DEFAULT_USE, False).encode()
CANARY = "canary-in-the-environment"


def shows_no_secret(work):
    """The copier's command line, read as another user would (nobody, when we are root) and as
    ourselves, and its environment hold no seed, pass phrase, password or other variable."""
    copier = copier_of(work, "xclip")
    if copier is None:
        return "xclip was not serving under a copier after the run"
    views = {}
    for name in ("cmdline", "environ"):
        try:
            with open("/proc/%d/%s" % (copier, name), "rb") as f:
                views[name] = f.read()
        except OSError:
            views[name] = b""  # not even we may read it
    if os.geteuid() == 0 and shutil.which("setpriv"):
        views["cmdline as nobody"] = subprocess.run(
            ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--", "cat",
             "/proc/%d/cmdline" % copier], capture_output=True).stdout
    end_copier(work, "xclip")
    secrets = [b"secret", b"31337", SECRET_PASSWORD, CANARY.encode()]
    shown = ["%s shows %r" % (name, secret) for name, view in views.items()
             for secret in secrets if secret in view]
    return "; ".join(shown) or None


def program_waited(work):
    problem = cleared("xclip", "-quiet -selection clipboard")(work)
    if read(work, "program.waited") is not None:
        problem = "; ".join(filter(None, [problem, "the run waited on after the tool served"]))
    return problem


def copier_status(work):
    status = read(work, "copier.status")
    if status is None:
        return "the copier was not found"
    if int(status) != -signal.SIGTERM:
        return "the copier ended with %d after SIGTERM, expected %d" % (int(status),
                                                                        -signal.SIGTERM)
    return None


def busy(copier, seconds, share):
    """The problem, if the copier used more than this share of the processor over the next
    given seconds (it should sleep until something happens); None too when it ended meanwhile."""
    ticks = os.sysconf("SC_CLK_TCK")
    before = stat_fields(copier)
    time.sleep(seconds)
    after = stat_fields(copier)
    if not before or not after:
        return None
    used_ticks = sum(int(after[i]) - int(before[i]) for i in (11, 12))  # utime, stime
    if used_ticks > ticks * seconds * share:
        return "the copier used %d of %d ticks in %g s" % (used_ticks, ticks, seconds)
    return None


def copier_sleeps(work):
    """The copier, serving, uses next to no processor time: it sleeps until something happens."""
    copier = copier_of(work, "xclip")
    if copier is None:
        return "xclip was not serving under a copier after the run"
    used = busy(copier, 1, 0.25)
    problem = cleared("xclip", "-quiet -selection clipboard")(work)
    return "; ".join(filter(None, [problem, used])) or None


def copier_sleeps_while_tool_ends(work):
    """The clear time is up and the tool ignores the copier's SIGTERM: the copier gives it its
    second to end asleep, then kills it."""
    copier = copier_of(work, "xclip")
    if copier is None:
        return "xclip was not serving under a copier after the run"
    wait_for(work, "xclip.asked")
    if read(work, "xclip.asked") is None:
        end_copier(work, "xclip")
        return "the tool was never asked to end"
    # Looking every few milliseconds whether the tool has ended costs next to nothing.
    used = busy(copier, 0.5, 0.1)
    return "; ".join(filter(None, [killed_after_term(work), used])) or None


def probed(env, **settings):
    """The environment with the probe preloaded; a sanitized build is told that its runtime
    need not come first."""
    asan = os.environ.get("ASAN_OPTIONS")
    return dict(env, LD_PRELOAD=PROBE, **settings,
                ASAN_OPTIONS=(asan + ":" if asan else "") + "verify_asan_link_order=0")


def wiped(*where):
    """The copier wiped a buffer holding the password in each of these places ("stack",
    "static"), as the probe logged them."""

    def inspect(work):
        logged = set((read(work, "wipes") or b"").split(b"\n"))
        missing = [w for w in where if ("wiped " + w).encode() not in logged]
        places = {"stack": "on the stack", "static": "in the program's static memory"}
        return "no wipe of the password's copy %s" % " or ".join(
            places[w] for w in missing) if missing else None

    return inspect


def served_in_turn(*texts):
    """Once the copier has ended: wl-copy was started once for each of these texts and read
    them in this order, and none of them is left serving."""

    def inspect(work):
        copier = copier_of(work, "wl-copy")
        if copier is None:
            return "wl-copy was not serving under a copier after the run"
        problems = [] if process_gone(copier, 15) else ["the copier %d did not end" % copier]
        pid = recorded_pid(work, "wl-copy.pid")
        if pid is not None and not gone(pid, work):
            problems.append("wl-copy %d was left serving" % pid)
        starts = len((read(work, "wl-copy.starts") or b"").splitlines())
        served = (read(work, "wl-copy.texts") or b"").splitlines()
        if starts != len(texts) or served != list(texts):
            problems.append("wl-copy started %d times with %r, expected %r" % (
                starts, served, list(texts)))
        return "; ".join(problems) or None

    return inspect


def copier_view_of(descriptors):
    """The copier, as copier_view.py saw it: out of our session, in /, and holding exactly
    these descriptors (their targets, in the order of their numbers)."""

    def inspect(work):
        pid = recorded_pid(work, "view.pid")
        if pid is None or not gone(pid, work, 15):
            return "the tool was never ended"
        expected = repr([True, descriptors, "/"]).encode()
        if read(work, "view") != expected:
            return "the copier: %r, expected %r" % (read(work, "view"), expected)
        return None

    return inspect


# Its standard streams on /dev/null and its own signalfd, on which it waits for SIGTERM.
copier_view = copier_view_of(["/dev/null"] * 3 + ["anon_inode:[signalfd]"])


def started_once(*names):
    """Each of these tools was started exactly once (common.sh adds a line per start)."""

    def inspect(work):
        starts = {name: len((read(work, name + ".starts") or b"").splitlines())
                  for name in names}
        wrong = ["%s %d times" % (name, count) for name, count in starts.items() if count != 1]
        return "started %s, expected once each" % ", ".join(wrong) if wrong else None

    return inspect


def not_in_environment(tool, variable):
    """The tool ran, and the variable was not in its environment."""

    def inspect(work):
        names = read(work, tool + ".environment")
        if names is None:
            return "%s noted no environment" % tool
        if variable.encode() in names.split():
            return "%s was started with %s set" % (tool, variable)
        return None

    return inspect


def stopped_and_continued(work):
    """The stand-in stopped the program (or the copier) and let it go on again, and it, waiting
    for the tool again, slept: over the half second a program that sleeps uses no processor time,
    one that spins as much as the machine gives it (of 50 clock ticks at 100 a second, 11 on a
    busy machine); two ticks are allowed for wakeups that fall on a tick."""
    if read(work, "signal.sent") != b"STOP\nCONT\n":
        return "the tool did not stop and continue the program: %r" % read(work, "signal.sent")
    wait_for(work, "program.ticks")
    noted = (read(work, "program.ticks") or b"").strip()
    if noted == b"ended":
        return None
    ticks = int(noted) if noted.isdigit() else -1
    if not 0 <= ticks <= 2:
        return "after SIGCONT the waiting program used %d clock ticks in half a second" % ticks
    return None


def end_any_copier(work):
    """Ends the copier's tool, if one serves, and waits for the copier to go."""
    if recorded_pid(work, "xclip.pid") is not None:
        end_copier(work, "xclip")
    return None


def no_buffer_left(work):
    """None of the wl-copy folders this table's rows made is left in /tmp."""
    left = [folder for folder in BUFFERS_MADE if os.path.exists(folder)]
    return "left in /tmp: %s" % left if left else None


# The tools and places

ALL_TOOLS = tools(wl_copy="record", xclip="record", xsel="record")
CLEAR = "QUORVEL_CLIP_TIME"
X11 = {"PATH": "{work}/bin", "DISPLAY": ":7", "WAYLAND_DISPLAY": None, CLEAR: None}
WAYLAND = {"PATH": "{work}/bin", "DISPLAY": None, "WAYLAND_DISPLAY": "wayland-7", CLEAR: None}
BOTH = {"PATH": "{work}/bin", "DISPLAY": ":7", "WAYLAND_DISPLAY": "wayland-7", CLEAR: None}
NEITHER = {"PATH": "{work}/bin", "DISPLAY": None, "WAYLAND_DISPLAY": None, CLEAR: None}


def clear_after(env, seconds, **more):
    return dict(env, **{CLEAR: seconds}, **more)


def wl_copy_doing(env, what, **more):
    return dict(env, STANDIN_WL_COPY=what, **more)


XCLIP = "-selection clipboard"
XCLIP_SERVE = "-quiet -selection clipboard"
XSEL = "--clipboard --input"
XSEL_SERVE = "--nodetach --clipboard --input"
WL_COPY = "--type text/plain"
WL_COPY_SERVE = "--foreground --type text/plain"
SESSION = str(os.getsid(0))

# What a run says on standard error when no way put the password on the clipboard (a copy that
# worked says nothing there): one line, with the most telling reason.
NOT_COPIED = b"quorvel: the password was not copied to the clipboard: "
NO_DISPLAY = NOT_COPIED + b"DISPLAY and WAYLAND_DISPLAY are not set\n"
NO_TOOL = NOT_COPIED + b"no clipboard tool was found\n"
REFUSED = NOT_COPIED + b"the clipboard refused it\n"
NO_ANSWER = NOT_COPIED + b"the desktop did not answer in time\n"

CASES = [
    # Which tool, how it is started and what it reads
    dict(name="X11: xclip, password on stdin", args=ARGS, env=X11, setup=[ALL_TOOLS],
         inspect=used("xclip", XCLIP), out=STARS, err=b"", status=0),
    dict(name="X11 without xclip: xsel", args=ARGS, env=X11,
         setup=[tools(wl_copy="record", xsel="record")], inspect=used("xsel", XSEL),
         out=STARS, err=b"", status=0),
    dict(name="Wayland: wl-copy with a type, so that it guesses none", args=ARGS, env=BOTH,
         setup=[ALL_TOOLS], inspect=used("wl-copy", WL_COPY), out=STARS, err=b"", status=0),
    dict(name="Wayland without wl-copy: the X11 tool", args=ARGS, env=BOTH,
         setup=[tools(xclip="record", xsel="record")], inspect=used("xclip", XCLIP),
         out=STARS, status=0),
    dict(name="an empty WAYLAND_DISPLAY is no Wayland: xclip", args=ARGS,
         env=dict(X11, WAYLAND_DISPLAY=""), setup=[ALL_TOOLS], inspect=used("xclip", XCLIP),
         out=STARS, status=0),
    dict(name="Wayland only, no wl-copy: no X11 tool", args=ARGS, env=WAYLAND,
         setup=[tools(xclip="record", xsel="record")], inspect=unused, out=STARS, err=NO_TOOL,
         status=0),
    dict(name="no display: no tool", args=ARGS, env=NEITHER, setup=[ALL_TOOLS], inspect=unused,
         out=STARS, err=NO_DISPLAY, status=0),
    dict(name="an empty DISPLAY is no display: no tool", args=ARGS,
         env=dict(NEITHER, DISPLAY="", WAYLAND_DISPLAY=""), setup=[ALL_TOOLS], inspect=unused,
         out=STARS, err=NO_DISPLAY, status=0),

    # A tool that fails falls back to the next, each with the whole text on a fresh pipe
    dict(name="wl-copy fails (a stale Wayland display): xclip", args=ARGS, env=BOTH,
         setup=[tools(wl_copy="fail", xclip="record", xsel="record")],
         inspect=used("xclip", XCLIP), out=STARS, status=0),
    dict(name="xclip fails after reading everything: xsel gets it all", args=ARGS, env=X11,
         setup=[tools(xclip="fail_after_reading_all", xsel="record")],
         inspect=used("xsel", XSEL), out=STARS, status=0),
    dict(name="xclip killed by a signal: xsel", args=ARGS, env=X11,
         setup=[tools(xclip="kill_itself", xsel="record")], inspect=used("xsel", XSEL),
         out=STARS, status=0),
    dict(name="wl-copy fails, no xclip: xsel", args=ARGS, env=BOTH,
         setup=[tools(wl_copy="fail", xsel="record")], inspect=used("xsel", XSEL), out=STARS,
         status=0),
    dict(name="every tool fails", args=ARGS, env=BOTH,
         setup=[tools(wl_copy="fail", xclip="fail", xsel="fail")], inspect=unused, out=STARS,
         err=REFUSED, status=0),
    dict(name="one timeout for the whole copy: a hanging tool ends it", args=ARGS, env=BOTH,
         setup=[tools(wl_copy="hang", xclip="record")], inspect=both(stopped, unused),
         out=STARS, err=NO_ANSWER, status=0),

    # The tool gets the pipe, /dev/null and nothing else of ours, and is started apart
    dict(name="the tool gets no descriptor beyond its standard ones", args=ARGS, env=X11,
         setup=[tools(xclip="open_fds.py")], inspect=no_fds, out=STARS, status=0),
    dict(name="descriptors 3, 9 and %d of the caller do not reach the tool" % HIGH_FD,
         args=ARGS, env=X11, setup=[tools(xclip="open_fds.py"), EXTRA_FDS], inspect=no_fds,
         out=STARS, status=0),
    dict(name="capturing through descriptor 3 returns while the tool's server runs",
         args=ARGS, env=X11, setup=[tools(xclip="leave_server"), CAPTURE_FD3],
         inspect=server_stopped("xclip", XCLIP), out=b"", status=0),
    dict(name="the tool and its server run in a session of their own, in /",
         args=ARGS, env=X11, setup=[tools(xclip="leave_server")],
         inspect=both(started_apart("xclip"), server_stopped("xclip", XCLIP)), out=STARS,
         status=0),
    dict(name="a caller's blocked signals do not reach the tool", args=ARGS, env=X11,
         setup=[tools(xclip="note_mask.py"), BLOCK_ENDING_SIGNALS],
         inspect=both(nothing_blocked("xclip"), used("xclip", XCLIP)), out=STARS, status=0),

    # A missing, failing or slow tool changes nothing the run shows
    dict(name="no tool on PATH", args=ARGS, env=BOTH, setup=[tools()], out=STARS, err=NO_TOOL,
         status=0),
    dict(name="a tool that fails without reading", args=ARGS, env=X11,
         setup=[tools(xclip="fail_without_reading")], out=STARS, err=REFUSED, status=0),
    # A process limit that lets the run start its copier but the copier no tool: each tool is
    # refused, and that is said (not taken for a copy that worked).
    dict(name="the copier can start no tool (fork fails): said as refused", args=ARGS,
         env=probed(X11, QUORVEL_TEST_FAIL_FORK="1"),
         setup=[tools(xclip="record", xsel="record")], inspect=unused, out=STARS, err=REFUSED,
         status=0, native_only=PRELOADS),
    # The run holds no write end of the copier's pipe, so a copier that ends without a word
    # is noticed at once, not taken for one that does not answer.
    dict(name="the copier killed while it starts a tool: said as refused, not as no answer",
         args=ARGS, env=X11, setup=[tools(xclip="kill_copier", xsel="record")], inspect=unused,
         out=STARS, err=REFUSED, status=0),
    # A wrapper whose program is gone exits as a shell does for a command it cannot find: that
    # is no tool; any other status is a refusal.
    *[dict(name="a tool that exits %d: %s" % (status, what), args=ARGS,
           env=dict(X11, STANDIN_STATUS=str(status)), setup=[tools(xclip="exit_status")],
           out=STARS, err=err, status=0)
      for status, what, err in ((127, "no tool", NO_TOOL), (126, "refused", REFUSED))],
    dict(name="a tool that hangs is stopped", args=ARGS, env=X11, setup=[tools(xclip="hang")],
         inspect=stopped, out=STARS, err=NO_ANSWER, status=0),
    dict(name="the server a tool leaves does not hold the output", args=ARGS, env=X11,
         setup=[tools(xclip="leave_server")], inspect=server_stopped("xclip", XCLIP),
         out=STARS, status=0),
    dict(name="an earlier error number survives the clipboard",
         args=["-c", "-s", 2147483648, SEED], env=X11,
         setup=[tools(xclip="fail_without_reading")],
         out=BANNER + b"You Passwd\t" + b"*" * 32 + b"\nerrno=34\n", err=REFUSED, status=1),
    dict(name="an earlier error number survives the copier",
         args=["-c", "-s", 2147483648, SEED], env=clear_after(X11, "1"),
         setup=[tools(xclip="fail", xsel="fail")],
         out=BANNER + b"You Passwd\t" + b"*" * 32 + b"\nerrno=34\n", err=REFUSED, status=1),
    dict(name="closed standard output: the tool still gets the password", args=ARGS, env=X11,
         setup=[ALL_TOOLS], stdout="closed", inspect=used("xclip", XCLIP), status=1),
    # The pipe's read end is then descriptor 0 already.
    *[dict(name="closed standard input: the %s still gets the password" % what, args=ARGS,
           env=env, setup=[tools(xclip=stand_in), wrapped(["os.close(0)"])],
           inspect=inspect, out=STARS, status=0)
      for what, env, stand_in, inspect in (
          ("tool", X11, "record", used("xclip", XCLIP)),
          ("copier's tool", clear_after(X11, "2"), "serve", cleared("xclip", XCLIP_SERVE)))],
    dict(name="an ignored SIGHUP stays ignored: the hanging tool and its server are stopped at "
         "the timeout",
         args=ARGS, env=dict(X11, STANDIN_SIGNAL="HUP"),
         setup=[tools(xclip="signal_and_hang"), IGNORE_SIGHUP],
         inspect=both(signalled("HUP"), stopped, server_ended), out=STARS, err=NO_ANSWER,
         status=0),

    # SIGINT, SIGTERM or SIGHUP during the wait: the unfinished tool is stopped with the server
    # it left (nothing goes on serving a copy the user stopped), and the program ends by the
    # signal.
    *[dict(name="SIG%s during the wait stops the tool and its server, and ends the run" % name,
           args=ARGS, env=dict(X11, STANDIN_SIGNAL=name), setup=[tools(xclip="signal_and_hang")],
           inspect=both(signalled(name), stopped, server_ended),
           status=-getattr(signal, "SIG" + name))
      for name in ("INT", "TERM", "HUP")],
    dict(name="SIGTERM during the wait also stops a server the tool started in a session of its "
         "own", args=ARGS, env=dict(X11, STANDIN_SIGNAL="TERM", STANDIN_APART="1"),
         setup=[tools(xclip="signal_and_hang")],
         inspect=both(signalled("TERM"), stopped, server_ended), status=-signal.SIGTERM),
    dict(name="SIGTERM during the wait asks a server that is no child of the tool's to end "
         "(SIGTERM, through the tool's group)", args=ARGS,
         env=dict(X11, STANDIN_SIGNAL="TERM", STANDIN_ORPHAN="1"),
         setup=[tools(xclip="signal_and_hang")],
         inspect=both(signalled("TERM"), stopped, server_ended, server_asked_to_end),
         status=-signal.SIGTERM),

    # wl-copy's file under /tmp: removed whenever the program stopped wl-copy, and only the one
    # this wl-copy opened
    dict(name="wl-copy's server runs in a session of its own, in /, and keeps its file",
         args=ARGS, env=WAYLAND, setup=[tools(wl_copy="wl_copy")],
         inspect=both(started_apart("wl-copy"), server_stopped("wl-copy", WL_COPY)), out=STARS,
         status=0),
    dict(name="SIGTERM while wl-copy copies: its file is removed and the run ends", args=ARGS,
         env=wl_copy_doing(WAYLAND, "signal", STANDIN_SIGNAL="TERM"),
         setup=[tools(wl_copy="wl_copy")],
         inspect=both(signalled("TERM"), stopped, buffer_removed), status=-signal.SIGTERM),
    # The copier takes longer to end than a tool does: it kills the tool that will not end
    # after the tool's time, gives a file still being written a moment, and reads the
    # clipboard back. The run waits for all of that, or the password's start stays in /tmp.
    dict(name="SIGTERM while wl-copy copies, and wl-copy will not end: the start of the "
         "password it wrote is removed, and the run ends", args=ARGS,
         env=wl_copy_doing(WAYLAND, "stuck", STANDIN_SIGNAL="TERM"),
         setup=[tools(wl_copy="wl_copy")],
         inspect=both(signalled("TERM"), stopped, buffer_removed), status=-signal.SIGTERM),
    dict(name="wl-copy stopped at the timeout: its file is removed, another copy's is not",
         args=["-c", "-s", LENGTH, OWN_SEED], env=wl_copy_doing(WAYLAND, "slow"),
         setup=[tools(wl_copy="wl_copy"), decoy_buffer],
         inspect=both(stopped, buffer_removed, decoy_kept), out=STARS, err=NO_ANSWER, status=0),
    # mkdtemp names the folder with letters and digits.
    dict(name="wl-copy stopped at the timeout, its folder named with digits: its file is removed",
         args=ARGS,
         env=wl_copy_doing(WAYLAND, "slow", STANDIN_WL_COPY_FOLDER=WL_COPY_FOLDER + "000XXX"),
         setup=[tools(wl_copy="wl_copy")], inspect=both(stopped, buffer_removed), out=STARS,
         err=NO_ANSWER, status=0),
    dict(name="wl-copy stopped with another text in its file: the file is left", args=ARGS,
         env=wl_copy_doing(WAYLAND, "other-text"), setup=[tools(wl_copy="wl_copy")],
         inspect=both(stopped, buffer_kept), out=STARS, err=NO_ANSWER, status=0),
    dict(name="wl-copy stopped with its file outside a wl-copy folder: the file is left",
         args=ARGS, env=wl_copy_doing(WAYLAND, "elsewhere"), setup=[tools(wl_copy="wl_copy")],
         inspect=both(stopped, buffer_kept), out=STARS, err=NO_ANSWER, status=0),

    # The settings file's UseClipboard switches clipboard mode like -c
    dict(name="UseClipboard in the settings file", args=["-s", LENGTH, SEED], env=X11,
         ini=b"[QuorvelLandrix]\nUseClipboard\n", setup=[ALL_TOOLS],
         inspect=used("xclip", XCLIP), out=STARS, status=0),
    dict(name="UseClipboard and -c: no clipboard mode", args=ARGS, env=X11,
         ini=b"[QuorvelLandrix]\nUseClipboard\n", setup=[ALL_TOOLS], inspect=unused,
         out=BANNER + b"You Passwd\t" + PASSWORD + b"\n", status=0),

    # Runs that make no password, or not in clipboard mode, leave the clipboard alone
    dict(name="-c -x: usage, no clipboard", args=["-c", "-x"], env=BOTH, setup=[ALL_TOOLS],
         inspect=unused, match=BANNER + b"Usage: .*", status=0),
    dict(name="-c -m: listing, no clipboard", args=["-c", "-m"], env=BOTH, setup=[ALL_TOOLS],
         inspect=unused, match=BANNER + b"Usage: .*- UseString -\n.*", status=0),
    dict(name="-c -c: no clipboard mode", args=["-c", "-c", "-s", LENGTH, SEED], env=BOTH,
         setup=[ALL_TOOLS], inspect=unused, out=BANNER + b"You Passwd\t" + PASSWORD + b"\n",
         status=0),
    dict(name="a clear time without clipboard mode starts nothing", args=["-s", LENGTH, SEED],
         env=clear_after(BOTH, "1"), setup=[ALL_TOOLS], inspect=unused,
         out=BANNER + b"You Passwd\t" + PASSWORD + b"\n", status=0),

    # A clear time: the tool serves in the foreground under the copier, which ends it when the
    # time is up; the run itself ends first (two seconds leave a slow machine time to see that).
    dict(name="clear time: xclip -quiet, ended by the copier", args=ARGS,
         env=clear_after(X11, "2"),
         setup=[tools(wl_copy="record", xclip="serve", xsel="record")],
         inspect=both(cleared("xclip", XCLIP_SERVE), started_apart("xclip")), out=STARS,
         err=b"", status=0),
    dict(name="clear time: xsel --nodetach without xclip", args=ARGS,
         env=clear_after(X11, "2"), setup=[tools(xsel="serve")],
         inspect=cleared("xsel", XSEL_SERVE), out=STARS, status=0),
    dict(name="clear time: wl-copy --foreground with a type", args=ARGS,
         env=clear_after(BOTH, "2"), setup=[tools(wl_copy="serve", xclip="record")],
         inspect=cleared("wl-copy", WL_COPY_SERVE), out=STARS, status=0),
    # Once the clear time has ended wl-copy, a compositor that keeps a copy of the selection
    # (weston, mutter) offers the password again: an empty text is served until it keeps that
    # instead. Another program's copy, or an empty clipboard, is left alone; an empty text
    # read before the kept copy is offered is read again.
    *[dict(name="clear time: wl-copy ended, and wl-paste shows %s" % shown, args=ARGS,
           env=clear_after(WAYLAND, "1", STANDIN_WL_PASTE=paste),
           setup=[tools(wl_copy="serve", wl_paste="wl_paste")], inspect=served_in_turn(*texts),
           out=STARS, err=b"", status=0)
      for shown, paste, texts in (
          ("the kept password: an empty text replaces it", "kept", (PASSWORD, b"")),
          ("an empty text, then the kept password: an empty text replaces it", "late",
           (PASSWORD, b"")),
          ("another copy: it is left alone", "other", (PASSWORD,)),
          ("nothing: nothing more is copied", "nothing", (PASSWORD,)))],
    # The copy read back (on the stack) and the copy served (kept in memory locked against
    # swapping) are both wiped before the copier ends.
    dict(name="clear time, a compositor that keeps copies: the copier wipes the password it "
         "read back and the one it served", args=ARGS,
         env=probed(clear_after(WAYLAND, "1", STANDIN_WL_PASTE="kept"),
                    QUORVEL_TEST_WIPE_LOG="{work}/wipes", QUORVEL_TEST_WIPE_TEXT=PASSWORD.decode()),
         setup=[tools(wl_copy="serve", wl_paste="wl_paste")],
         inspect=both(served_in_turn(PASSWORD, b""), wiped("stack", "static")), out=STARS,
         err=b"", status=0, native_only=PRELOADS),
    dict(name="clear time: wl-copy fails at once, xclip serves", args=ARGS,
         env=clear_after(BOTH, "2"), setup=[tools(wl_copy="fail", xclip="serve", xsel="record")],
         inspect=cleared("xclip", XCLIP_SERVE), out=STARS, status=0),
    dict(name="clear time: a tool that is replaced at once is not waited for", args=ARGS,
         env=clear_after(X11, "1"), setup=[tools(xclip="record", xsel="record")],
         inspect=used("xclip", XCLIP_SERVE), out=STARS, status=0),
    dict(name="clear time: every tool fails", args=ARGS, env=clear_after(BOTH, "1"),
         setup=[tools(wl_copy="fail", xclip="fail", xsel="fail")], inspect=unused, out=STARS,
         err=REFUSED, status=0),
    dict(name="clear time: every tool fails, and each is started once", args=ARGS,
         env=clear_after(BOTH, "1"),
         setup=[tools(wl_copy="fail", xclip="fail", xsel="fail")],
         inspect=started_once("wl-copy", "xclip", "xsel"), out=STARS, err=REFUSED, status=0),
    dict(name="clear time: the run returns once the tool serves, not at the timeout",
         args=ARGS, env=clear_after(X11, "3"),
         setup=[tools(xclip="serve_watching_program"), RECORD_PROGRAM], inspect=program_waited,
         out=STARS, status=0),
    dict(name="clear time: a caller's blocked signals do not reach the copier's tool",
         args=ARGS, env=clear_after(X11, "2"), setup=[tools(xclip="note_mask.py"), BLOCK_ENDING_SIGNALS],
         inspect=both(cleared("xclip", XCLIP_SERVE), nothing_blocked("xclip")), out=STARS,
         status=0),
    dict(name="clear time: a tool that ignores SIGTERM is killed", args=ARGS,
         env=clear_after(X11, "1"), setup=[tools(xclip="serve_ignoring_term")],
         inspect=killed_after_term, out=STARS, status=0),
    dict(name="clear time: the copier sleeps while a tool that ignores SIGTERM has its time to "
         "end", args=ARGS, env=clear_after(X11, "1"), setup=[tools(xclip="serve_ignoring_term")],
         inspect=copier_sleeps_while_tool_ends, out=STARS, status=0),
    dict(name="clear time: the copier sleeps while the tool serves", args=ARGS,
         env=clear_after(X11, "3"), setup=[tools(xclip="serve")], inspect=copier_sleeps,
         out=STARS, status=0),
    dict(name="clear time: the copier's tool gets no descriptor of the caller's", args=ARGS,
         env=clear_after(X11, "3"), setup=[tools(xclip="open_fds.py"), EXTRA_FDS], inspect=no_fds,
         out=STARS, status=0),
    dict(name="clear time: capturing through descriptor 3 returns before the clear",
         args=ARGS, env=clear_after(X11, "3"), setup=[tools(xclip="serve"), CAPTURE_FD3],
         inspect=cleared("xclip", XCLIP_SERVE), out=b"", status=0),
    dict(name="clear time: wl-copy fails while serving: no other tool copies it again",
         args=ARGS, env=clear_after(BOTH, "30"),
         setup=[tools(wl_copy="fail_later", xclip="serve", xsel="serve")],
         inspect=both(never_started_after("xclip", "wl-copy"),
                      never_started_after("xsel", "wl-copy")), out=STARS, status=0),
    dict(name="clear time: wl-copy fails while serving: its file removed, xclip not started",
         args=ARGS, env=wl_copy_doing(clear_after(BOTH, "30"), "fail-later"),
         setup=[tools(wl_copy="wl_copy", xclip="serve")],
         inspect=both(buffer_removed_soon, never_started_after("xclip", "wl-copy")),
         out=STARS, status=0),
    dict(name="clear time: SIGTERM to the copier ends wl-copy in order, its file removed",
         args=ARGS, env=clear_after(WAYLAND, "60"), setup=[tools(wl_copy="wl_copy")],
         inspect=copier_signalled("TERM"), out=STARS, status=0),
    dict(name="clear time: the copier ended by SIGTERM ends by it too", args=ARGS,
         env=clear_after(X11, "60"), setup=[tools(xclip="serve"), COPIER_STATUS],
         inspect=both(copier_status, ended_in_order("xclip", XCLIP_SERVE)), out=STARS,
         status=0),
    dict(name="clear time: wl-copy ended from outside, the copier removes its file", args=ARGS,
         env=clear_after(WAYLAND, "30"), setup=[tools(wl_copy="wl_copy")],
         inspect=ended_from_outside, out=STARS, status=0),
    dict(name="clear time: wl-copy replaced, the copier removes the file it left", args=ARGS,
         env=wl_copy_doing(clear_after(WAYLAND, "30"), "replaced"),
         setup=[tools(wl_copy="wl_copy")], inspect=both(stopped, buffer_removed_soon),
         out=STARS, status=0),
    *[dict(name="clear time: SIG%s while waiting for the copier ends its tool too" % name,
           args=ARGS, env=clear_after(X11, "60", STANDIN_SIGNAL=name),
           setup=[tools(xclip="signal_program_and_serve"), RECORD_PROGRAM],
           inspect=both(signalled(name), ended_in_order("xclip", XCLIP_SERVE)),
           status=-getattr(signal, "SIG" + name))
      for name in ("TERM", "HUP")],
    dict(name="clear time: the copier is detached, in its own session, holding nothing of ours",
         args=ARGS, env=clear_after(X11, "3", STANDIN_SESSION=SESSION),
         setup=[tools(xclip="copier_view.py")], inspect=copier_view, out=STARS, status=0),
    dict(name="clear time: after looking for a failing wl-copy's file the copier holds nothing",
         args=ARGS, env=clear_after(BOTH, "3", STANDIN_SESSION=SESSION),
         setup=[tools(wl_copy="fail", xclip="copier_view.py")], inspect=copier_view, out=STARS,
         status=0),
    dict(name="clear time: wl-copy fails leaving its file: removed, and the copier holds nothing",
         args=ARGS, env=wl_copy_doing(clear_after(BOTH, "3", STANDIN_SESSION=SESSION), "fail"),
         setup=[tools(wl_copy="wl_copy", xclip="copier_view.py")],
         inspect=both(copier_view, buffer_removed), out=STARS, status=0),
    dict(name="wl-copy fails leaving its file: removed, and xclip copies", args=ARGS,
         env=wl_copy_doing(BOTH, "fail"), setup=[tools(wl_copy="wl_copy", xclip="record")],
         inspect=both(buffer_removed, got_it("xclip", XCLIP)), out=STARS, status=0),
    dict(name="clear time: the copier holds no descriptor above the soft limit", args=ARGS,
         env=clear_after(X11, "3", STANDIN_SESSION=SESSION),
         setup=[tools(xclip="copier_view.py"), EXTRA_FDS_ABOVE_LIMIT], inspect=copier_view,
         out=STARS, status=0),
    # With the standard streams closed, the copier's pipe is descriptor 2, closed once the run
    # has returned (the output is lost, hence status 1).
    dict(name="clear time, the standard streams closed: the copier holds nothing of the "
         "caller's", args=ARGS, env=clear_after(X11, "3", STANDIN_SESSION=SESSION),
         setup=[tools(xclip="copier_view.py"),
                wrapped(OPEN_EXTRA_FDS + ["os.close(0)", "os.close(2)"])],
         stdout="closed",
         inspect=copier_view_of(["/dev/null"] * 2 + ["anon_inode:[signalfd]"]), status=1,
         native_only="an emulator opens files of its own where the standard streams were"),
    dict(name="clear time: the copier shows no seed, pass phrase or environment",
         args=SECRET_ARGS, env=clear_after(X11, "60", QUORVEL_E2E_CANARY=CANARY),
         setup=[tools(xclip="serve")], inspect=shows_no_secret,
         out=BANNER + b"You Passwd\t" + b"*" * 14 + b"\n", status=0, native_only=OWN_PROC),

    # Values that ask for no clear time (or one out of range) keep the password: the tool
    # copies and returns as without the variable.
    *[dict(name="QUORVEL_CLIP_TIME=%r: no clear" % value, args=ARGS,
           env=clear_after(X11, value), setup=[ALL_TOOLS], inspect=used("xclip", XCLIP),
           out=STARS, status=0)
      for value in ("", "0", "abc", "3601", " 1", "+1", "1s", "0x10")],

    # Hostile surroundings: a caller's socket, a stop and go on, almost no descriptors
    # libwayland takes a WAYLAND_SOCKET, when set, for a connection already open: with
    # standard output a socket, a program that let it through would talk Wayland into its own
    # output, and so would wl-copy. The copy goes through WAYLAND_DISPLAY instead.
    dict(name="an inherited WAYLAND_SOCKET: the output is ours alone, wl-copy never sees it",
         args=ARGS, env=dict(WAYLAND, WAYLAND_SOCKET="1"), stdout="socket",
         setup=[tools(wl_copy="record_environment")],
         inspect=both(used("wl-copy", WL_COPY), not_in_environment("wl-copy", "WAYLAND_SOCKET")),
         out=STARS, err=b"", status=0),
    dict(name="SIGSTOP and SIGCONT while the tool copies: the run ends as usual", args=ARGS,
         env=X11, setup=[tools(xclip="stop_program"), RECORD_PROGRAM],
         inspect=both(stopped_and_continued, used("xclip", XCLIP)), out=STARS, err=b"",
         status=0, native_only=OWN_PROC),
    dict(name="clear time: SIGSTOP and SIGCONT before the tool serves: the run ends as usual",
         args=ARGS, env=clear_after(X11, "2"),
         setup=[tools(xclip="stop_program"), RECORD_PROGRAM],
         inspect=both(stopped_and_continued,
                      once_started("xclip", cleared("xclip", XCLIP_SERVE))),
         out=STARS, err=b"", status=0, native_only=OWN_PROC),
    dict(name="clear time: SIGSTOP and SIGCONT of the copier while its tool serves: it still "
         "clears", args=ARGS, env=clear_after(X11, "2", STANDIN_STOP_COPIER="1"),
         setup=[tools(xclip="stop_program")],
         inspect=both(stopped_and_continued,
                      once_started("xclip", cleared("xclip", XCLIP_SERVE))),
         out=STARS, err=b"", status=0),
    # Without close_range (kernels before 5.9) the descriptors are closed one by one: still
    # none of the caller's reaches the tool or stays open in the copier.
    *[dict(name="without close_range: %s" % what, args=ARGS, env=env,
           setup=[tools(xclip=stand_in), wrapped(NO_CLOSE_RANGE + OPEN_EXTRA_FDS)],
           inspect=inspect, out=STARS, status=0)
      for what, env, stand_in, inspect in (
          ("descriptors 3, 9 and %d of the caller do not reach the tool" % HIGH_FD, X11,
           "open_fds.py", no_fds),
          ("the copier holds nothing of the caller's",
           clear_after(X11, "3", STANDIN_SESSION=SESSION), "copier_view.py", copier_view))],
    # ulimit -n 4: the standard streams and one more. Whether the copy can still be made is
    # not the point; the output, the status and a run that is not killed are.
    *[dict(name="ulimit -n 4%s: the output and status are unchanged" % what, args=ARGS,
           env=env, setup=[tools(xclip="serve" if env[CLEAR] else "record"), wrapped([
               "hard = resource.getrlimit(resource.RLIMIT_NOFILE)[1]",
               "resource.setrlimit(resource.RLIMIT_NOFILE, (4, hard))"])],
           inspect=end_any_copier, out=STARS, err_match=NOT_COPIED + b"[a-z ]+\n|", status=0)
      for what, env in (("", X11), (", clear time", clear_after(X11, "1")))],

    # Last: the rows above left no wl-copy file in /tmp.
    dict(name="no wl-copy file of these rows is left in /tmp", args=["-c", "-x"], env=NEITHER,
         inspect=no_buffer_left, match=BANNER + b"Usage: .*", status=0),
]

for case in CASES:
    case["linux_only"] = LINUX
    case["host_wrapper"] = any(getattr(setup, "host_wrapper", False)
                               for setup in case.get("setup", []))
