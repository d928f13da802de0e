#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the fuzz targets of a fuzz build for a bounded time or number of executions, each from
# its corpus (seeded from the end-to-end tables and kept between runs), and fails when one of
# them finds a crash, a hang, a sanitizer report or a broken invariant.
#
#   fuzz/run-fuzz.sh [--build DIR] [--seconds N | --runs N] [--jobs N] [target...] [-- flags]
#
# --seconds N   each target (or each job) runs N seconds (default 60)
# --runs N      each target runs N executions in all, shared among its jobs
# --jobs N      parallel fuzzing processes per target (default 1)
# Targets default to all; flags after -- go to libFuzzer. Crash inputs are written to
# DIR/fuzz-artifacts; replay one with: DIR/fuzz/<target> DIR/fuzz-artifacts/<file>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../build/fuzz"
seconds=60
runs=""
jobs=1
targets=()
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --jobs) jobs="$2"; shift 2 ;;
    --) shift; extra=("$@"); break ;;
    *) targets+=("$1"); shift ;;
  esac
done
[ ${#targets[@]} -gt 0 ] || targets=(config_text_fuzz run_sequence_fuzz)
build="$(cd "$build" && pwd)"

python3 "$here/make_corpus.py" "$build/fuzz-corpus"
mkdir -p "$build/fuzz-artifacts"
status=0
for target in "${targets[@]}"; do
  corpus="$build/fuzz-corpus/$target"
  logs="$build/fuzz-logs/$target"
  rm -rf "$logs" && mkdir -p "$logs"
  flags=(-max_len=65536 -timeout=10 -print_final_stats=1 -dict="$here/$target.dict"
         -artifact_prefix="$build/fuzz-artifacts/$target-")
  if [ -n "$runs" ]; then
    flags+=(-runs=$(((runs + jobs - 1) / jobs)))
  else
    flags+=(-max_total_time="$seconds")
  fi
  [ "$jobs" -le 1 ] || flags+=(-jobs="$jobs" -workers="$jobs")
  echo "== $target ${flags[*]} ${extra[*]}"
  # With -jobs each process logs to fuzz-N.log in the working directory.
  if (cd "$logs" && "$build/fuzz/$target" "${flags[@]}" "${extra[@]}" "$corpus" \
        >"$logs/fuzz.log" 2>&1); then
    result=passed
  else
    result=FAILED
    status=1
  fi
  # The final figures of each process: executions, coverage and features. With -jobs the
  # parent's own log repeats its children's, so only theirs count.
  total=0
  if [ "$jobs" -le 1 ]; then process_logs=("$logs/fuzz.log"); else process_logs=("$logs"/fuzz-*.log); fi
  for log in "${process_logs[@]}"; do
    done_line="$(grep -a -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1 || true)"
    execs="$(grep -a -E '^stat::number_of_executed_units:' "$log" | tail -1 | awk '{print $2}')"
    [ -z "$done_line" ] || echo "   $(basename "$log"): $done_line"
    total=$((total + ${execs:-0}))
  done
  echo "   $target: $result, $total executions in all"
  if [ "$result" = FAILED ]; then
    grep -a -h -E 'ERROR|invariant|SUMMARY|Test unit written|timeout' "$logs"/*.log | head -20 || true
  fi
done
exit $status
