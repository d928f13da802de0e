# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu, run under qemu-user.
#   cmake -S . -B build/aarch64 --toolchain cmake/aarch64-linux-gnu.cmake
# or simply: cmake --workflow --preset aarch64
# Plain char is unsigned on ARM and signed on x86-64, so this build catches a char used where a
# signed char is meant.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(QUORVEL_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${QUORVEL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QUORVEL_CROSS_TRIPLE}-g++)

# Headers and libraries come from the cross tree only; programs (python3, qemu) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program linked static (the unit tests too), so qemu needs no ARM dynamic loader or
# library path. Not through the linker flags of every program: quorvel itself is linked
# static-pie, and -static beside -static-pie gives a program that crashes before main (see
# cmake/Hardening.cmake, which applies this).
set(QUORVEL_LINK_PROGRAMS_STATIC ON)

# The unit tests run through the emulator; the end-to-end runner gets it as its prefix, with
# the option that sets argv[0] (qemu otherwise passes the program's full path).
find_program(QUORVEL_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_QEMU_AARCH64})
set(QUORVEL_EMULATOR_ARGV0_OPTION -0)
