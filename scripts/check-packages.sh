#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the packages and checks what they hold: cmake --install of the release build; the
# Debian packages (scripts/build-debian.sh: dpkg-buildpackage -us -uc in a clean clone, into
# build/debian), with lintian --pedantic on the .changes and the autopkgtest run on this machine
# (autopkgtest ./ DEBS -- null), after which the packages it installed are removed again; and,
# where the windows-zip preset exists, the 64-bit and 32-bit Windows .zip (cpack -G ZIP from the
# windows-package and win32-package builds, which need the MinGW compilers alone). Prints how
# long the Debian build, lintian and autopkgtest took.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/checks.sh
require_tools check-packages.sh lintian dpkg-buildpackage dpkg-parsechangelog autopkgtest groff \
  python3
work=$(mktemp -d)
installed_before=$work/installed-before.txt
# Whatever autopkgtest installed goes again, even when a check fails on the way.
remove_tested_packages() {
  [ -f "$installed_before" ] || return 0
  dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' |
    sort >"$work/installed-after.txt"
  local added
  added=$(comm -13 "$installed_before" "$work/installed-after.txt" | tr '\n' ' ')
  if [ -n "$added" ]; then
    echo "removing what autopkgtest installed: $added"
    # shellcheck disable=SC2086 # one word per package
    apt-get -o DPkg::Lock::Timeout=900 purge -y -q $added >"$work/purge.log" 2>&1 ||
      cat "$work/purge.log"
  fi
}
trap 'remove_tested_packages; rm -rf "$work"' EXIT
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
files_of() { # files_of DEB OUT: the paths of the files and links a package holds, sorted
  dpkg-deb --contents "$1" | awk '$1 !~ /^d/ { print $6 }' | sort >"$2"
}
holds_exactly() { # holds_exactly LIST PATH...: the list is these paths and no others
  local list=$1
  shift
  printf '%s\n' "$@" | sort | diff -u - "$list"
}
crlf_text() { # every line ends in CR LF, and no LF stands alone
  [ "$(grep -c $'\r$' "$1")" -eq "$(wc -l <"$1")" ] && [ "$(wc -l <"$1")" -gt 0 ]
}
version=$(sed -n 's/^#define QUORVEL_VERSION_STRING "\(.*\)"$/\1/p' include/quorvel/quorvel.h)
major=${version%%.*}
minor=$((10#${version#*.}))

# The release build and cmake --install of the program's component.
cmake --workflow --preset release
cmake --install build/release --prefix "$work/prefix" --component program >/dev/null
(cd "$work/prefix" && find . -type f | sort) >"$work/installed.txt"
cat "$work/installed.txt"
check "install: the program, its manual and the completions, nothing else" \
  holds_exactly "$work/installed.txt" ./bin/quorvel ./share/man/man1/quorvel.1 \
  ./share/bash-completion/completions/quorvel ./share/zsh/site-functions/_quorvel \
  ./share/fish/vendor_completions.d/quorvel.fish

# The Debian packages, from a clean clone.
start=$SECONDS
bash scripts/build-debian.sh build/debian
debian_seconds=$((SECONDS - start))
out=build/debian
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
multiarch=$(dpkg-architecture -q DEB_HOST_MULTIARCH)
program_deb=$out/quorvel_${version}_$arch.deb
library_deb=$out/libquorvel1_${version}_$arch.deb
dev_deb=$out/libquorvel-dev_${version}_$arch.deb
changes=$out/quorvel_${version}_$arch.changes
for file in "$out/quorvel_$version.dsc" "$out/quorvel_$version.tar.xz" "$changes" \
  "$program_deb" "$library_deb" "$dev_deb" "$out/quorvel-dbgsym_${version}_$arch.deb" \
  "$out/libquorvel1-dbgsym_${version}_$arch.deb"; do
  check "debian: built $file" test -f "$file"
done
check "debian: the changelog's latest entry is this version" \
  test "$(dpkg-parsechangelog -l debian/changelog -S Version)" = "$version"
check "debian: the source package holds no build output" \
  bash -c '! tar -tJf "$1" | grep -E "^[^/]+/(build|obj-[^/]*)/"' _ "$out/quorvel_$version.tar.xz"

files_of "$program_deb" "$work/deb-quorvel.txt"
cat "$work/deb-quorvel.txt"
check "quorvel: the program, its manual, the completions and the documents" \
  holds_exactly "$work/deb-quorvel.txt" ./usr/bin/quorvel ./usr/share/man/man1/quorvel.1.gz \
  ./usr/share/bash-completion/completions/quorvel ./usr/share/zsh/vendor-completions/_quorvel \
  ./usr/share/fish/vendor_completions.d/quorvel.fish ./usr/share/doc/quorvel/copyright \
  ./usr/share/doc/quorvel/changelog.gz
check "quorvel: version is the project's ($version)" \
  test "$(dpkg-deb --field "$program_deb" Version)" = "$version"
check "quorvel: maintainer is an address" \
  bash -c '[[ $(dpkg-deb --field "$1" Maintainer) =~ \<[^@]+@[^@]+\>$ ]]' _ "$program_deb"
check "quorvel: depends on the C library (linked dynamically)" \
  bash -c 'dpkg-deb --field "$1" Depends | grep -qE "(^|, )libc6 "' _ "$program_deb"
# Whatever shared libraries it needs come from Debian, the C++ runtime too: nothing is linked in.
link=$(find "$out"/quorvel/obj-* -path '*/quorvel.dir/link.txt' | head -n 1)
check "debian: the program's link ($link) takes no library in statically" \
  bash -c '[ -n "$1" ] && ! grep -qE -- "-static" "$1"' _ "$link"
check "quorvel: suggests the clipboard tools" \
  test "$(dpkg-deb --field "$program_deb" Suggests)" = "wl-clipboard | xclip | xsel"
files_of "$library_deb" "$work/deb-library.txt"
check "libquorvel1: the shared library and the documents" \
  holds_exactly "$work/deb-library.txt" "./usr/lib/$multiarch/libquorvel.so.1" \
  "./usr/lib/$multiarch/libquorvel.so.1.$major.$minor" ./usr/share/doc/libquorvel1/copyright \
  ./usr/share/doc/libquorvel1/changelog.gz
check "libquorvel1: a symbols file with the symbol version QUORVEL_1" \
  bash -c 'dpkg-deb --info "$1" symbols | grep -q "^ quorvel_password@QUORVEL_1 "' _ "$library_deb"
files_of "$dev_deb" "$work/deb-dev.txt"
check "libquorvel-dev: the header, the static library, the link name, CMake and pkg-config" \
  holds_exactly "$work/deb-dev.txt" ./usr/include/quorvel/quorvel.h \
  "./usr/lib/$multiarch/libquorvel.a" "./usr/lib/$multiarch/libquorvel.so" \
  "./usr/lib/$multiarch/cmake/Quorvel/QuorvelConfig.cmake" \
  "./usr/lib/$multiarch/cmake/Quorvel/QuorvelConfigVersion.cmake" \
  "./usr/lib/$multiarch/cmake/Quorvel/QuorvelTargets.cmake" \
  "./usr/lib/$multiarch/cmake/Quorvel/QuorvelTargets-none.cmake" \
  "./usr/lib/$multiarch/pkgconfig/quorvel.pc" ./usr/share/doc/libquorvel-dev/copyright \
  ./usr/share/doc/libquorvel-dev/changelog.gz
check "libquorvel-dev: depends on this very libquorvel1" \
  bash -c 'dpkg-deb --field "$1" Depends | grep -qF "libquorvel1 (= $2)"' _ "$dev_deb" "$version"

dpkg-deb -x "$program_deb" "$work/deb"
# The program opens the desktop libraries only to copy, which dpkg-shlibdeps cannot see: each
# is recommended, unless the program links it, when Depends names it (from the link alone) and
# dpkg-gencontrol drops it from Recommends.
desktop_libraries_are() { # desktop_libraries_are DEB PROGRAM: in Depends if linked, else Recommends
  local library package field
  for library in libxcb1:libxcb.so.1 libwayland-client0:libwayland-client.so.0; do
    package=${library%%:*}
    field=Recommends
    readelf -d "$2" | grep -qF "[${library#*:}]" && field=Depends
    dpkg-deb --field "$1" "$field" | grep -qE "(^|, )$package( |,|$)" ||
      { echo "$package is not in $field"; return 1; }
    [ "$field" = Recommends ] || ! dpkg-deb --field "$1" Recommends | grep -qw "$package" ||
      { echo "$package is in Recommends and Depends"; return 1; }
  done
}
check "quorvel: recommends the desktop libraries it opens, depends on those it links" \
  desktop_libraries_are "$program_deb" "$work/deb/usr/bin/quorvel"
doc=$work/deb/usr/share/doc/quorvel
check "quorvel: the manual page is compressed with gzip -9n" \
  gzip_9n "$work/deb/usr/share/man/man1/quorvel.1.gz"
check "quorvel: the changelog is debian/changelog" \
  bash -c 'zcat "$1" | cmp -s - debian/changelog' _ "$doc/changelog.gz"
check "quorvel: the copyright file is machine-readable" \
  grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$doc/copyright"
check "quorvel: the copyright file has the text of LICENSE" license_text_is "$doc/copyright" LICENSE
check "quorvel: the manual page names the version" \
  bash -c 'zcat "$1" | grep -q "^\.TH QUORVEL 1 .*\"QuorvelLandrix $2\""' _ \
  "$work/deb/usr/share/man/man1/quorvel.1.gz" "$version"
check "quorvel: the manual page renders" \
  bash -c 'zcat "$1" | groff -man -T ascii -ww -z 2>&1 | { ! grep -q .; }' _ \
  "$work/deb/usr/share/man/man1/quorvel.1.gz"
touch "$work/deb/usr/bin/quorvel.ini"
check "quorvel: the program makes the known password" \
  bash -c '[ "$("$1" 12345 | tail -n 1)" = "$(printf "You Passwd\t1P14MzK%%")" ]' _ \
  "$work/deb/usr/bin/quorvel"
rm "$work/deb/usr/bin/quorvel.ini"

# lintian on everything the build made; no override is shipped, so every tag it knows counts,
# the pedantic and informational ones too.
start=$SECONDS
# (Its temporary files go to the work folder: lintian leaves some of them behind.)
TMPDIR="$work" lintian --pedantic --display-info --display-experimental \
  --fail-on error,warning,info,pedantic \
  "$changes" 2>&1 | grep -v '^running with root privileges' | tee "$work/lintian.txt" || true
lintian_seconds=$((SECONDS - start))
check "debian: lintian --pedantic reports nothing" test ! -s "$work/lintian.txt"
check "debian: no lintian overrides" \
  bash -c '! grep -q lintian-overrides "$@"' _ "$work/deb-quorvel.txt" "$work/deb-library.txt" \
  "$work/deb-dev.txt"

# autopkgtest on this machine (null: no virtual machine), on the built tree's debian/tests
# with these packages; it installs them and what the tests depend on, removed again on exit.
dpkg-query -W -f '${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" { print $2 }' |
  sort >"$installed_before"
start=$SECONDS
autopkgtest_status=0
(cd "$out/quorvel" && autopkgtest ./ "../quorvel_${version}_$arch.deb" \
  "../libquorvel1_${version}_$arch.deb" "../libquorvel-dev_${version}_$arch.deb" -- null) \
  >"$work/autopkgtest.log" 2>&1 || autopkgtest_status=$?
autopkgtest_seconds=$((SECONDS - start))
[ "$autopkgtest_status" -eq 0 ] || tail -n 80 "$work/autopkgtest.log"
sed -n '/@@@@ summary/,$p' "$work/autopkgtest.log" | grep -E '^[a-z-]+ +(PASS|FAIL|SKIP)' || true
check "debian: autopkgtest passes" test "$autopkgtest_status" -eq 0
remove_tested_packages
rm -f "$installed_before"
echo "debian: dpkg-buildpackage ${debian_seconds} s (with cloning), lintian ${lintian_seconds} s," \
  "autopkgtest ${autopkgtest_seconds} s"

# The Windows .zip (64-bit and 32-bit): the program, the manual as text, a README for Windows
# users and the licence, the three texts with Windows line ends, compared byte for byte.
if cmake --list-presets=package 2>/dev/null | grep -q '"windows-zip"'; then
  # Both Windows .zip a release publishes, each from its own preset.
  for zip_preset in windows-zip:windows-package:win64:x86_64 win32-zip:win32-package:win32:i686; do
    IFS=: read -r preset build system cpu <<<"$zip_preset"
    cmake --workflow --preset "$preset"
    zip=$(ls "build/$build/quorvel-$version-$system.zip")
    unzip -l "$zip" | tee "$work/$system-zip.txt"
    awk 'NR > 3 && $4 != "" { print $4 }' "$work/$system-zip.txt" | sed 's|^[^/]*/||' | sort \
      >"$work/$system-zip-files.txt"
    check "$system zip: quorvel.exe, quorvel.txt, README.txt and LICENSE.txt, nothing else" \
      holds_exactly "$work/$system-zip-files.txt" quorvel.exe quorvel.txt README.txt LICENSE.txt
    unzip -p "$zip" '*/quorvel.exe' >"$work/$system-quorvel.exe"
    "$cpu-w64-mingw32-objdump" -p "$work/$system-quorvel.exe" | sed -n 's/.*DLL Name: //p' \
      >"$work/$system-dlls.txt"
    echo "quorvel.exe imports: $(tr '\n' ' ' <"$work/$system-dlls.txt")"
    check "$system zip: quorvel.exe needs no DLL of the compiler's (libstdc++, libgcc, pthread)" \
      bash -c '! grep -qiE "libstdc|libgcc|winpthread" "$1"' _ "$work/$system-dlls.txt"
    # docs/building.md names these three: Windows' own, found on every Windows machine.
    check "$system zip: quorvel.exe imports KERNEL32.dll, msvcrt.dll and USER32.dll alone" \
      bash -c '[ "$(sort "$1" | tr "\n" " ")" = "KERNEL32.dll USER32.dll msvcrt.dll " ]' _ \
      "$work/$system-dlls.txt"
    for text in quorvel.txt README.txt LICENSE.txt; do
      unzip -p "$zip" "*/$text" >"$work/$system-zip-$text"
      check "$system zip: $text has Windows line ends (CR LF, no LF alone)" \
        crlf_text "$work/$system-zip-$text"
    done
    # LICENSE with CR LF in place of each LF, and no other byte changed.
    sed 's/$/\r/' LICENSE >"$work/LICENSE.crlf"
    check "$system zip: LICENSE.txt is LICENSE with CR LF, byte for byte" \
      cmp "$work/LICENSE.crlf" "$work/$system-zip-LICENSE.txt"
    manual=$work/$system-zip-quorvel.txt
    check "$system zip: the manual text is plain text with its sections" \
      bash -c 'grep -q "^FILES" "$1" && ! grep -q $'"'"'\b'"'"' "$1"' _ "$manual"
    check "$system zip: the manual text has no page title or foot line" \
      bash -c '! grep -qE "QUORVEL\(1\)|QuorvelLandrix [0-9.]+ +December" "$1"' _ "$manual"
    check "$system zip: the manual text hyphenates no word across lines" \
      bash -c '! grep -nE "[[:alpha:]]-"$'"'"'\r$'"'"' "$1"' _ "$manual"
    readme=$work/$system-zip-README.txt
    for phrase in "C:\\Tools\\quorvel" PATH quorvel.ini "current directory" \
      "set QUORVEL_CLIP_TIME=30" '$env:QUORVEL_CLIP_TIME=30' "In cmd:" "In PowerShell:" \
      "QuorvelLandrix $version"; do
      check "$system zip: README.txt tells of $phrase" grep -qF -- "$phrase" "$readme"
    done
  done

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
