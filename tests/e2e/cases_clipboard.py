# SPDX-License-Identifier: MIT
"""End-to-end cases for clipboard mode with stand-in clipboard tools.

The tools here are shell scripts put on a PATH of their own ({work}/bin), so the tools the
machine happens to have never take part: they record how they were started and what they
read, or misbehave. A row's "env" sets the variables the choice of tool depends on (None
removes one); its "inspect" looks at what the tools left in the run's directory. The real
tools are exercised under Xvfb and weston by tests/clipboard/.

Every process a row stops is one whose id a stand-in recorded, checked to be greater than 0
and to be running in the row's own directory.

Every row applies to a Linux build under qemu-user as well. There a tool that is not on PATH
counts as started (the emulated start fails only in the child, which exits 127, where a native
start fails at once), and the program hands on from a tool that exits non-zero just as from one
that cannot be started: the rows with a missing tool show the same.
"""

import os
import resource
import shutil
import signal
import stat
import sys
import time

from cases_core import BANNER, DEFAULT_USE, model

SEED = 99
LENGTH = 12
PASSWORD = model.generate(SEED, LENGTH, b"", DEFAULT_USE, False).encode()
ARGS = ["-c", "-s", LENGTH, SEED]
STARS = BANNER + b"You Passwd\t" + b"*" * LENGTH + b"\n"
LINUX = "the stand-in tools are POSIX shell scripts"

# Each stand-in finds the system's commands itself: PATH holds only the stand-ins. It works in
# the run's directory even when started by the keeper, which leaves every directory. A
# recording stand-in writes its arguments only after the end of its input, so a tool that
# never sees the end of the text (the pipe's write end leaking into it) counts as not called.
PROLOGUE = "#!/bin/sh\nPATH=/usr/bin:/bin\ncd '{work}' || exit 9\n"
RECORD = 'cat > {name}.text\nprintf "%s\\n" "$*" > {name}.args\n'
# A tool in the foreground: records, then serves until it is ended (SIGTERM), and says so.
SERVING = ("echo $$ > {name}.pid\n"
           'trap "echo ended > {name}.ended; exit 0" TERM\n'
           "while :; do sleep 0.05; done\n")
SERVE = RECORD + SERVING
# wl-copy in the foreground, which also keeps the text in a private directory under /tmp and
# leaves it there when it is ended.
SERVE_KEEPING_FILE = ('buffer=$(mktemp -d /tmp/wl-copy-buffer-XXXXXX) || exit 9\n'
                      'echo "$buffer" > buffer\n' + RECORD +
                      'cp {name}.text "$buffer/stdin"\n' + SERVING)
FAIL = "cat > /dev/null\nexit 1\n"


def tools(**scripts):
    """A setup that writes the named stand-ins (body {name} = the tool name, {work} = the
    run's directory) into {work}/bin."""

    def setup(work, build):
        os.makedirs(os.path.join(work, "bin"), exist_ok=True)
        for name, body in scripts.items():
            tool = name.replace("_", "-")
            path = os.path.join(work, "bin", tool)
            with open(path, "w") as f:
                f.write((PROLOGUE + body).replace("{name}", tool).replace("{work}", work))
            os.chmod(path, stat.S_IRWXU)

    return setup


def read(work, name):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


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


def both(*inspects):
    def inspect(work):
        return "; ".join(filter(None, (check(work) for check in inspects))) or None

    return inspect


# Lists the descriptors open in the tool beyond its standard input, output and error, then,
# started as a foreground tool, serves until it is ended.
OPEN_FDS = """echo $$ > fds.pid
exec python3 -c '
import os, signal, sys
sys.stdin.buffer.read()
listed = [int(n) for n in os.listdir("/proc/self/fd")]
leaked = []
for fd in listed:
    try:
        os.fstat(fd)
        if fd > 2:
            leaked.append(fd)
    except OSError:
        pass  # the descriptor listdir used
open("fds", "w").write(repr(leaked))
if "-quiet" in sys.argv:
    signal.pause()
' "$@"
"""


def no_fds(work):
    leaked = read(work, "fds")
    problem = None if leaked == b"[]" else "the tool holds descriptors %s" % leaked
    pid = recorded_pid(work, "fds.pid")
    if pid is not None and not gone(pid, work, 15):
        problem = "; ".join(filter(None, [problem, "the tool %d was not ended" % pid]))
    return problem


def unused(work):
    called = sorted(n for n in os.listdir(work) if n.endswith(".args"))
    return "tools called: %s" % called if called else None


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


