#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the packages and checks what they hold: cmake --install of the release build, the .deb
# (cpack -G DEB from the deb build: the program linked dynamically, as Debian builds it) and,
# where the windows-zip preset exists, the Windows .zip (cpack -G ZIP from the windows-package
# build, which needs the MinGW compiler alone).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/checks.sh
require_tools check-packages.sh lintian dpkg-parsechangelog groff python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lists() { # lists FILE LINE: FILE has exactly this line
  grep -qxF -- "$2" "$1"
}
gzip_9n() { # compressed with gzip -9n: deflate, no flags (no name), no time, best compression
  [ "$(od -An -tx1 -N9 "$1" | tr -d ' \n')" = 1f8b08000000000002 ]
}
license_text_is() { # license_text_is COPYRIGHT LICENSE: the copyright file carries LICENSE's text
  python3 - "$1" "$2" <<'PY'
import sys
copyright, license = (open(p, encoding="utf-8").read() for p in sys.argv[1:])
paragraph = copyright.split("\nLicense: Expat\n")[-1]
text = "\n".join("" if l == " ." else l[1:] for l in paragraph.splitlines())
sys.exit(text.strip() != license[license.index("Permission"):].strip())
PY
}

# The release build and cmake --install of the program's component (what the packages hold).
cmake --workflow --preset release
cmake --install build/release --prefix "$work/prefix" --component program >/dev/null
(cd "$work/prefix" && find . -type f | sort) >"$work/installed.txt"
cat "$work/installed.txt"
check "install: bin/quorvel" lists "$work/installed.txt" ./bin/quorvel
check "install: share/man/man1/quorvel.1" lists "$work/installed.txt" ./share/man/man1/quorvel.1
check "install: nothing else" test "$(wc -l <"$work/installed.txt")" -eq 2

# The .deb: its files, its fields, that the program in it runs and that lintian finds nothing.
cmake --workflow --preset deb
deb=$(ls build/deb/quorvel_*_*.deb)
dpkg-deb --contents "$deb" | tee "$work/deb.txt"
awk '$1 !~ /^d/ { print $6 }' "$work/deb.txt" >"$work/deb-files.txt"
for file in ./usr/bin/quorvel ./usr/share/man/man1/quorvel.1.gz \
  ./usr/share/doc/quorvel/copyright ./usr/share/doc/quorvel/changelog.gz; do
  check "deb: $file" lists "$work/deb-files.txt" "$file"
