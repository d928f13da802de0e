#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-reproducible.sh --- the release is the same bytes whoever builds it, wherever, however
#
#   scripts/check-reproducible.sh          as root (reprotest changes the user and host name)
#
# 1. scripts/release.sh twice from the current commit, into folders of different names and
#    depths: the two SHA256SUMS (the sources, the Debian source and binary packages, both
#    Windows .zip, the npm package and the page) must be the same. For each file that differs,
#    diffoscope shows how.
# 2. reprotest on the Debian source package that release made: a control build and one
#    experiment that varies everything reprotest can vary (+all: environment, build path,
#    kernel, ASLR, number of CPUs, time, user and group, file order, domain and host name, home,
#    locale, PATH, time zone, umask), then diffoscope's report when the packages differ.
#
# Changes not yet committed are not in the builds. Reports go to build/reproducible when a
# check fails. Prints how long each part took.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/checks.sh
require_tools check-reproducible.sh git reprotest diffoscope faketime disorderfs sudo sha256sum
[ "$(id -u)" -eq 0 ] ||
  { echo "check-reproducible.sh: run as root: reprotest changes the user and host name" >&2
    exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
reports=build/reproducible
rm -rf "$reports"

# diffoscope_report NAME A B: diffoscope's text report on two files into the reports folder,
# its start shown.
diffoscope_report() {
  mkdir -p "$reports"
  diffoscope --text "$reports/$1.diffoscope.txt" "$2" "$3" >/dev/null 2>&1 || true
  head -n 60 "$reports/$1.diffoscope.txt"
  echo "diffoscope's whole report: $reports/$1.diffoscope.txt"
}

# 1. Two releases, of different folders.
first=$work/first
second=$work/second/a/longer/path/release
start=$SECONDS
for folder in "$first" "$second"; do
  echo "release into $folder"
  mkdir -p "$(dirname "$folder")"
  bash scripts/release.sh "$folder" >"$folder.log" 2>&1 || {
    cat "$folder.log"
    echo "FAIL scripts/release.sh into $folder"
    exit 1
  }
done
release_seconds=$((SECONDS - start))
cat "$first/SHA256SUMS"
check "release: two runs in different folders give the same SHA256SUMS" \
  cmp "$first/SHA256SUMS" "$second/SHA256SUMS"
while read -r _ file; do
  if ! cmp -s "$first/$file" "$second/$file"; then
    echo "FAIL $file differs between the two releases"
    diffoscope_report "$file" "$first/$file" "$second/$file"
  fi
done <"$first/SHA256SUMS"

# 2. reprotest on the Debian source package. The user it builds as must exist on every machine
# and own nothing: nobody. reprotest 0.7.23 calls `sudo -h localhost`, which Debian 12's sudo
# 1.9.13 refuses ("a remote host may only be specified when listing privileges"); a sudo first
# on PATH drops that option, so that the user and host name variations run. The control build
# gets 4 CPUs (reprotest's default is 1), which keeps the pair's time down; the experiment gets
# a larger number, up to 8 (reprotest takes them from nproc), so that it runs no more jobs than
# a build on a shared machine should.
#
# The build's own tests (the end-to-end tables on the built program) do not run in this pair
# (DEB_BUILD_OPTIONS=nocheck): reprotest varies the time through libfaketime, preloaded into
# every program, and libfaketime opens its shared memory as a program starts, so in the table's
# row for a closed standard output that descriptor is open again, on libfaketime's file. The
# tests change no byte of the packages, and they run in every other build of them
# (scripts/check-packages.sh, scripts/check-bare-debian.sh).
mkdir -m 755 "$work/bin" "$work/source"
cat >"$work/bin/sudo" <<'EOF'
#!/bin/sh
if [ "$1" = -h ] && [ "$2" = localhost ]; then shift 2; fi
exec /usr/bin/sudo "$@"
EOF
chmod 755 "$work/bin/sudo"
cp "$first"/quorvel_*.dsc "$first"/quorvel_*.tar.xz "$work/source/"
start=$SECONDS
reprotest_status=0
(cd "$work" && PATH=$work/bin:$PATH DEB_BUILD_OPTIONS=nocheck \
  taskset --cpu-list 0-7 reprotest --min-cpus=4 \
  --store-dir="$work/reprotest" \
  --variations=+all --vary=user_group.available+=nobody:nogroup,domain_host.use_sudo=1 \
  "$work/source/$(basename "$first"/quorvel_*.dsc)" -- null) >"$work/reprotest.log" 2>&1 ||
  reprotest_status=$?
reprotest_seconds=$((SECONDS - start))
sed -n '/^=====/,$p' "$work/reprotest.log"
if [ "$reprotest_status" -ne 0 ]; then
  mkdir -p "$reports"
  cp "$work/reprotest.log" "$reports/reprotest.log"
  if [ -f "$work/reprotest/experiment-1.diffoscope.out" ]; then
    cp "$work/reprotest/experiment-1.diffoscope.out" "$reports/reprotest.diffoscope.txt"
    head -n 60 "$reports/reprotest.diffoscope.txt"
    echo "diffoscope's whole report: $reports/reprotest.diffoscope.txt"
  else
    tail -n 60 "$work/reprotest.log"
  fi
  echo "reprotest's whole log: $reports/reprotest.log"
fi
check "reprotest: the Debian packages are the same under every variation" \
  test "$reprotest_status" -eq 0
echo "reproducible: two releases ${release_seconds} s, reprotest ${reprotest_seconds} s"
checks_done reproducible
