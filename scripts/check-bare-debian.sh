#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# check-bare-debian.sh --- the README's Debian lines work, as they stand, on a bare Debian 12
#
#   scripts/check-bare-debian.sh
#
# Makes a bare Debian 12 with mmdebstrap (--variant=apt: apt, dpkg and what they need, nothing
# else), reads the block under "From the Debian packages" out of README.md, and runs it there as
# root: each line as written, `sudo ` dropped (root needs none) and REPOSITORY replaced by a
# clone of the current commit (changes not yet committed are not in it). The block must build
# the packages with their tests, install them, and the installed `quorvel -v 12345` must print
# the known password line. Prints how long it took.
#
# mmdebstrap runs in unshare mode: the chroot has /proc and a /dev/pts of its own (the build's
# tests run the program on a terminal), and nothing it mounts outlives it. While the chroot is
# made, apt keeps Recommends off (mmdebstrap's own setting); the lines must not need anything a
# Recommends would bring, as on a machine set up that way. apt answers yes to its questions
# (APT::Get::Assume-Yes), as the user at the terminal would.
#
# No apt cache or proxy is assumed: each run downloads what the block installs (about 270
# packages, most of the run's time is unpacking them and the build). dpkg skips its fsync calls
# (force-unsafe-io), which the chroot, thrown away at the end, does not need.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/checks.sh
require_tools check-bare-debian.sh mmdebstrap git python3
git rev-parse --verify --quiet HEAD >/dev/null ||
  { echo "check-bare-debian.sh: needs a git checkout with a commit to clone" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A bare repository whose HEAD is the current commit: what `git clone REPOSITORY` clones.
repository=/srv/quorvel.git
git init --quiet --bare "$work/quorvel.git"
git push --quiet "$work/quorvel.git" "$(git rev-parse HEAD):refs/heads/main"
git -C "$work/quorvel.git" symbolic-ref HEAD refs/heads/main

# The README's block: the fenced lines after the heading, as the reader copies them. The run
# stops at the first line that fails (set -e alone would go on after `git clone ... && cd`).
python3 - README.md "$repository" >"$work/block.sh" <<'PY'
import sys
readme, repository = sys.argv[1:]
lines = open(readme, encoding="utf-8").read().split("\n")
start = lines.index("### From the Debian packages (Debian, Ubuntu)")
fence = next(i for i in range(start, len(lines)) if lines[i] == "```")
end = lines.index("```", fence + 1)
for line in lines[fence + 1:end]:
    print("{ " + line.replace("sudo ", "").replace("REPOSITORY", repository))
    print("} || exit")
PY
echo "the README's block, as run in the chroot:"
cat "$work/block.sh"
expected=$(printf '(12345) You Passwd\t1P14MzK%%')
cat >"$work/check.sh" <<EOF
set -eu
# Started by its bare name, it looks for quorvel.ini in /root, finds none and says errno=2
# (status 1): only the password line is checked.
out=\$(quorvel -v 12345) || echo "quorvel -v 12345: status \$?"
printf '%s\n' "\$out"
printf '%s\n' "\$out" | grep -qxF '$expected'
dpkg-query -W quorvel libquorvel1 libquorvel-dev
EOF

# The environment a root login has, not this script's (no SOURCE_DATE_EPOCH, MAKEFLAGS...);
# the build runs its jobs in parallel to keep the time down.
in_chroot='chroot "$1" env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin'
in_chroot+=':/sbin:/bin DEBIAN_FRONTEND=noninteractive DEB_BUILD_OPTIONS=parallel=4'
start=$SECONDS
status=0
mmdebstrap --variant=apt --mode=unshare --skip=essential/unlink \
  --aptopt='APT::Get::Assume-Yes "true"' \
  --dpkgopt=force-unsafe-io \
  --customize-hook="mkdir -p \"\$1$repository\"" \
  --customize-hook="sync-in $work/quorvel.git $repository" \
  --customize-hook="copy-in $work/block.sh $work/check.sh /root" \
  --customize-hook="$in_chroot sh -exc 'cd /root && . ./block.sh'" \
  --customize-hook="$in_chroot sh -c 'cd /root && . ./check.sh'" \
  bookworm /dev/null >"$work/mmdebstrap.log" 2>&1 || status=$?
seconds=$((SECONDS - start))
grep -m 1 -o 'Clipboard servers: .*' "$work/mmdebstrap.log" || true
sed -n '/running --customize-hook.*check.sh/,/^I: /p' "$work/mmdebstrap.log"
if [ "$status" -ne 0 ]; then
  tail -n 80 "$work/mmdebstrap.log"
  mkdir -p build/bare-debian
  cp "$work/mmdebstrap.log" build/bare-debian/mmdebstrap.log
  echo "the whole log: build/bare-debian/mmdebstrap.log"
fi
check "bare Debian 12: the README's block builds, installs and runs the packages" \
  test "$status" -eq 0
echo "bare Debian 12: ${seconds} s, mmdebstrap and the README's block"
checks_done bare-debian