def signalled(signal_name):
    def inspect(work):
        if read(work, "signal.sent") != signal_name.encode() + b"\n":
            return "the tool sent no SIG%s" % signal_name
        return None

    return inspect


def server_stopped(work):
    """Stops the stand-in's selection server once the run is over."""
    stop_if_ours(recorded_pid(work, "server"), work)
    return used("xclip", "-selection clipboard")(work)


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
    ended by the keeper."""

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
            f.write("#!%s\nimport os, resource, signal, sys\n" % sys.executable)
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
# Descriptors 3, 9 and a high one open in the program, as a shell or a caller may leave them.
EXTRA_FDS = wrapped([
    "soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)",
    "resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, %d), hard))" % (HIGH_FD + 1),
    'null = os.open("/dev/null", os.O_RDONLY)',
    "for fd in (3, 9, %d):" % HIGH_FD,
    "    os.dup2(null, fd)",
    "    os.set_inheritable(fd, True)",
])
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

# A tool that leaves a server (in the program's process group, as a forking tool's is), asks
# for the signal to end the program while it is still running, and then hangs. The parent it
# signals is the program under test: the process that runs in the row's own directory (under
# an emulator, the emulator's process, which passes the signal on to the program). It notes
# the signal before sending it (the program stops the tool at once), so that a row never
# passes without one.
SIGNAL_AND_HANG = ("echo $$ > pid\n"
                   "sleep 60 < /dev/null > /dev/null 2>&1 &\necho $! > server\n"
                   'if [ "$(readlink /proc/$PPID/cwd)" = "$(pwd -P)" ]; then\n'
                   "  echo {signal} > signal.sent\n  kill -{signal} $PPID\nfi\n"
                   "exec sleep 60\n")

ALL_TOOLS = tools(wl_copy=RECORD, xclip=RECORD, xsel=RECORD)
CLEAR = "QUORVEL_CLIP_TIME"
X11 = {"PATH": "{work}/bin", "DISPLAY": ":7", "WAYLAND_DISPLAY": None, CLEAR: None}
WAYLAND = {"PATH": "{work}/bin", "DISPLAY": None, "WAYLAND_DISPLAY": "wayland-7", CLEAR: None}
BOTH = {"PATH": "{work}/bin", "DISPLAY": ":7", "WAYLAND_DISPLAY": "wayland-7", CLEAR: None}
NEITHER = {"PATH": "{work}/bin", "DISPLAY": None, "WAYLAND_DISPLAY": None, CLEAR: None}


def clear_after(env, seconds):
    return dict(env, **{CLEAR: seconds})


CASES = [
    # Which tool, how it is started and what it reads
    dict(name="X11: xclip, password on stdin", args=ARGS, env=X11, setup=[ALL_TOOLS],
         inspect=used("xclip", "-selection clipboard"), out=STARS, status=0),
    dict(name="X11 without xclip: xsel", args=ARGS, env=X11,
         setup=[tools(wl_copy=RECORD, xsel=RECORD)],
         inspect=used("xsel", "--clipboard --input"), out=STARS, status=0),
    dict(name="Wayland: wl-copy with a type, so that it guesses none", args=ARGS, env=BOTH,
         setup=[ALL_TOOLS], inspect=used("wl-copy", "--type text/plain"), out=STARS, status=0),
    dict(name="Wayland without wl-copy: the X11 tool", args=ARGS, env=BOTH,
         setup=[tools(xclip=RECORD, xsel=RECORD)],
         inspect=used("xclip", "-selection clipboard"), out=STARS, status=0),
    dict(name="Wayland only, no wl-copy: no X11 tool", args=ARGS, env=WAYLAND,
         setup=[tools(xclip=RECORD, xsel=RECORD)], inspect=unused, out=STARS, status=0),
    dict(name="no display: no tool", args=ARGS, env=NEITHER, setup=[ALL_TOOLS], inspect=unused,
         out=STARS, status=0),

    # A tool that fails hands on to the next, each with the whole text on a fresh pipe
    dict(name="wl-copy fails (a stale Wayland display): xclip", args=ARGS, env=BOTH,
         setup=[tools(wl_copy=FAIL, xclip=RECORD, xsel=RECORD)],
         inspect=used("xclip", "-selection clipboard"), out=STARS, status=0),
    dict(name="xclip fails after reading everything: xsel gets it all", args=ARGS, env=X11,
         setup=[tools(xclip="cat > xclip.text\nexit 1\n", xsel=RECORD)],
         inspect=used("xsel", "--clipboard --input"), out=STARS, status=0),
    dict(name="xclip killed by a signal: xsel", args=ARGS, env=X11,
         setup=[tools(xclip="kill -9 $$\n", xsel=RECORD)],
         inspect=used("xsel", "--clipboard --input"), out=STARS, status=0),
    dict(name="wl-copy fails, no xclip: xsel", args=ARGS, env=BOTH,
         setup=[tools(wl_copy=FAIL, xsel=RECORD)],
         inspect=used("xsel", "--clipboard --input"), out=STARS, status=0),
    dict(name="every tool fails", args=ARGS, env=BOTH,
         setup=[tools(wl_copy=FAIL, xclip=FAIL, xsel=FAIL)], inspect=unused, out=STARS,
         status=0),
    dict(name="one bounded wait for the whole copy: a hanging tool ends it", args=ARGS,
         env=BOTH, setup=[tools(wl_copy="echo $$ > pid\nexec sleep 60\n", xclip=RECORD)],
         inspect=both(stopped, unused), out=STARS, status=0),

    # The tool gets the pipe, /dev/null and nothing else of ours
    dict(name="the tool gets no descriptor beyond its standard ones", args=ARGS, env=X11,
         setup=[tools(xclip=OPEN_FDS)], inspect=no_fds, out=STARS, status=0),
    dict(name="descriptors 3, 9 and %d of the caller do not reach the tool" % HIGH_FD,
         args=ARGS, env=X11, setup=[tools(xclip=OPEN_FDS), EXTRA_FDS], inspect=no_fds,
         out=STARS, status=0),
    dict(name="capturing through descriptor 3 returns while the tool's server runs",
         args=ARGS, env=X11,
         setup=[tools(xclip=RECORD + "sleep 60 < /dev/null &\necho $! > server\n"),
                CAPTURE_FD3],
         inspect=server_stopped, out=b"", status=0),

    # A missing, failing or slow tool changes nothing the run shows
    dict(name="no tool on PATH", args=ARGS, env=BOTH, setup=[tools()], out=STARS, status=0),
    dict(name="a tool that fails without reading", args=ARGS, env=X11,
         setup=[tools(xclip="exit 1\n")], out=STARS, status=0),
    dict(name="a tool that hangs is stopped", args=ARGS, env=X11,
         setup=[tools(xclip="echo $$ > pid\nexec sleep 60\n")], inspect=stopped, out=STARS,
         status=0),
    dict(name="the server a tool leaves does not hold the output", args=ARGS, env=X11,
         setup=[tools(xclip=RECORD + "sleep 60 &\necho $! > server\n")],
         inspect=server_stopped, out=STARS, status=0),
    dict(name="an earlier error number survives the clipboard",
         args=["-c", "-s", 2147483648, SEED], env=X11, setup=[tools(xclip="exit 1\n")],
         out=BANNER + b"You Passwd\t" + b"*" * 32 + b"\nerrno=34\n", status=1),
    dict(name="an earlier error number survives the keeper",
         args=["-c", "-s", 2147483648, SEED], env=clear_after(X11, "1"),
         setup=[tools(xclip=FAIL, xsel=FAIL)],
         out=BANNER + b"You Passwd\t" + b"*" * 32 + b"\nerrno=34\n", status=1),
    dict(name="closed standard output: the tool still gets the password", args=ARGS, env=X11,
         setup=[ALL_TOOLS], stdout="closed", inspect=used("xclip", "-selection clipboard"),
         status=1),
    dict(name="an ignored SIGHUP stays ignored: the hanging tool is stopped at the end of the "
         "wait", args=ARGS, env=X11, setup=[tools(xclip=SIGNAL_AND_HANG.replace(
             "{signal}", "HUP")), IGNORE_SIGHUP],
         inspect=both(signalled("HUP"), stopped, server_left),
         out=STARS, status=0),

    # The settings file's UseClipboard switches clipboard mode like -c
    dict(name="UseClipboard in the settings file", args=["-s", LENGTH, SEED], env=X11,
         ini=b"[QuorvelLandrix]\nUseClipboard\n", setup=[ALL_TOOLS],
         inspect=used("xclip", "-selection clipboard"), out=STARS, status=0),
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
]

# SIGINT, SIGTERM or SIGHUP during the wait: the unfinished tool is stopped, the server it
# left is not, and the program ends by the signal.
for name in ("INT", "TERM", "HUP"):
    CASES.append(dict(
        name="SIG%s during the wait stops the tool, not its server, and ends the run" % name,
        args=ARGS, env=X11, setup=[tools(xclip=SIGNAL_AND_HANG.replace("{signal}", name))],
        inspect=both(signalled(name), stopped, server_left),
        status=-getattr(signal, "SIG" + name)))

# A clear time: the tool serves in the foreground under the keeper, which ends it when the
# time is up; the run itself ends first (two seconds leave a slow machine time to see that).
CASES += [
    dict(name="clear time: xclip -quiet, ended by the keeper", args=ARGS,
         env=clear_after(X11, "2"), setup=[tools(wl_copy=RECORD, xclip=SERVE, xsel=RECORD)],
         inspect=cleared("xclip", "-quiet -selection clipboard"), out=STARS, status=0),
    dict(name="clear time: xsel --nodetach without xclip", args=ARGS,
         env=clear_after(X11, "2"), setup=[tools(xsel=SERVE)],
         inspect=cleared("xsel", "--nodetach --clipboard --input"), out=STARS, status=0),
    dict(name="clear time: wl-copy --foreground with a type", args=ARGS,
         env=clear_after(BOTH, "2"), setup=[tools(wl_copy=SERVE, xclip=RECORD)],
         inspect=cleared("wl-copy", "--foreground --type text/plain"), out=STARS, status=0),
    dict(name="clear time: wl-copy fails at once, xclip serves", args=ARGS,
         env=clear_after(BOTH, "2"), setup=[tools(wl_copy=FAIL, xclip=SERVE, xsel=RECORD)],
         inspect=cleared("xclip", "-quiet -selection clipboard"), out=STARS, status=0),
    dict(name="clear time: a tool that is replaced at once is not waited for", args=ARGS,
         env=clear_after(X11, "1"), setup=[tools(xclip=RECORD, xsel=RECORD)],
         inspect=used("xclip", "-quiet -selection clipboard"), out=STARS, status=0),
    dict(name="clear time: every tool fails", args=ARGS, env=clear_after(BOTH, "1"),
         setup=[tools(wl_copy=FAIL, xclip=FAIL, xsel=FAIL)], inspect=unused, out=STARS,
         status=0),
    dict(name="clear time: the keeper's tool gets no descriptor of the caller's", args=ARGS,
         env=clear_after(X11, "3"), setup=[tools(xclip=OPEN_FDS), EXTRA_FDS], inspect=no_fds,
         out=STARS, status=0),
    dict(name="clear time: capturing through descriptor 3 returns before the clear",
         args=ARGS, env=clear_after(X11, "3"), setup=[tools(xclip=SERVE), CAPTURE_FD3],
         inspect=cleared("xclip", "-quiet -selection clipboard"), out=b"", status=0),
]


def parent_of(pid):
    """The parent's process id from /proc, or None."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return int(f.read().rsplit(")", 1)[1].split()[1])
    except (OSError, ValueError, IndexError):
        return None


