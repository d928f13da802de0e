#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# clipboard.sh --- wall time of `quorvel -c`: our own servers against the desktop's tools
#
# Under Xvfb (on a free display) it times, side by side in alternating order, `quorvel -c 5`
# (our X11 server takes the clipboard, libxcb opened with dlopen in each run) and handing the
# same password to xclip directly; under sway, started headless as the sway test starts it (as
# the user nobody when run as root), `quorvel -c 5` (our Wayland server) and
# `wl-copy --type text/plain`. Each desktop also times, where given, a program built without
# our servers (which hands the password to xclip, or wl-copy) and any program given with --also
# (for example an older build, to compare). Each figure is the median of the runs; a run ends
# when the command returns, its copy served in the background. Under X11 it also reports the
# processor time one serving server uses over a few idle seconds (it should be 0 ticks).
#
#   bench/clipboard.sh [--runs N] [--also NAME=PROGRAM]... [quorvel [quorvel-without-servers]]
#
# Defaults: build/release/quorvel, and build/dev/tools-only/quorvel when it exists. The sway
# part is left out, saying so, where sway or wl-copy is not installed. The wl-copy folders the
# runs leave in /tmp are removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=15
args=()
also=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --also) also+=("$2"); shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
program=$(realpath "${args[0]:-build/release/quorvel}")
tools_only=${args[1]:-build/dev/tools-only/quorvel}
for tool in Xvfb xclip python3; do
  command -v "$tool" >/dev/null || { echo "clipboard.sh: $tool is not installed" >&2; exit 2; }
