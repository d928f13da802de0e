"""End-to-end cases for clipboard mode with stand-in clipboard tools.

The tools here are shell scripts put on a PATH of their own ({work}/bin): they record how they
were started and what they read, or misbehave. A row's "env" sets the variables the choice of
tool depends on (None removes one); its "inspect" looks at what the tools left in the run's
directory. The real tools are exercised under Xvfb by tests/clipboard/x11_test.py.
"""

import os
import stat

from cases_core import BANNER, DEFAULT_USE, model

SEED = 99
LENGTH = 12
PASSWORD = model.generate(SEED, LENGTH, b"", DEFAULT_USE, False).encode()
ARGS = ["-c", "-s", LENGTH, SEED]
STARS = BANNER + b"You Passwd\t" + b"*" * LENGTH + b"\n"
NATIVE = "stand-in tools are POSIX shell scripts"

# Each stand-in finds the system's commands itself: PATH holds only the stand-ins. A recording
# stand-in writes its arguments only after the end of its input, so a tool that never sees the
# end of the text (the pipe's write end leaking into it) counts as not called.
PROLOGUE = "#!/bin/sh\nPATH=/usr/bin:/bin\n"
RECORD = 'cat > {name}.text\nprintf "%s\\n" "$*" > {name}.args\n'


def tools(**scripts):
    """A setup that writes the named stand-ins (body {name} = the tool name) into {work}/bin."""

    def setup(work, build):
        os.makedirs(os.path.join(work, "bin"), exist_ok=True)
        for name, body in scripts.items():
            path = os.path.join(work, "bin", name.replace("_", "-"))
            with open(path, "w") as f:
                f.write(PROLOGUE + body.format(name=name.replace("_", "-")))
            os.chmod(path, stat.S_IRWXU)

    return setup


def read(work, name):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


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


# Records the descriptors open in the tool beyond its standard input, output and error.
OPEN_FDS = """exec python3 -c '
import os, sys
sys.stdin.buffer.read()
leaked = []
for fd in range(3, 1024):
    try:
        os.fstat(fd)
        leaked.append(fd)
    except OSError:
        pass
open("fds", "w").write(repr(leaked))
'
"""


def no_fds(work):
    leaked = read(work, "fds")
    return None if leaked == b"[]" else "the tool holds descriptors %s" % leaked


def unused(work):
    called = sorted(n for n in os.listdir(work) if n.endswith(".args"))
    return "tools called: %s" % called if called else None


def stopped(work):
    """The hanging stand-in's process is gone (killed and reaped, not left behind)."""
    pid = int(read(work, "pid") or b"0")
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return None
    os.kill(pid, 9)
    return "the hanging tool %d was left running" % pid


def server_stopped(work):
    """Stops the stand-in's selection server once the run is over."""
    pid = int(read(work, "server") or b"0")
    if pid:
        try:
            os.kill(pid, 9)
        except ProcessLookupError:
            pass
    return used("xclip", "-selection clipboard")(work)


ALL_TOOLS = tools(wl_copy=RECORD, xclip=RECORD, xsel=RECORD)
X11 = {"PATH": "{work}/bin", "DISPLAY": ":7", "WAYLAND_DISPLAY": None}
WAYLAND = {"PATH": "{work}/bin", "DISPLAY": None, "WAYLAND_DISPLAY": "wayland-7"}
BOTH = {"PATH": "{work}/bin", "DISPLAY": ":7", "WAYLAND_DISPLAY": "wayland-7"}
NEITHER = {"PATH": "{work}/bin", "DISPLAY": None, "WAYLAND_DISPLAY": None}

CASES = [
    # Which tool, how it is started and what it reads
    dict(name="X11: xclip, password on stdin", args=ARGS, env=X11, setup=[ALL_TOOLS],
         inspect=used("xclip", "-selection clipboard"), out=STARS, status=0),
    dict(name="X11 without xclip: xsel", args=ARGS, env=X11,
         setup=[tools(wl_copy=RECORD, xsel=RECORD)],
         inspect=used("xsel", "--clipboard --input"), out=STARS, status=0),
    dict(name="Wayland: wl-copy", args=ARGS, env=BOTH, setup=[ALL_TOOLS],
         inspect=used("wl-copy", "--type text/plain"), out=STARS, status=0),
    dict(name="Wayland without wl-copy: the X11 tool", args=ARGS, env=BOTH,
         setup=[tools(xclip=RECORD, xsel=RECORD)],
         inspect=used("xclip", "-selection clipboard"), out=STARS, status=0),
    dict(name="Wayland only, no wl-copy: no X11 tool", args=ARGS, env=WAYLAND,
         setup=[tools(xclip=RECORD, xsel=RECORD)], inspect=unused, out=STARS, status=0),
    dict(name="the tool gets no descriptor beyond its standard ones", args=ARGS, env=X11,
         setup=[tools(xclip=OPEN_FDS)], inspect=no_fds, out=STARS, status=0),
    dict(name="no display: no tool", args=ARGS, env=NEITHER, setup=[ALL_TOOLS], inspect=unused,
         out=STARS, status=0),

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
    dict(name="closed standard output: the tool still gets the password", args=ARGS, env=X11,
         setup=[ALL_TOOLS], stdout="closed", inspect=used("xclip", "-selection clipboard"),
         status=1),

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
]

for case in CASES:
    case["native_only"] = NATIVE
