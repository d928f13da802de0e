#!/usr/bin/env bash
# Builds the packages and checks what they hold: cmake --install of the release build, the .deb
# (cpack -G DEB from the release build) and, where the windows preset exists, the Windows .zip
# (cpack -G ZIP from the windows build).
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
check() { # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    echo "FAIL $what"
    failed=$((failed + 1))
  fi
}
lists() { # lists FILE LINE: FILE has exactly this line
  grep -qxF -- "$2" "$1"
}

# The version as project() writes it, the one place it is written.
version=$(sed -n 's/^project(QuorvelLandrix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

# The release build and cmake --install of the program's component (what the packages hold).
cmake --workflow --preset deb
cmake --install build/release --prefix "$work/prefix" --component program >/dev/null
(cd "$work/prefix" && find . -type f | sort) >"$work/installed.txt"
cat "$work/installed.txt"
check "install: bin/quorvel" lists "$work/installed.txt" ./bin/quorvel
check "install: share/man/man1/quorvel.1" lists "$work/installed.txt" ./share/man/man1/quorvel.1
check "install: nothing else" test "$(wc -l <"$work/installed.txt")" -eq 2

# The .deb: its files, its fields, and that the program in it runs.
deb=$(ls build/release/quorvel_*_*.deb)
dpkg-deb --contents "$deb" | tee "$work/deb.txt"
awk '{ print $6 }' "$work/deb.txt" >"$work/deb-files.txt"
check "deb: /usr/bin/quorvel" lists "$work/deb-files.txt" ./usr/bin/quorvel
check "deb: /usr/share/man/man1/quorvel.1" lists "$work/deb-files.txt" ./usr/share/man/man1/quorvel.1
check "deb: the program alone, no development files" \
  bash -c '! grep -E "/include/|/lib/|\.pc$" "$1"' _ "$work/deb-files.txt"
check "deb: package name" test "$(dpkg-deb --field "$deb" Package)" = quorvel
check "deb: version" test "$(dpkg-deb --field "$deb" Version)" = "$version"
check "deb: maintainer is an address" \
  bash -c '[[ $(dpkg-deb --field "$1" Maintainer) =~ \<[^@]+@[^@]+\>$ ]]' _ "$deb"
dpkg-deb -x "$deb" "$work/deb"
check "deb: the manual page names the version" \
  bash -c 'zcat -f "$1" | grep -q "^\.TH QUORVEL 1 .*\"QuorvelLandrix $2\""' _ \
  "$work/deb/usr/share/man/man1/quorvel.1" "$version"
touch "$work/deb/usr/bin/quorvel.ini"
check "deb: the program makes the known password" \
  bash -c '[ "$("$1" 12345 | tail -n 1)" = "$(printf "You Passwd\t1P14MzK%%")" ]' _ \
  "$work/deb/usr/bin/quorvel"
check "deb: the manual page renders" \
  bash -c 'groff -man -T ascii -ww -z "$1" 2>&1 | { ! grep -q .; }' _ \
  "$work/deb/usr/share/man/man1/quorvel.1"

# The Windows .zip: the program and the manual as text.
if cmake --list-presets=package 2>/dev/null | grep -q '"windows-zip"'; then
  cmake --workflow --preset windows-zip
  zip=$(ls build/windows/quorvel-*-win64.zip)
  unzip -l "$zip" | tee "$work/zip.txt"
  awk 'NR > 3 && $4 != "" { print $4 }' "$work/zip.txt" | sed 's|^[^/]*/||' >"$work/zip-files.txt"
  check "zip: quorvel.exe" lists "$work/zip-files.txt" quorvel.exe
  check "zip: quorvel.txt" lists "$work/zip-files.txt" quorvel.txt
  unzip -p "$zip" '*/quorvel.exe' >"$work/quorvel.exe"
  x86_64-w64-mingw32-objdump -p "$work/quorvel.exe" | sed -n 's/.*DLL Name: //p' >"$work/dlls.txt"
  echo "quorvel.exe imports: $(tr '\n' ' ' <"$work/dlls.txt")"
  check "zip: quorvel.exe needs no DLL of the compiler's (libstdc++, libgcc, winpthread)" \
    bash -c '! grep -qiE "libstdc|libgcc|winpthread" "$1"' _ "$work/dlls.txt"
  unzip -p "$zip" '*/quorvel.txt' >"$work/quorvel.txt"
  check "zip: the manual text is plain text with its sections" \
    bash -c 'grep -q "^SETTINGS FILE" "$1" && ! grep -q $'"'"'\b'"'"' "$1"' _ "$work/quorvel.txt"
  check "zip: the manual text has Windows line ends" \
    bash -c '[ "$(grep -c $'"'"'\r$'"'"' "$1")" -eq "$(wc -l <"$1")" ]' _ "$work/quorvel.txt"
else
  echo "no windows-zip package preset: the Windows .zip is not built here"
fi

echo "packages: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
