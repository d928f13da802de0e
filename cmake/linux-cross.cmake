# SPDX-License-Identifier: MIT
# Cross build for another Linux architecture with Debian's cross compiler, run under qemu-user.
# The architecture is chosen by its GNU triple; the presets aarch64, armhf, i686, s390x,
# ppc64el and riscv64 give it:
#   cmake -S . -B build/armhf --toolchain cmake/linux-cross.cmake \
#         -DQUORVEL_CROSS_TRIPLE=arm-linux-gnueabihf
# or simply: cmake --workflow --preset armhf
# Each catches what x86-64 cannot show: plain char is unsigned on ARM, PowerPC, s390x and
# RISC-V; armhf and i686 have 32-bit pointers and long; s390x is big-endian.
#
# Every program is linked static (cmake/Hardening.cmake decides how), so qemu needs no dynamic
# loader or library of the other architecture.
set(QUORVEL_CROSS_TRIPLE "" CACHE STRING "GNU triple of the Linux cross build (aarch64-linux-gnu...)")
if(NOT QUORVEL_CROSS_TRIPLE)
  message(FATAL_ERROR "Set QUORVEL_CROSS_TRIPLE, for example -DQUORVEL_CROSS_TRIPLE=aarch64-linux-gnu")
endif()
# The checks CMake compiles while configuring read this file again, in a project of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVEL_CROSS_TRIPLE)

# The processor as CMake and qemu name it, from the triple's first part.
string(REGEX REPLACE "-.*" "" processor "${QUORVEL_CROSS_TRIPLE}")
set(qemu_names arm i386 ppc64le)
set(processors arm i686 powerpc64le)
list(FIND processors ${processor} known)
if(known EQUAL -1)
  set(qemu ${processor})
else()
  list(GET qemu_names ${known} qemu)
endif()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${processor})
set(CMAKE_C_COMPILER ${QUORVEL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QUORVEL_CROSS_TRIPLE}-g++)

# Headers and libraries come from the cross tree only; programs (python3, qemu) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORVEL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The unit tests run through the emulator; the end-to-end runner gets it as its prefix, with
# the option that sets argv[0] (qemu otherwise passes the program's full path).
find_program(QUORVEL_QEMU qemu-${qemu} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORVEL_QEMU})
set(QUORVEL_EMULATOR_ARGV0_OPTION -0)
