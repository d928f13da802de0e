#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs, from Debian's packages, what building and testing QuorvelLandrix needs beyond a
# stock machine. Run as root (or with sudo).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  cmake g++ make libgtest-dev python3 # the build and the native suites
  clang-format                          # the sources' layout (scripts/check-format.sh)
  g++-mingw-w64-x86-64-posix googletest # the Windows build and its unit tests (from source)
  g++-mingw-w64-i686-posix              # the 32-bit Windows build
  wine wine64 wine32:i386               # running the Windows builds' suites
  qemu-user                             # running the Linux cross builds' suites
  g++-aarch64-linux-gnu g++-arm-linux-gnueabihf g++-i686-linux-gnu # the Linux cross builds
  g++-s390x-linux-gnu g++-powerpc64le-linux-gnu g++-riscv64-linux-gnu
  xvfb xclip xsel                       # clipboard mode against a real X server
  weston wl-clipboard                   # clipboard mode against a real Wayland compositor
  libxcb1-dev                           # our own X11 clipboard server (its headers)
  libwayland-dev libwayland-bin         # our own Wayland server (its protocol is in the sources)
  sway                                  # clipboard mode against wlroots' data-control
  mutter xwayland dbus                  # clipboard mode under GNOME's compositor (headless)
  python3-gi gir1.2-glib-2.0            # a keyboard for it, through mutter's D-Bus (Gio)
  libbenchmark-dev hyperfine pwgen valgrind # the bench preset and bench/*.sh
  groff-base bsdextrautils unzip            # the manual as text; the package checks
  dpkg-dev debhelper lintian devscripts git # the Debian packages, their checks, hardening-check
  autopkgtest pkgconf                       # the packages' tests; pkg-config for the library's
  mmdebstrap                                # the README's Debian lines on a bare Debian 12
  reprotest diffoscope-minimal faketime disorderfs sudo # reproducibility: variations, reports
  bash-completion zsh fish                  # the shell completions, tried in each shell
  clang libclang-rt-14-dev            # the fuzz build: libFuzzer and the sanitizer runtimes
  gcovr                               # the coverage report
  emscripten node-acorn chromium      # the wasm preset: npm package, page in headless Chromium
  nodejs                              # the package loaded on the lowest Node it names (Debian 12: 18)
)
# npm packs and installs the npm package. Debian's nodejs needs Debian's npm beside it; a node
# from elsewhere (NodeSource, for example) brings its own, and Debian's would conflict with it.
command -v npm >/dev/null || packages+=(npm)
# wine32 is an i386 package: the architecture must be known to dpkg before the update.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
    missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi
# The page's accessibility check: axe-core from npm, one pinned version kept outside the clone
# so that later runs need no network. npm checks the tarball against the registry's integrity.
axe_version=4.14.1
axe_dir=/usr/local/lib/quorvel-tests
axe_installed=$(node -p "require('$axe_dir/node_modules/axe-core/package.json').version" \
  2>/dev/null || true)
if [ "$axe_installed" != "$axe_version" ]; then
  npm install --prefix "$axe_dir" --no-save --no-audit --no-fund --ignore-scripts \
    "axe-core@$axe_version"
fi
