#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# build-debian.sh --- the Debian packages of the current commit, built as Debian builds them
#
#   scripts/build-debian.sh [FOLDER]        FOLDER defaults to build/debian
#
# Clones the current commit into FOLDER/quorvel, a clean tree (the source package is the tree
# as committed: changes not yet committed are not in it), and runs `dpkg-buildpackage -us -uc`
# there. The source package (.dsc, .tar.xz), the binary packages (quorvel, libquorvel1,
# libquorvel-dev and their -dbgsym), the .buildinfo and the .changes land in FOLDER; the build
# tree stays in FOLDER/quorvel (obj-*, with compile_commands.json) for the checks. As
# dpkg-buildpackage does, SOURCE_DATE_EPOCH is taken from debian/changelog. Prints the build's
# time in seconds on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/checks.sh
require_tools build-debian.sh git dpkg-buildpackage dh
git rev-parse --verify --quiet HEAD >/dev/null ||
  { echo "build-debian.sh: needs a git checkout with a commit to clone" >&2; exit 2; }
folder=${1:-build/debian}
commit=$(git rev-parse HEAD)
rm -rf "$folder"
mkdir -p "$folder"
git clone --quiet --no-hardlinks --no-checkout . "$folder/quorvel"
git -C "$folder/quorvel" checkout --quiet --detach "$commit"
start=$SECONDS
(cd "$folder/quorvel" && env -u SOURCE_DATE_EPOCH DEB_BUILD_OPTIONS="parallel=4" \
  dpkg-buildpackage -us -uc) >"$folder/build.log" 2>&1 || {
  tail -n 60 "$folder/build.log"
  echo "build-debian.sh: dpkg-buildpackage failed; the whole log is $folder/build.log" >&2
  exit 1
}
ls "$folder"
echo "dpkg-buildpackage took $((SECONDS - start)) s"