done
[ -x "$tools_only" ] && tools_only=$(realpath "$tools_only") || tools_only=
for ((i = 0; i < ${#also[@]}; i++)); do
  also[i]="${also[i]%%=*}=$(realpath "${also[i]#*=}")"
done

exec python3 - "$runs" "$program" "$tools_only" "${also[@]}" <<'PY'
import ctypes
import glob
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.getcwd(), "tests", "clipboard"))
from sway_test import Sway  # noqa: E402
from x11_test import Display  # noqa: E402

runs, program, tools_only = int(sys.argv[1]), sys.argv[2], sys.argv[3]
also = [entry.split("=", 1) for entry in sys.argv[4:]]


def install(work, name, path):
    """A copy of the program in a folder of its own, with an empty settings file."""
    folder = os.path.join(work, name)
    os.mkdir(folder)
    shutil.copy(path, os.path.join(folder, "quorvel"))
    open(os.path.join(folder, "quorvel.ini"), "w").close()
    # The user sway runs as runs the program too, which opens its settings file for writing.
    os.chmod(folder, 0o755)
    os.chmod(os.path.join(folder, "quorvel.ini"), 0o666)
    return os.path.join(folder, "quorvel")


def measure(title, commands, env, user):
    """commands: (label, argv, standard input) each; prints the medians in milliseconds."""
    times = {label: [] for label, _, _ in commands}
    for i in range(runs + 2):  # the first two rounds warm the caches and are not counted
        order = commands[i % len(commands):] + commands[:i % len(commands)]
        for label, argv, text in order:
            start = time.perf_counter()
            subprocess.run(argv, input=text, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, env=env, check=True, **user)
            if i >= 2:
                times[label].append(time.perf_counter() - start)
    medians = {label: statistics.median(values) for label, values in times.items()}
    print("%s: median wall time of %d runs each, alternating" % (title, runs))
    ours = medians[commands[0][0]]
    for label, _, _ in commands:
        print("  %-52s %6.2f ms  %5.2fx ours" % (label, medians[label] * 1000,
                                                medians[label] / ours))


def programs(work, server):
    """(label, path) of each program to time, ours first."""
    found = [("quorvel -c 5, our %s server" % server, install(work, "own", program))]
    if tools_only:
        found.append(("quorvel -c 5 built without servers", install(work, "tools", tools_only)))
    for k, (name, path) in enumerate(also):
        found.append(("%s: quorvel -c 5" % name, install(work, "also-%d" % k, path)))
    return found

IDLE_SECONDS = 3
PR_SET_CHILD_SUBREAPER = 36


def stat(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None


def name_of(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return None


def idle_ticks(program, env):
    """The processor time (user and system, in clock ticks) one serving server uses over a few
    idle seconds: it sleeps until a reader asks, so the figure should be 0. The server is found
    as the process the run leaves behind (it comes back to us, the subreaper)."""
    ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    subprocess.run([program, "-c", "5"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True)
    servers = []
    for _ in range(100):
        servers = [int(p) for p in os.listdir("/proc") if p.isdigit() and stat(int(p))
                   and stat(int(p))[1] == str(os.getpid()) and stat(int(p))[0] != "Z"
                   and name_of(int(p)) == "quorvel"]
        if len(servers) == 1:
            break
        time.sleep(0.02)
    if len(servers) != 1:
        print("  idle server: not found (%r)" % servers)
        return
    time.sleep(0.2)  # its start is over
    before = stat(servers[0])
    time.sleep(IDLE_SECONDS)
    after = stat(servers[0])
    ticks = sum(int(after[i]) - int(before[i]) for i in (11, 12)) if before and after else -1
    print("  idle server, processor time over %d s: %d ticks (%d a second)" % (
        IDLE_SECONDS, ticks, os.sysconf("SC_CLK_TCK")))
    # Another copy ends it.
    subprocess.run([shutil.which("xclip"), "-selection", "clipboard"], input=b"bench done",
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    for _ in range(100):
        state = stat(servers[0])
        if state is None or state[0] == "Z":
            break
        time.sleep(0.02)
    if state is not None and state[0] == "Z":
        os.waitpid(servers[0], 0)


work = tempfile.mkdtemp()
os.chmod(work, 0o755)
try:
    installed = programs(work, "X11")
    password = subprocess.run([installed[0][1], "5"], stdout=subprocess.PIPE,
                              check=True).stdout.split(b"\t")[-1].strip()
    with Display() as display:
        env = {"PATH": "/usr/bin:/bin", "DISPLAY": display.name}
        commands = [(label, [path, "-c", "5"], None) for label, path in installed]
        commands.insert(1, ("xclip -selection clipboard, the password on its input",
                            [shutil.which("xclip"), "-selection", "clipboard"], password))
        measure("X11 (Xvfb)", commands, env, {})
        idle_ticks(installed[0][1], env)

    missing = [tool for tool in ("sway", "wl-copy") if shutil.which(tool) is None]
    if os.geteuid() == 0 and shutil.which("setpriv") is None:
        missing.append("setpriv")
    if missing:
        print("sway: left out, not installed: %s" % ", ".join(missing))
        sys.exit(0)
    before = set(glob.glob("/tmp/wl-copy-buffer-*"))
    sway = Sway(work)
    try:
        with sway:
            user = {"user": sway.owner[0], "group": sway.owner[1], "extra_groups": []} \
                if os.geteuid() == 0 else {}
            installed = [(label.replace("X11", "Wayland"), path) for label, path in installed]
            commands = [(label, [path, "-c", "5"], None) for label, path in installed]
            commands.insert(1, ("wl-copy --type text/plain, the password on its input",
                                [shutil.which("wl-copy"), "--type", "text/plain"], password))
            measure("Wayland (sway, headless)", commands, sway.env("/usr/bin:/bin"), user)
    finally:
        time.sleep(0.5)  # the wl-copy servers end with their compositor
        for folder in set(glob.glob("/tmp/wl-copy-buffer-*")) - before:
            if os.lstat(folder).st_uid == sway.owner[0]:
                shutil.rmtree(folder, ignore_errors=True)
finally:
    shutil.rmtree(work, ignore_errors=True)
PY
