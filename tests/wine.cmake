# SPDX-License-Identifier: MIT
# Running the Windows build's tests on Linux under wine.
#
# Every wine start goes through build/<preset>/wine-env, which points wine at a private prefix
# in the build folder and silences its debug channels, so nothing depends on the home directory
# or on an earlier wine setup. The prefix is made once at build time (the first wine start in a
# fresh prefix takes seconds); during the tests one wineserver stays up, and the last test
# stops it so nothing is left running (by hand: build/windows/wine-stop).
#
# The wine loader is chosen by the build's width. Debian's /usr/bin/wine starts the 32-bit
# loader whenever wine32 is installed, and a 64-bit prefix made by the 64-bit loader does not
# start under it ("could not load kernel32.dll"), so each build names its own loader, for the
# tests and for making the prefix alike; a 32-bit build gets a 32-bit prefix of its own.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(loader wine64)
  set(QUORVEL_WINEARCH win64)
else()
  set(loader wine)
  set(QUORVEL_WINEARCH win32)
endif()
find_program(QUORVEL_WINE_LOADER NAMES ${loader} PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(QUORVEL_WINE_LOADER NAMES ${loader} wine REQUIRED)
find_program(QUORVEL_WINESERVER wineserver REQUIRED)

# quorvel_write_script(PATH CONTENT): an executable script of this build, its @VARIABLES@ filled
# in.
function(quorvel_write_script path content)
  file(CONFIGURE OUTPUT ${path} @ONLY CONTENT "${content}")
  file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
endfunction()

# Debian's wine starts without a preloader, so nothing keeps free the addresses a Windows
# program needs: with the address space randomized, the heap now and then begins on one of them
# and that start fails at once, printing nothing (wine: "failed to map the shared user data"),
# about one start in some thousands and so one suite run in a few. Every wine start therefore
# goes through wine-run, which turns randomization off for wine alone.
set(QUORVEL_WINE ${CMAKE_BINARY_DIR}/wine-run)
quorvel_write_script(${QUORVEL_WINE} [[#!/bin/sh
# Starts wine with the address space laid out the same every time: wine-run program.exe ...
exec setarch "$(uname -m)" --addr-no-randomize '@QUORVEL_WINE_LOADER@' "$@"
]])
set(QUORVEL_WINEBOOT ${QUORVEL_WINE} wineboot)

set(QUORVEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(QUORVEL_WINE_ENV ${CMAKE_BINARY_DIR}/wine-env)
# mscoree and mshtml are switched off so that making the prefix never asks for Mono or Gecko,
# and winemenubuilder so that it writes no menu entries into the home directory.
quorvel_write_script(${QUORVEL_WINE_ENV} [[#!/bin/sh
# Runs a command with this build's own wine prefix: wine-env wine program.exe ...
WINEPREFIX='@QUORVEL_WINEPREFIX@'
WINEARCH=@QUORVEL_WINEARCH@
WINEDEBUG=-all
WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES
exec "$@"
]])

# Stops this build's wineserver and wine's system processes, and removes the folder the server
# made for its socket (under TMPDIR or /tmp, named after the prefix's device and inode), so that
# nothing of the tests is left there.
set(QUORVEL_WINE_STOP ${CMAKE_BINARY_DIR}/wine-stop)
quorvel_write_script(${QUORVEL_WINE_STOP} [[#!/bin/sh
# Stops this build's wine and removes its server's folder: wine-stop
'@QUORVEL_WINE_ENV@' '@QUORVEL_WINESERVER@' -k 2>/dev/null
'@QUORVEL_WINE_ENV@' '@QUORVEL_WINESERVER@' -w 2>/dev/null
prefix='@QUORVEL_WINEPREFIX@'
[ -d "$prefix" ] || exit 0
server=server-$(printf '%x-%x' "0x$(stat -c %D "$prefix")" "$(stat -c %i "$prefix")")
for folder in "${TMPDIR:-/tmp}"/wine-*/"$server"; do
  [ -d "$folder" ] || continue
  rm -rf "$folder"
  rmdir "$(dirname "$folder")" 2>/dev/null
done
exit 0
]])

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_WINE_ENV} ${QUORVEL_WINE})
endif()

add_custom_command(OUTPUT ${QUORVEL_WINEPREFIX}/system.reg
                   COMMAND ${QUORVEL_WINE_ENV} ${QUORVEL_WINEBOOT} -i
                   COMMAND ${QUORVEL_WINE_ENV} ${QUORVEL_WINESERVER} -w
                   COMMENT "Making the wine prefix for the tests")
add_custom_target(wine_prefix ALL DEPENDS ${QUORVEL_WINEPREFIX}/system.reg)

# A wine start costs half a second while wine brings up its own system processes (services.exe
# and friends), and they would hold on to the standard error of whichever test started them, so
# that CTest or the runner waits for them to end. wine_start therefore runs one persistent
# wineserver and the system processes for all the tests, detached from every pipe (their output
# goes to wine-start.log); each test's wine start then takes some 50 ms. wine_stop ends them
# all, and scripts/test-all.sh does the same on its way out. Any server left from listing the
# tests is stopped first.
set(start_wine "exec </dev/null >'${CMAKE_BINARY_DIR}/wine-start.log' 2>&1 3>&-"
               "'${QUORVEL_WINESERVER}' -k"
               "'${QUORVEL_WINESERVER}' -p && '${QUORVEL_WINE}' wineboot -i")
list(JOIN start_wine "; " start_wine)
add_test(NAME wine_start COMMAND ${QUORVEL_WINE_ENV} sh -c "${start_wine}")
add_test(NAME wine_stop COMMAND ${QUORVEL_WINE_STOP})
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)
set(QUORVEL_TEST_FIXTURE wine)
