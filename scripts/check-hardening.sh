#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-hardening.sh --- fails unless the Linux programs carry the hardening Debian binaries have
#
#   scripts/check-hardening.sh [release-build [debian-folder]]
#
# Defaults: build/release (cmake --workflow --preset release) and build/debian
# (scripts/build-debian.sh), the Debian packages and their build tree. Both programs are the
# same program: linked dynamically against the C library alone (libxcb and libwayland-client
# are opened with dlopen in clipboard mode only, and nothing of the C++ runtime is used), and
# libquorvel.so.1 beside them. Each program must be position-independent, with full RELRO (a
# RELRO segment and immediate binding) and a non-executable stack, and so must the shared
# libraries (which are position-independent by nature). Each build's own objects must call the
# stack protector and FORTIFY's checking functions, carry the control-flow protection note (on
# x86-64), and be compiled with stack clash protection.
#
# The programs and libraries are also checked by hardening-check (devscripts), with
# --nocfprotection because Debian 12's start-up files carry no control-flow protection note, so
# no program or library linked with them has one. The library is also checked with --nofortify:
# the copies it makes write into the caller's buffer, whose size the compiler cannot know, so
# none of them can be a checked one (the objects' calls are checked below).
set -euo pipefail
cd "$(dirname "$0")/.."
release=${1:-build/release}
debian=${2:-build/debian}
. scripts/checks.sh
require_tools check-hardening.sh readelf nm hardening-check dpkg-deb python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

is_pie() { # the ELF type is DYN and the dynamic section says PIE
  readelf -hW "$1" | grep -q 'Type: *DYN' && readelf -dW "$1" | grep -q 'FLAGS_1.*PIE'
}
has_relro() {
  readelf -lW "$1" | grep -q GNU_RELRO
}
binds_now() {
  readelf -dW "$1" | grep -qE '\(FLAGS\).*BIND_NOW|FLAGS_1.*NOW'
}
has_stack_noexec() { # a GNU_STACK header without the E flag
  readelf -lW "$1" | awk '$1 == "GNU_STACK" { found = 1; if ($0 ~ / RWE /) exec = 1 }
                          END { exit !(found && !exec) }'
}
is_dynamic() { # a program interpreter: the dynamic loader
  readelf -lW "$1" | grep -q INTERP
}
needs_libc_alone() { # the one shared library loaded at start is the C library
  local needed
  needed=$(readelf -dW "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
  [ "$needed" = "libc.so.6 " ] || { echo "  needs: ${needed:-nothing}"; return 1; }
}

objects_of() { # the objects CMake compiled from the project's sources in a build folder
  find "$1" -path '*/CMakeFiles/*.dir/*' -name '*.o' | sort
}
some_object_calls() { # some_object_calls BUILD REGEX: an undefined symbol matching REGEX
  local object
  for object in $(objects_of "$1"); do
    nm -u "$object" | awk '{ print $NF }' | grep -qE "$2" && return 0
  done
  return 1
}
every_object_has_cet() { # every x86-64 object has the IBT and SHSTK property note
  local object
  for object in $(objects_of "$1"); do
    readelf -hW "$object" | grep -q 'Machine: *Advanced Micro Devices X86-64' || continue
    readelf -nW "$object" | grep -q 'x86 feature: IBT, SHSTK' || {
      echo "  no control-flow protection note: $object"
      return 1
    }
  done
}
every_compile_has() { # every_compile_has BUILD FLAG: each compile of the build has FLAG
  python3 - "$1/compile_commands.json" "$2" <<'EOF'
import json, os, shlex, sys
path, flag = sys.argv[1:]
if not os.path.exists(path):
    sys.exit(f"  no {path}: CMake wrote no compile commands")
commands = json.load(open(path))
missing = [c["file"] for c in commands if flag not in shlex.split(c["command"])]
for f in missing:
    print(f"  compiled without {flag}: {f}")
sys.exit(1 if missing or not commands else 0)
EOF
}
objects_checks() { # objects_checks NAME BUILD
  local objects
  objects=$(objects_of "$2" | wc -l)
  echo "$1: $objects objects of the project's own in $2"
  check "$1: there are objects to check" test "$objects" -gt 0
  check "$1: the objects call the stack protector (__stack_chk_fail)" \
    some_object_calls "$2" '^__stack_chk_fail$'
  check "$1: the objects call FORTIFY's checking functions (__*_chk)" \
    some_object_calls "$2" '^__[a-z0-9_]+_chk$'
  check "$1: each compile has stack clash protection" \
    every_compile_has "$2" -fstack-clash-protection
  check "$1: the objects have control-flow protection" every_object_has_cet "$2"
}

program_checks() { # program_checks NAME PROGRAM
  check "$1: program: hardening-check --nocfprotection" hardening-check --nocfprotection "$2"
  check "$1: program: dynamically linked (the C library's fixes reach it)" is_dynamic "$2"
  check "$1: program: needs the C library alone (no desktop library, no C++ runtime)" \
    needs_libc_alone "$2"
  check "$1: program: position-independent (PIE)" is_pie "$2"
  check "$1: program: RELRO segment" has_relro "$2"
  check "$1: program: immediate binding (BIND_NOW)" binds_now "$2"
  check "$1: program: non-executable stack" has_stack_noexec "$2"
}

program=$release/quorvel
echo "release program: $program"
check "release: the program exists" test -f "$program"
[ ! -f "$program" ] || program_checks release "$program"
library=$(find "$release" -name 'libquorvel.so.1' | head -n 1)
echo "release library: ${library:-none}"
check "release: the shared library exists" test -n "$library"
if [ -n "$library" ]; then
  check "release: library: RELRO segment" has_relro "$library"
  check "release: library: immediate binding (BIND_NOW)" binds_now "$library"
  check "release: library: non-executable stack" has_stack_noexec "$library"
fi
objects_checks release "$release"

# The Debian packages' program and library: dynamic, checked as Debian checks its own.
deb=$(ls "$debian"/quorvel_*_*.deb 2>/dev/null | head -n 1 || true)
library_deb=$(ls "$debian"/libquorvel1_*_*.deb 2>/dev/null | head -n 1 || true)
echo "debian: ${deb:-no quorvel package in $debian} ${library_deb:-no libquorvel1 package}"
check "debian: the packages exist" test -n "$deb" -a -n "$library_deb"
if [ -n "$deb" ] && [ -n "$library_deb" ]; then
  dpkg-deb -x "$deb" "$work/deb"
  dpkg-deb -x "$library_deb" "$work/deb"
  program=$work/deb/usr/bin/quorvel
  library=$(ls "$work"/deb/usr/lib/*/libquorvel.so.1)
  program_checks debian "$program"
  check "debian: library: hardening-check --nocfprotection --nofortify" \
    hardening-check --nocfprotection --nofortify "$library"
  check "debian: library: RELRO segment" has_relro "$library"
  check "debian: library: immediate binding (BIND_NOW)" binds_now "$library"
  check "debian: library: non-executable stack" has_stack_noexec "$library"
fi
debian_build=$(ls -d "$debian"/quorvel/obj-* 2>/dev/null | head -n 1 || true)
check "debian: the build tree exists" test -n "$debian_build"
[ -z "$debian_build" ] || objects_checks debian "$debian_build"

checks_done hardening
