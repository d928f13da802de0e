#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# startup.sh --- whole-process time of `quorvel 12345` beside the floor and pwgen
#
# The floor is a C program that prints the same bytes as `quorvel 12345` and ends, linked
# dynamically and hardened as the program is: the least any program can do here. pwgen is what
# a user might run instead. Beside the program, the Debian package's program is measured when
# build/debian holds the package (scripts/build-debian.sh), and any other program given with
# --also (for example an older build, to compare). They run under hyperfine with no shell in
# between. Then, where valgrind is installed, each one's executed instructions: a figure that
# does not depend on the machine's noise.
#
#   bench/startup.sh [--quick] [--also NAME=PROGRAM]... [quorvel [floor]]
#
# Defaults: build/bench/quorvel and build/bench/bench/floor (cmake --workflow --preset bench).
# --quick makes only a few runs, to show in CI that the script works; its figures mean little.
set -euo pipefail
cd "$(dirname "$0")/.."

warmup=100
runs=300
rounds=${ROUNDS:-30}
also=()
positional=()
while [ $# -gt 0 ]; do
  case $1 in
    --quick) warmup=3; runs=10; rounds=2; shift ;;
    --also) also+=("$2"); shift 2 ;;
    *) positional+=("$1"); shift ;;
  esac
done
program=$(realpath "${positional[0]:-build/bench/quorvel}")
floor=$(realpath "${positional[1]:-build/bench/bench/floor}")
for tool in hyperfine pwgen python3; do
  command -v "$tool" >/dev/null || { echo "startup.sh: $tool is not installed" >&2; exit 2; }
done

# A normal run has a settings file beside the program. Without one the program says so with
# the line errno=2 and ends with status 1, which is not what users see, nor the floor's bytes;
# that case is measured as well, as its own row.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The programs measured with a settings file beside them: NAME=PATH each.
programs=("quorvel 12345=$program")
deb=$(ls build/debian/quorvel_*_*.deb 2>/dev/null | head -n 1 || true)
if [ -n "$deb" ]; then
  dpkg-deb -x "$deb" "$work/deb"
  programs+=("packaged quorvel 12345=$work/deb/usr/bin/quorvel")
fi
for entry in "${also[@]}"; do
  programs+=("${entry%%=*} 12345=$(realpath "${entry#*=}")")
done
mkdir "$work/no-settings"
# All in one directory each: where an executable lies changes its start-up time by a few per
# cent.
cp "$floor" "$work/floor"
floor=$work/floor
cp "$program" "$work/no-settings/quorvel"
names=(floor)
commands=("$floor")
for ((i = 0; i < ${#programs[@]}; i++)); do
  mkdir "$work/with-settings-$i"
  cp "${programs[i]#*=}" "$work/with-settings-$i/quorvel"
  printf '# quorvel settings\n[QuorvelLandrix]\nPassLength=8\n' \
    >"$work/with-settings-$i/quorvel.ini"
  if ! cmp -s <("$work/with-settings-$i/quorvel" 12345) <("$floor"); then
    echo "startup.sh: the floor does not print what ${programs[i]#*=} 12345 prints:" >&2
    diff <("$work/with-settings-$i/quorvel" 12345 | od -c) <("$floor" | od -c) >&2 || true
    exit 1
  fi
  names+=("${programs[i]%%=*}")
  commands+=("$work/with-settings-$i/quorvel 12345")
done
# A normal run has a settings file beside the program; without one the program says so with
# the line errno=2 and ends with status 1, which is its own row.
names+=("quorvel 12345 (no settings file)" "pwgen 8 1")
commands+=("$work/no-settings/quorvel 12345" "pwgen 8 1")
count=${#names[@]}

# The machine's load drifts while the commands run one after another, so the runs are split
# into rounds, each a hyperfine session over all the commands in a rotated order; a ratio is
# taken within each round, and the median (and range) of those ratios is reported.
for ((round = 0; round < rounds; round++)); do
  arguments=()
  for ((i = 0; i < count; i++)); do
    k=$(((i + round) % count))
    arguments+=(--command-name "${names[k]}" "${commands[k]}")
  done
  hyperfine --shell=none --warmup "$warmup" --runs "$runs" --ignore-failure --style basic \
    --export-json "$work/times-$round.json" "${arguments[@]}" >>"$work/hyperfine.log" 2>&1
done
if grep -q "outliers" "$work/hyperfine.log"; then
  echo "(hyperfine saw statistical outliers: the machine is busy)"
fi

count_instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
: >"$work/instructions.txt"
if command -v valgrind >/dev/null; then
  for ((i = 0; i < count; i++)); do
    # shellcheck disable=SC2086 # a command is a program and its arguments, split at spaces
    echo "${names[i]}=$(count_instructions ${commands[i]})" >>"$work/instructions.txt"
  done
fi
printf '%s\n' "${names[@]}" >"$work/names.txt"

python3 - "$work" "$rounds" "$runs" "$warmup" <<'EOF'
import json
import statistics
import sys

work, rounds, runs, warmup = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
names = open(f"{work}/names.txt").read().splitlines()
means = {n: [] for n in names}
medians = {n: [] for n in names}
for r in range(rounds):
    for result in json.load(open(f"{work}/times-{r}.json"))["results"]:
        means[result["command"]].append(result["mean"])
        medians[result["command"]].append(result["median"])


def ratio(values, to):
    """Median over the rounds of the ratio within each round, and its range."""
    each = [v / t for v, t in zip(values, to)]
    return f"{statistics.median(each):5.2f}x ({min(each):.2f}-{max(each):.2f})"


def table(title, values):
    print(title)
    print(f"  {'command':34} {'time':>7}  {'to the floor':18}  {'to pwgen':18}")
    for n in names:
        print(f"  {n:34} {statistics.median(values[n]) * 1e6:5.0f}us"
              f"  {ratio(values[n], values['floor'])}  {ratio(values[n], values['pwgen 8 1'])}")


print(f"wall time: {rounds} rounds of {runs} runs after {warmup} warm-up runs (hyperfine -N);")
print("each figure the median over the rounds, with the range of the rounds")
table("means:", means)
table("medians:", medians)
counts = {}
for line in open(f"{work}/instructions.txt"):
    name, _, number = line.strip().rpartition("=")
    if number.isdigit():
        counts[name] = int(number)
if counts:
    print("instructions executed (valgrind --tool=callgrind, the whole process):")
    for n, c in counts.items():
        print(f"  {n:34} {c:7d}  {c / counts['floor']:5.2f}x"
              f"              {c / counts['pwgen 8 1']:5.2f}x")
EOF