def keeper_at_root(pid):
    """Whether the process runs in /, as the keeper does (and the run's own processes do not)."""
    try:
        return os.readlink("/proc/%d/cwd" % pid) == "/"
    except OSError:
        return False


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


def wait_for(work, name, seconds=5.0):
    deadline = time.monotonic() + seconds
    while read(work, name) is None and time.monotonic() < deadline:
        time.sleep(0.02)


def once_started(tool, inspect):
    """The inspection once the tool (which the keeper may start after the run) has started."""

    def after(work):
        wait_for(work, tool + ".pid")
        return inspect(work)

    return after


def buffer_left(work):
    """Whether the stand-in's temporary file with the text is still there; removes it then."""
    folder = (read(work, "buffer") or b"").decode().strip()
    if not folder.startswith("/tmp/wl-copy-buffer-"):
        return "wl-copy made no temporary file"
    left = os.path.exists(os.path.join(folder, "stdin"))
    if left:
        os.unlink(os.path.join(folder, "stdin"))
    if os.path.isdir(folder):
        os.rmdir(folder)
    return "the temporary file with the password was left" if left else None


def keeper_signalled(signal_name):
    """After the run, the keeper (the serving tool's parent, which the run has left) gets the
    signal: it ends its tool in order, removes the tool's temporary file and ends itself."""

    def inspect(work):
        wait_for(work, "wl-copy.pid")
        pid = recorded_pid(work, "wl-copy.pid")
        keeper = parent_of(pid) if pid is not None and running_here(pid, work) else None
        if keeper is None or keeper <= 1 or not keeper_at_root(keeper):
            buffer_left(work)
            return "wl-copy was not serving under a keeper after the run"
        os.kill(keeper, getattr(signal, "SIG" + signal_name))
        problems = []
        if not gone(pid, work, 15):
            problems.append("wl-copy was never ended")
        elif read(work, "wl-copy.ended") is None:
            problems.append("wl-copy ended without being asked to")
        if not process_gone(keeper):
            problems.append("the keeper %d did not end" % keeper)
        problems.append(buffer_left(work))
        return "; ".join(filter(None, problems)) or None

    return inspect


