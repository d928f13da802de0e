#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# release.sh --- every artifact of a version, and their checksums, in one folder
#
#   scripts/release.sh FOLDER [COMMIT]      COMMIT defaults to HEAD
#
# Clones COMMIT into a scratch folder (a clean tree: changes not yet committed are not in it),
# builds there what a release publishes and puts it into FOLDER, which must be new or empty:
#
#   quorvel-VERSION.tar.gz                 the sources (git archive)
#   quorvel_VERSION.dsc, .tar.xz           the Debian source package
#   *_VERSION_ARCH.deb                     the Debian packages, -dbgsym ones included
#   quorvel-VERSION-win64.zip, -win32.zip  the Windows programs
#   quorvel-SEMVER.tgz                     the npm package
#   quorvel.html                           the offline page
#   SHA256SUMS                             sha256sum of each of the above
#
# Each is made as its own packaging makes it, stamped with SOURCE_DATE_EPOCH: the Debian
# packages by scripts/build-debian.sh (dpkg-buildpackage takes it from debian/changelog), the
# others with the commit's time. So two runs from the same commit, in any folders, give the same
# SHA256SUMS. The .buildinfo and .changes of the Debian build are not artifacts of the version
# (they record when and where this build ran) and stay out. Prints how long each part took.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/checks.sh
require_tools release.sh git cmake dpkg-buildpackage dh sha256sum
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: scripts/release.sh FOLDER [COMMIT]" >&2
  exit 2
fi
folder=$1
commit=$(git rev-parse --verify --quiet "${2:-HEAD}^{commit}") ||
  { echo "release.sh: ${2:-HEAD} is not a commit" >&2; exit 2; }
if [ -e "$folder" ] && [ -n "$(ls -A "$folder")" ]; then
  echo "release.sh: $folder is not empty; a release goes into a folder of its own" >&2
  exit 2
fi
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clone=$work/quorvel
git clone --quiet --no-hardlinks --no-checkout . "$clone"
git -C "$clone" checkout --quiet --detach "$commit"
cd "$clone"
version=$(sed -n 's/^#define QUORVEL_VERSION_STRING "\(.*\)"$/\1/p' include/quorvel/quorvel.h)
epoch=$(git log -1 --format=%ct)
echo "release $version of $commit (SOURCE_DATE_EPOCH $epoch) into $folder"
times=()

# part NAME COMMAND...: runs one part of the release, its output in a log shown on failure.
part() {
  local name=$1 start=$SECONDS
  shift
  "$@" >"$work/$name.log" 2>&1 || {
    tail -n 60 "$work/$name.log"
    echo "release.sh: $name failed" >&2
    exit 1
  }
  times+=("$name $((SECONDS - start)) s")
}

sources() {
  git archive --format=tar.gz --prefix="quorvel-$version/" -o "$folder/quorvel-$version.tar.gz" HEAD
}
debian() {
  bash scripts/build-debian.sh build/debian
  cp build/debian/quorvel_"$version".dsc build/debian/quorvel_"$version".tar.xz \
    build/debian/*_"$version"_*.deb "$folder/"
}
windows() {
  local preset
  for preset in windows-zip win32-zip; do
    SOURCE_DATE_EPOCH=$epoch cmake --workflow --preset "$preset"
  done
  cp build/windows-package/quorvel-"$version"-win64.zip \
    build/win32-package/quorvel-"$version"-win32.zip "$folder/"
}
web() { # the npm package and the page; their tests are the wasm preset's, run in CI
  SOURCE_DATE_EPOCH=$epoch cmake --preset wasm -DBUILD_TESTING=OFF
  SOURCE_DATE_EPOCH=$epoch cmake --build --preset wasm
  cp build/wasm/web/quorvel-*.tgz build/wasm/web/quorvel.html "$folder/"
}

part sources sources
part debian debian
part windows windows
part web web
(cd "$folder" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%P\n' | LC_ALL=C sort |
  xargs -d '\n' sha256sum >SHA256SUMS)
cat "$folder/SHA256SUMS"
printf '%s\n' "${times[@]}"
