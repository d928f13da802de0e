#!/usr/bin/env bash
# Builds and runs every test suite of QuorvelLandrix, warnings as errors: the native build, then
# the Windows build with its suites under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset dev

# The Windows tests keep one wineserver (and wine's system processes) running; whatever way this
# script ends, stop them so nothing is left behind.
stop_wine() {
  if [ -x build/windows/wine-env ]; then
    build/windows/wine-env wineserver -k 2>/dev/null || true
  fi
}
trap stop_wine EXIT
cmake --workflow --preset windows

# The benchmarks are figures, not tests: each runs briefly here only to show it works.
cmake --workflow --preset bench
build/bench/bench/generator_bench --benchmark_min_time=0.01
bench/startup.sh --quick
bench/heap.sh
bench/check-link.sh build/bench/quorvel

bash scripts/check-packages.sh