# The program's own process id, for a stand-in to signal (under an emulator, the emulator's,
# which passes the signal on).
RECORD_PROGRAM = wrapped(['open("program.pid", "w").write("%d\\n" % os.getpid())'])
# Serves, but first (with its handler set) sends SIGTERM to the program, which is still waiting
# for the keeper to report the tool serving: the keeper gives it 0.1 s to show that it serves,
# and the stand-in signals after a few shell built-ins and one cat.
SIGNAL_PROGRAM_AND_SERVE = SERVE.replace(
    "while :", 'read program < program.pid\necho TERM > signal.sent\nkill -TERM "$program"\n'
    "while :")

CASES += [
    dict(name="clear time: wl-copy fails after the serve check, xclip serves", args=ARGS,
         env=clear_after(BOTH, "3"),
         setup=[tools(wl_copy="cat > /dev/null\nsleep 0.3\nexit 1\n", xclip=SERVE,
                      xsel=RECORD)],
         inspect=once_started("xclip", cleared("xclip", "-quiet -selection clipboard")),
         out=STARS, status=0),
    dict(name="clear time: SIGTERM to the keeper ends wl-copy in order, its file removed",
         args=ARGS, env=clear_after(WAYLAND, "60"), setup=[tools(wl_copy=SERVE_KEEPING_FILE)],
         inspect=keeper_signalled("TERM"), out=STARS, status=0),
    dict(name="clear time: SIGTERM while waiting for the keeper ends its tool too", args=ARGS,
         env=clear_after(X11, "60"),
         setup=[tools(xclip=SIGNAL_PROGRAM_AND_SERVE), RECORD_PROGRAM],
         inspect=both(signalled("TERM"), ended_in_order("xclip", "-quiet -selection clipboard")),
         status=-signal.SIGTERM),
]