done
check "deb: nothing else" test "$(wc -l <"$work/deb-files.txt")" -eq 4
check "deb: package name" test "$(dpkg-deb --field "$deb" Package)" = quorvel
version=$(sed -n 's/^project(QuorvelLandrix VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
check "deb: version is the project's ($version)" test "$(dpkg-deb --field "$deb" Version)" = "$version"
check "deb: the program alone, no development files" \
  bash -c '! grep -E "/include/|/lib/|\.pc$" "$1"' _ "$work/deb-files.txt"
check "deb: maintainer is an address" \
  bash -c '[[ $(dpkg-deb --field "$1" Maintainer) =~ \<[^@]+@[^@]+\>$ ]]' _ "$deb"
check "deb: depends on the C library (linked dynamically)" \
  bash -c 'dpkg-deb --field "$1" Depends | grep -q "^libc6 "' _ "$deb"
dpkg-deb -x "$deb" "$work/deb"
doc=$work/deb/usr/share/doc/quorvel
check "deb: the manual page is compressed with gzip -9n" \
  gzip_9n "$work/deb/usr/share/man/man1/quorvel.1.gz"
check "deb: the changelog is compressed with gzip -9n" gzip_9n "$doc/changelog.gz"
check "deb: the changelog is debian/changelog" \
  bash -c 'zcat "$1" | cmp -s - debian/changelog' _ "$doc/changelog.gz"
check "deb: the changelog's latest entry is this version" \
  test "$(dpkg-parsechangelog -l debian/changelog -S Version)" = "$version"
check "deb: the copyright file is machine-readable" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$doc/copyright"
check "deb: the copyright file has the text of LICENSE" license_text_is "$doc/copyright" LICENSE
check "deb: the manual page names the version" \
  bash -c 'zcat "$1" | grep -q "^\.TH QUORVEL 1 .*\"QuorvelLandrix $2\""' _ \
  "$work/deb/usr/share/man/man1/quorvel.1.gz" "$version"
touch "$work/deb/usr/bin/quorvel.ini"
check "deb: the program makes the known password" \
  bash -c '[ "$("$1" 12345 | tail -n 1)" = "$(printf "You Passwd\t1P14MzK%%")" ]' _ \
  "$work/deb/usr/bin/quorvel"
rm "$work/deb/usr/bin/quorvel.ini"
# Built with other flags than the release program (dpkg-buildflags' -O2): the same bytes.
check "deb: the program passes the end-to-end core and vector tables" \
  python3 tests/e2e/runner.py --program "$work/deb/usr/bin/quorvel" \
  tests/e2e/cases_core.py tests/e2e/cases_vectors.py
check "deb: the manual page renders" \
  bash -c 'zcat "$1" | groff -man -T ascii -ww -z 2>&1 | { ! grep -q .; }' _ \
  "$work/deb/usr/share/man/man1/quorvel.1.gz"
# No override is shipped, so every tag lintian knows counts.
check "deb: lintian --pedantic finds no error and no warning" \
  lintian --pedantic --display-info --fail-on error,warning "$deb"
check "deb: no lintian overrides" \
  bash -c '! grep -q lintian-overrides "$1"' _ "$work/deb-files.txt"

# The Windows .zip: the program and the manual as text.
if cmake --list-presets=package 2>/dev/null | grep -q '"windows-zip"'; then
  cmake --workflow --preset windows-zip
  zip=$(ls build/windows-package/quorvel-*-win64.zip)
  unzip -l "$zip" | tee "$work/zip.txt"
  awk 'NR > 3 && $4 != "" { print $4 }' "$work/zip.txt" | sed 's|^[^/]*/||' >"$work/zip-files.txt"
  check "zip: quorvel.exe" lists "$work/zip-files.txt" quorvel.exe
  check "zip: quorvel.txt" lists "$work/zip-files.txt" quorvel.txt
  check "zip: LICENSE.txt" lists "$work/zip-files.txt" LICENSE.txt
  check "zip: nothing else" test "$(wc -l <"$work/zip-files.txt")" -eq 3
  unzip -p "$zip" '*/quorvel.exe' >"$work/quorvel.exe"
  x86_64-w64-mingw32-objdump -p "$work/quorvel.exe" | sed -n 's/.*DLL Name: //p' >"$work/dlls.txt"
  echo "quorvel.exe imports: $(tr '\n' ' ' <"$work/dlls.txt")"
  check "zip: quorvel.exe needs no DLL of the compiler's (libstdc++, libgcc, winpthread)" \
    bash -c '! grep -qiE "libstdc|libgcc|winpthread" "$1"' _ "$work/dlls.txt"
  # docs/building.md names these three: Windows' own, found on every Windows machine.
  check "zip: quorvel.exe imports KERNEL32.dll, msvcrt.dll and USER32.dll alone" \
    bash -c '[ "$(sort "$1" | tr "\n" " ")" = "KERNEL32.dll USER32.dll msvcrt.dll " ]' _ \
    "$work/dlls.txt"
  unzip -p "$zip" '*/quorvel.txt' >"$work/quorvel.txt"
  check "zip: the manual text is plain text with its sections" \
    bash -c 'grep -q "^SETTINGS FILE" "$1" && ! grep -q $'"'"'\b'"'"' "$1"' _ "$work/quorvel.txt"
  check "zip: the manual text has Windows line ends" \
    bash -c '[ "$(grep -c $'"'"'\r$'"'"' "$1")" -eq "$(wc -l <"$1")" ]' _ "$work/quorvel.txt"
  unzip -p "$zip" '*/LICENSE.txt' | tr -d '\r' >"$work/LICENSE.txt"
  check "zip: LICENSE.txt is LICENSE" cmp -s "$work/LICENSE.txt" LICENSE

  # Without groff (or col) no .zip is made, rather than one without its manual. The tools are
  # taken away by a PATH of links to everything else.
  mkdir "$work/bin"
  for tool in /usr/local/bin/* /usr/bin/* /bin/*; do
    case ${tool##*/} in groff | col) ;; *) ln -sf "$tool" "$work/bin/" ;; esac
  done
  nogroff=$work/no-groff
  if PATH=$work/bin cmake --preset windows-package -B "$nogroff" >"$work/no-groff.log" 2>&1 &&
    PATH=$work/bin cmake --build "$nogroff" -j 4 >>"$work/no-groff.log" 2>&1; then
    check "zip: without groff the package fails" \
      bash -c '! (cd "$1" && PATH=$2 cpack -G ZIP) >>"$1.log" 2>&1' _ "$nogroff" "$work/bin"
    check "zip: without groff no .zip is left" \
      bash -c '! ls "$1"/quorvel-*.zip >/dev/null 2>&1' _ "$nogroff"
    check "zip: without groff the failure names the tools" grep -q "groff and col are needed" \
      "$nogroff.log"
  else
    cat "$work/no-groff.log"
    check "zip: without groff the program still builds" false
  fi
else
  echo "no windows-zip package preset: the Windows .zip is not built here"
fi

checks_done packages
