#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that the C and C++ sources are laid out as .clang-format says, then builds and runs
# every test suite of QuorvelLandrix, warnings as errors: the native build; the
# same suites under AddressSanitizer and UndefinedBehaviorSanitizer; a bounded run of each fuzz
# target (QUORVEL_FUZZ_SECONDS, default 60); the coverage report; the WebAssembly build with the
# npm package under Node and the offline page in headless Chromium; the Windows build with its
# suites under wine; the 64-bit ARM build with its suites under qemu-user; the other Linux
# architectures (armhf, i686, s390x, ppc64el, riscv64) under qemu-user with the unit tests, the
# published vectors and every table but the clipboard's (which waits on the clock; aarch64 runs
# it); the 32-bit Windows build under wine with the vectors and the core table; the benchmarks,
# briefly; the packages: the Debian packages built with dpkg-buildpackage, checked by lintian
# and their autopkgtest, and the Windows .zip, what they hold, the programs' hardening; the
# README's Debian lines run as they stand on a bare Debian 12 (mmdebstrap); and that two
# releases (scripts/release.sh) in different folders give the same SHA256SUMS and reprotest
# finds the Debian packages the same under every variation it has.
#
# Every stage runs even when an earlier one failed, so one failure does not hide the others. At
# the end one line per stage says whether it passed and how long it took; the exit status is 1
# when any stage failed.
# shellcheck disable=SC2317 # the stage functions are called through stage
set -uo pipefail
cd "$(dirname "$0")/.."

stage_names=()
stage_results=()
stage_seconds=()

# stage NAME COMMAND...: runs the command (a function or a program) and records the outcome.
stage() {
  local name=$1
  shift
  echo "=== $name"
  local start=$SECONDS
  # In a subshell of its own, outside any condition, so that set -e ends the stage at its first
  # failing command (within an if or after || bash would ignore set -e).
  (set -e; "$@")
  local status=$?
  if [ "$status" -eq 0 ]; then
    stage_results+=(passed)
  else
    stage_results+=(failed)
  fi
  stage_names+=("$name")
  stage_seconds+=($((SECONDS - start)))
}

fuzz() {
  cmake --preset fuzz -DQUORVEL_FUZZ_SECONDS="${QUORVEL_FUZZ_SECONDS:-60}"
  cmake --build --preset fuzz
  ctest --preset fuzz
}

coverage() {
  # Counters left by an earlier run would count towards this one.
  find build/coverage -name '*.gcda' -delete 2>/dev/null || true
  cmake --workflow --preset coverage
}

# The Windows tests keep one wineserver (and wine's system processes) running; whatever way the
# stage ends, stop them so nothing is left behind.
stop_wine() {
  local preset
  for preset in "$@"; do
    if [ -x "build/$preset/wine-stop" ]; then
      "build/$preset/wine-stop" || true
    fi
  done
}
trap 'stop_wine windows win32' EXIT

# windows PRESET: the workflow of a Windows preset, its wine stopped after.
windows() {
  local status=0
  cmake --workflow --preset "$1" || status=$?
  stop_wine "$1"
  return "$status"
}

# The benchmarks are figures, not tests: each runs briefly here only to show it works.
bench() {
  cmake --workflow --preset bench
  build/bench/bench/generator_bench --benchmark_min_time=0.01
  bench/startup.sh --quick
  bench/heap.sh
  bench/check-link.sh build/bench/quorvel
}

stage format bash scripts/check-format.sh
stage dev cmake --workflow --preset dev
stage asan cmake --workflow --preset asan
stage fuzz fuzz
stage coverage coverage
stage wasm cmake --workflow --preset wasm
stage windows windows windows
stage aarch64 cmake --workflow --preset aarch64
for preset in armhf i686 s390x ppc64el riscv64; do
  stage "$preset" cmake --workflow --preset "$preset"
done
stage win32 windows win32
stage bench bench
stage packages bash scripts/check-packages.sh
stage hardening bash scripts/check-hardening.sh build/release build/debian
stage bare-debian bash scripts/check-bare-debian.sh
stage reproducible bash scripts/check-reproducible.sh

echo
echo "Stages:"
failed=0
for i in "${!stage_names[@]}"; do
  printf '  %-13s %-7s %5ss\n' "${stage_names[$i]}" "${stage_results[$i]}" "${stage_seconds[$i]}"
  [ "${stage_results[$i]}" = passed ] || failed=1
done
exit $failed
