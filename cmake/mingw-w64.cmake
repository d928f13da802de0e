# SPDX-License-Identifier: MIT
# Cross build for Windows with Debian's MinGW-w64 compilers (g++-mingw-w64-x86-64-posix for
# 64-bit Windows, g++-mingw-w64-i686-posix for 32-bit), tested under wine. The triple chooses;
# the presets windows and win32 give it:
#   cmake -S . -B build/windows --toolchain cmake/mingw-w64.cmake \
#         -DQUORVEL_MINGW_TRIPLE=x86_64-w64-mingw32
# or simply: cmake --workflow --preset windows (or win32)
#
# Every program is linked static (cmake/Hardening.cmake): the C++ runtime, libgcc and
# winpthread linked in, so an .exe runs with no DLL beside it.
set(QUORVEL_MINGW_TRIPLE x86_64-w64-mingw32 CACHE STRING
    "MinGW-w64 triple: x86_64-w64-mingw32 (64-bit) or i686-w64-mingw32 (32-bit)")
# The checks CMake compiles while configuring read this file again, in a project of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVEL_MINGW_TRIPLE)

string(REGEX REPLACE "-.*" "" processor "${QUORVEL_MINGW_TRIPLE}")
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${QUORVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORVEL_MINGW_TRIPLE}-windres)

# Headers and libraries come from the MinGW tree only; programs (python3, wine) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
