#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# heap.sh --- the heap allocations a run of quorvel makes, and who makes them
#
# callgrind records every call made inside main (--toggle-collect=main, which leaves out the
# loader's and the C library's own start-up), and this script lists the calls of the allocation
# functions with their callers. _IO_file_doallocate is stdio giving a stream its buffer:
# standard output's on the first print (the C library's own), and the settings file's stream's
# when the file is read.
#
#   bench/heap.sh [quorvel]        (default build/bench/quorvel)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/bench/quorvel}")
command -v valgrind >/dev/null || { echo "heap.sh: valgrind is not installed" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/with-settings" "$work/no-settings"
cp "$program" "$work/with-settings/quorvel"
cp "$program" "$work/no-settings/quorvel"
printf '# quorvel settings\n[QuorvelLandrix]\nPassLength=8\n' >"$work/with-settings/quorvel.ini"

# A stand-in clipboard tool, so that clipboard mode can be seen handing the text on without
# reaching the desktop of whoever runs this.
mkdir "$work/tools"
printf '#!/bin/sh\ncat >/dev/null\n' >"$work/tools/xclip"
chmod +x "$work/tools/xclip"

run() { # run LABEL [VARIABLE=VALUE...] PROGRAM ARGUMENTS...
  local label=$1
  shift
  local assignments=()
  while [[ $1 == *=* ]]; do
    assignments+=("$1")
    shift
  done
  # No display unless the case gives one: no run may reach a real clipboard.
  env -u DISPLAY -u WAYLAND_DISPLAY "${assignments[@]}" valgrind --tool=callgrind \
    --toggle-collect=main --callgrind-out-file="$work/out" "$@" >/dev/null 2>&1 || true
  python3 - "$label" "$work/out" <<'EOF'
import re
import sys

ALLOCATORS = {"malloc", "calloc", "realloc", "reallocarray", "aligned_alloc", "posix_memalign",
              "memalign", "strdup", "strndup"}
# The C library calls its own malloc through a PLT entry, which callgrind names by its address
# alone: the calls to such an entry are the calls to the function it leads to.
STUB = re.compile(r"^0x[0-9a-f]+$")
names, caller, pending, calls = {}, None, None, {}


def name_of(field):
    m = re.match(r"\((\d+)\)(?: (.*))?", field)
    if m.group(2):
        names[m.group(1)] = m.group(2)
    return names.get(m.group(1), "?")


for line in open(sys.argv[2]):
    if line.startswith("fn="):
        caller = name_of(line[3:].strip())
    elif line.startswith("cfn="):
        pending = name_of(line[4:].strip())
    elif line.startswith("calls=") and pending is not None:
        calls[(caller, pending)] = calls.get((caller, pending), 0) + int(line[6:].split()[0])
        pending = None
found = {}
for (caller, callee), n in calls.items():
    if callee not in ALLOCATORS or caller in ALLOCATORS:
        continue
    callers = [(caller, n)]
    if STUB.match(caller):
        callers = [(outer, m) for (outer, stub), m in calls.items() if stub == caller]
    for outer, m in callers:
        key = f"{callee} from {outer}"
        found[key] = found.get(key, 0) + m
total = sum(found.values())
print(f"{sys.argv[1]}: {total} allocation(s) during main")
for key, n in sorted(found.items()):
    note = (" (stdio stream buffers: standard output's, and the settings file's when it is read)"
            if "_IO_file_doallocate" in key else "")
    print(f"  {n} x {key}{note}")
EOF
}

run "quorvel 12345, settings file beside it" "$work/with-settings/quorvel" 12345
run "quorvel 12345, no settings file" "$work/no-settings/quorvel" 12345
run "quorvel -m (listing)" "$work/with-settings/quorvel" -m
run "quorvel -c 12345 (clipboard, no display)" "$work/with-settings/quorvel" -c 12345
run "quorvel -c 12345 (clipboard, a stand-in xclip)" \
  DISPLAY=:0 PATH="$work/tools:$PATH" "$work/with-settings/quorvel" -c 12345
