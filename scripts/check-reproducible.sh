#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-reproducible.sh --- the packages are the same bytes whoever builds them, wherever
#
#   scripts/check-reproducible.sh
#
# Clones the current commit twice, into folders of different names and depths, builds the
# Debian packages (scripts/build-debian.sh: dpkg-buildpackage in a clean clone) and the Windows
# .zip (cmake --workflow --preset windows-zip) in each, with SOURCE_DATE_EPOCH unset as a
# user's build has it, and fails unless the two builds' .deb files (the -dbgsym ones included),
# source packages, quorvel.exe and .zip files are byte for byte the same. Changes not yet
# committed are not in the clones.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in git cmake cmp sha256sum; do
  command -v "$tool" >/dev/null || { echo "check-reproducible.sh: $tool is not installed" >&2; exit 2; }
done
git rev-parse --verify --quiet HEAD >/dev/null ||
  { echo "check-reproducible.sh: needs a git checkout with a commit to clone" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clones=("$work/first" "$work/second/a/longer/path/quorvel")
artifacts=(build/debian/quorvel_*.deb build/debian/quorvel-dbgsym_*.deb
  build/debian/libquorvel1_*.deb build/debian/libquorvel1-dbgsym_*.deb
  build/debian/libquorvel-dev_*.deb build/debian/quorvel_*.dsc build/debian/quorvel_*.tar.xz
  build/windows-package/quorvel.exe build/windows-package/quorvel-*-win64.zip)

commit=$(git rev-parse HEAD)
for clone in "${clones[@]}"; do
  git clone --quiet --no-hardlinks --no-checkout . "$clone"
  git -C "$clone" checkout --quiet --detach "$commit"
  echo "building in $clone"
  (cd "$clone" && env -u SOURCE_DATE_EPOCH bash scripts/build-debian.sh build/debian &&
    env -u SOURCE_DATE_EPOCH cmake --workflow --preset windows-zip) >"$clone.log" 2>&1 || {
    cat "$clone.log"
    echo "FAIL the build in $clone"
    exit 1
  }
done

passed=0
failed=0
for pattern in "${artifacts[@]}"; do
  first=$(cd "${clones[0]}" && ls $pattern 2>/dev/null | head -n 1 || true)
  if [ -z "$first" ] || [ ! -f "${clones[1]}/$first" ]; then
    echo "FAIL $pattern: not built in both clones"
    failed=$((failed + 1))
  elif cmp "${clones[0]}/$first" "${clones[1]}/$first"; then
    echo "same: $first  $(sha256sum <"${clones[0]}/$first" | cut -d ' ' -f 1)"
    passed=$((passed + 1))
  else
    echo "FAIL $first differs between the two builds"
    failed=$((failed + 1))
  fi
done
echo "reproducible: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
