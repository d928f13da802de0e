#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# clipboard.sh --- wall time of `quorvel -c` under X11: our own server against xclip
#
# Starts Xvfb on a free display and times, side by side in alternating order, `quorvel -c 5`
# (the program's own X11 server takes the clipboard), handing the same password to xclip
# directly, and, when a program built without our servers is given, that program's -c (which
# hands it to xclip). Each figure is the median of the runs. Then it reports the processor time
# (user and system, in clock ticks) one serving server uses over a few idle seconds: it sleeps
# until a reader asks, so the figure should be 0 ticks.
#
#   bench/clipboard.sh [quorvel [quorvel-without-servers]] [--runs N]
#
# Defaults: build/release/quorvel, and build/dev/tools-only/quorvel when it exists.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=15
args=()
while [ $# -gt 0 ]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    *) args+=("$1"); shift ;;
  esac
done
program=$(realpath "${args[0]:-build/release/quorvel}")
tools_only=${args[1]:-build/dev/tools-only/quorvel}
for tool in Xvfb xclip python3; do
  command -v "$tool" >/dev/null || { echo "clipboard.sh: $tool is not installed" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb=0
stop() {
  if [ "$xvfb" -gt 0 ]; then
    kill "$xvfb" 2>/dev/null || true # our servers and xclip's end with their X server
    wait "$xvfb" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop EXIT
mkdir "$work/own" "$work/tools"
cp "$program" "$work/own/quorvel"
: >"$work/own/quorvel.ini"
commands=(own xclip)
if [ -x "$tools_only" ]; then
  cp "$tools_only" "$work/tools/quorvel"
  : >"$work/tools/quorvel.ini"
  commands+=(tools)
fi

exec 3>"$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 320x240x24 </dev/null >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY QUORVEL_CLIP_TIME
password=$("$work/own/quorvel" 5 | sed -n 's/^You Passwd\t//p')

python3 - "$work" "$runs" "$password" "$(command -v xclip)" "${commands[@]}" <<'PY'
import ctypes
import os
import statistics
import subprocess
import sys
import time

work, runs, password, xclip = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
names = sys.argv[5:]
commands = {
    "own": ([work + "/own/quorvel", "-c", "5"], None),
    "xclip": ([xclip, "-selection", "clipboard"], password.encode()),
    "tools": ([work + "/tools/quorvel", "-c", "5"], None),
}
labels = {"own": "quorvel -c 5, our X11 server", "xclip": "xclip, the password on its input",
          "tools": "quorvel -c 5 built without servers (xclip)"}
times = {name: [] for name in names}
for i in range(runs + 2):  # the first two rounds warm the caches and are not counted
    for name in names[i % len(names):] + names[:i % len(names)]:
        command, text = commands[name]
        start = time.perf_counter()
        subprocess.run(command, input=text, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        if i >= 2:
            times[name].append(time.perf_counter() - start)
medians = {name: statistics.median(values) for name, values in times.items()}
print("median wall time of %d runs each, alternating, under Xvfb:" % runs)
for name in names:
    print("  %-45s %6.2f ms" % (labels[name], medians[name] * 1000))
print("  xclip / our server: %.2fx" % (medians["xclip"] / medians["own"]))
if "tools" in medians:
    print("  without servers / our server: %.2fx" % (medians["tools"] / medians["own"]))

# The server of one more copy, found as the process the run leaves behind (it comes back to
# us, the subreaper), and its processor time over a few idle seconds.
IDLE_SECONDS = 3
PR_SET_CHILD_SUBREAPER = 36
ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def stat(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()
    except (OSError, IndexError):
        return None


subprocess.run(commands["own"][0], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
               check=True)
servers = []
for _ in range(100):
    servers = [int(p) for p in os.listdir("/proc") if p.isdigit() and stat(int(p))
               and stat(int(p))[1] == str(os.getpid()) and stat(int(p))[0] != "Z"]
    if servers:
        break
    time.sleep(0.02)
if len(servers) != 1:
    print("  idle server: not found (%r)" % servers)
    sys.exit(0)
time.sleep(0.2)  # its start is over
before = stat(servers[0])
time.sleep(IDLE_SECONDS)
after = stat(servers[0])
ticks = sum(int(after[i]) - int(before[i]) for i in (11, 12)) if before and after else -1
print("  idle server, processor time over %d s: %d ticks (%d a second)" % (
    IDLE_SECONDS, ticks, os.sysconf("SC_CLK_TCK")))
# Another copy ends it (xclip's server ends with the X server).
subprocess.run([xclip, "-selection", "clipboard"], input=b"bench done",
               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
for _ in range(100):
    state = stat(servers[0])
    if state is None or state[0] == "Z":
        break
    time.sleep(0.02)
if state is not None and state[0] == "Z":
    os.waitpid(servers[0], 0)
PY
