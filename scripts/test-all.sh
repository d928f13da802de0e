#!/usr/bin/env bash
# Builds and runs every test suite of QuorvelLandrix, warnings as errors: the native build; the
# same suites under AddressSanitizer and UndefinedBehaviorSanitizer; a bounded run of each fuzz
# target (QUORVEL_FUZZ_SECONDS, default 60); the coverage report; the WebAssembly build with the
# npm package under Node and the offline page in headless Chromium; then the Windows build with
# its suites under wine.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset dev
cmake --workflow --preset asan
cmake --preset fuzz -DQUORVEL_FUZZ_SECONDS="${QUORVEL_FUZZ_SECONDS:-60}"
cmake --build --preset fuzz
ctest --preset fuzz
# Counters left by an earlier run would count towards this one.
find build/coverage -name '*.gcda' -delete 2>/dev/null || true
cmake --workflow --preset coverage
cmake --workflow --preset wasm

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