# The keeper as the tool sees it: its parent in a session of its own, holding only /dev/null
# as its standard streams once the copy is settled, in no directory of ours.
KEEPER_VIEW = """echo $$ > view.pid
exec python3 -c '
import os, signal, sys, time
sys.stdin.buffer.read()
time.sleep(0.5)
keeper = os.getppid()
fds = sorted(os.listdir("/proc/%d/fd" % keeper), key=int)
view = [os.getsid(keeper) != int(sys.argv[1]),
        [os.readlink("/proc/%d/fd/%s" % (keeper, fd)) for fd in fds],
        os.readlink("/proc/%d/cwd" % keeper)]
open("view", "w").write(repr(view))
signal.pause()
' {session}
"""


def keeper_view(work):
    pid = recorded_pid(work, "view.pid")
    if pid is None or not gone(pid, work, 15):
        return "the tool was never ended"
    expected = repr([True, ["/dev/null"] * 3, "/"]).encode()
    if read(work, "view") != expected:
        return "the keeper: %r, expected %r" % (read(work, "view"), expected)
    return None


CASES.append(dict(
    name="clear time: the keeper is detached, in its own session, holding nothing of ours",
    args=ARGS, env=clear_after(X11, "3"),
    setup=[tools(xclip=KEEPER_VIEW.replace("{session}", str(os.getsid(0))))],
    inspect=keeper_view, out=STARS, status=0))

# Values that ask for no clear time (or one out of range) keep the password: the tool copies
# and returns as without the variable.
for value in ("", "0", "abc", "3601", " 1", "+1", "1s", "0x10"):
    CASES.append(dict(name="QUORVEL_CLIP_TIME=%r: no clear" % value, args=ARGS,
                      env=clear_after(X11, value), setup=[ALL_TOOLS],
                      inspect=used("xclip", "-selection clipboard"), out=STARS, status=0))

for case in CASES:
    case["linux_only"] = LINUX
    case["host_wrapper"] = any(getattr(setup, "host_wrapper", False)
                               for setup in case.get("setup", []))
