#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-link.sh --- what the program costs before main: the C library alone, no static
# initialisers of its own
#
#   bench/check-link.sh [quorvel]        (default build/release/quorvel)
#
# The loader must load the C library and nothing else: not the C++ runtime (libstdc++,
# libgcc_s), which the program does not use, nor libxcb or libwayland-client, which it opens in
# clipboard mode only (a static program, as cross builds make, loads nothing). Nothing may run
# before main but the C library's start-up: no iostreams, no constructors of globals
# (_GLOBAL__sub_I_* functions), and .init_array holds only the one entry every C program has
# (frame_dummy, from the compiler's crtbegin.o).
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/quorvel}
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

needed=$(readelf -d "$program" 2>/dev/null | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
echo "shared libraries needed: ${needed:-none (static)}"
case "$needed" in
  "" | "libc.so.6 ") ;;
  *) fail "shared libraries beside the C library are loaded at start: $needed" ;;
esac

initialisers=$(nm "$program" | grep -c -E '_GLOBAL__sub_I|_ZNSt8ios_base4Init' || true)
echo "static initialisers and iostreams objects: $initialisers"
[ "$initialisers" -eq 0 ] || fail "$(nm -C "$program" | grep -E '_GLOBAL__sub_I|ios_base::Init')"

# Entries of .init_array: its size over the size of a pointer.
init_size=$(readelf -S -W "$program" | awk '$2 == ".init_array" { print $6 }')
entries=$(( 16#${init_size:-0} / 8 ))
echo ".init_array entries: $entries"
[ "$entries" -le 1 ] || fail ".init_array has $entries entries"

echo "$(( 3 - failures )) passed, $failures failed"
[ "$failures" -eq 0 ]
