# SPDX-License-Identifier: MIT
# How the programs are linked and hardened, decided here and nowhere else. Included from the
# top-level CMakeLists.txt before any target, so that every C and C++ object of the project
# gets the same flags.
#
# Hardening of the Linux program, as every Debian binary has it: position-independent code (so
# the program is loaded at a random address), the stack protector, FORTIFY, stack clash
# protection, control-flow protection where the processor has it, and a link with full RELRO,
# immediate binding and a non-executable stack. C compiles and links get the same flags: the
# start-up benchmark's floor (bench/floor.c) stands for a C program hardened as Debian builds it.
#
# A Debian package build (debian/rules) gives dpkg-buildflags' flags, with hardening=+all, in
# CXXFLAGS and LDFLAGS; the flags here are added on top where those do not give them.
#
# Linking. On Linux the program is linked dynamically against the C library alone: the C
# library's fixes reach it, and it starts about as fast as a C program does (bench/README.md:
# the loader's work for the C library is most of the difference to a static one). It needs nothing
# of the C++ runtime, so it is linked --as-needed and the loader never loads libstdc++ or
# libgcc_s (bench/check-link.sh fails the day it would). The desktop libraries of the clipboard
# are not linked either: src/clipboard opens them with dlopen in clipboard mode only.
#
# Static linking only where a program must run without the target's loader and libraries: a
# cross build links every program static, the tests too, so that qemu-user needs no loader or
# libraries of the other architecture, and Windows (MinGW-w64) so that the .exe needs no DLL
# beside it and wine no DLL of the C++ runtime. Sanitizer runtimes are shared libraries, so
# builds with sanitizers link dynamically.
#
# A hardened static program is static-pie: it still loads at a random address. That needs the
# C library's static-pie start file, rcrt1.o, which Debian ships for some architectures only
# (x86-64, aarch64, i686, not armhf, s390x, ppc64el or riscv64); where the compiler finds none,
# the link is plain -static. Never both on one link line: -static beside -static-pie takes
# crtbeginT.o (not position-independent), and the program crashes before main. -pie or -no-pie
# after it, as CMake's own handling of POSITION_INDEPENDENT_CODE appends, would give a dynamic
# program or an unrelocated one, so a static program's property is cleared (its code is
# compiled -fPIE all the same, below).
include(CheckCXXCompilerFlag)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   AND NOT QUORVEL_SANITIZE AND NOT QUORVEL_FUZZ AND NOT QUORVEL_COVERAGE)
  set(QUORVEL_HARDENING_DEFAULT ON)
else()
  set(QUORVEL_HARDENING_DEFAULT OFF)
endif()
option(QUORVEL_HARDENING "Build the program position-independent and hardened"
       ${QUORVEL_HARDENING_DEFAULT})

if(((CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CROSSCOMPILING)
    OR (WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"))
   AND NOT QUORVEL_SANITIZE AND NOT QUORVEL_FUZZ)
  set(QUORVEL_STATIC_DEFAULT ON)
else()
  set(QUORVEL_STATIC_DEFAULT OFF)
endif()
option(QUORVEL_STATIC "Link the programs fully static (cross builds and Windows)"
       ${QUORVEL_STATIC_DEFAULT})

set(QUORVEL_STATIC_FLAG -static)
if(QUORVEL_HARDENING)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=rcrt1.o
                  OUTPUT_VARIABLE static_pie_start OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET)
  # Without the file the compiler prints the bare name back.
  if(IS_ABSOLUTE "${static_pie_start}" AND EXISTS "${static_pie_start}")
    set(QUORVEL_STATIC_FLAG -static-pie)
  endif()
endif()

if(QUORVEL_STATIC)
  message(STATUS "Static programs are linked ${QUORVEL_STATIC_FLAG}")
endif()
# Every program of a cross build static; a native build links only the program so.
if(QUORVEL_STATIC AND CMAKE_CROSSCOMPILING)
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${QUORVEL_STATIC_FLAG}>")
endif()

# quorvel_link_program(TARGET): links the program as this build links it.
function(quorvel_link_program target)
  if(QUORVEL_STATIC)
    if(NOT CMAKE_CROSSCOMPILING)
      target_link_options(${target} PRIVATE ${QUORVEL_STATIC_FLAG})
    endif()
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE)
  elseif(NOT APPLE AND NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # Only the libraries the program calls: the compiler's own libstdc++, libm and libgcc_s
    # are dropped, as nothing of theirs is used.
    target_link_options(${target} PRIVATE LINKER:--as-needed)
  endif()
endfunction()

if(QUORVEL_HARDENING)
  set(compile_flags -fstack-protector-strong)
  # Debian 12's dpkg-buildflags gives neither stack clash nor control-flow protection; where the
  # compiler has them for this processor (-fcf-protection is x86's, branch protection its
  # counterpart on 64-bit Arm), they are added.
  foreach(flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
    string(MAKE_C_IDENTIFIER "QUORVEL_HAS${flag}" has_flag)
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      list(APPEND compile_flags ${flag})
    endif()
  endforeach()
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${compile_flags}>")
  # FORTIFY works only in optimised code (glibc warns otherwise), so a Debug build goes without.
  add_compile_definitions(
    "$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<CONFIG:Debug>>>:_FORTIFY_SOURCE=2>")
  # Position-independent code for programs and static libraries (a shared library is PIC).
  add_compile_options(
    "$<$<AND:$<COMPILE_LANGUAGE:C,CXX>,$<NOT:$<IN_LIST:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY;MODULE_LIBRARY>>>:-fPIE>")
  add_link_options("$<$<LINK_LANGUAGE:C,CXX>:LINKER:-z,relro,-z,now,-z,noexecstack>")
  # scripts/check-hardening.sh reads the compile commands for what the objects cannot show.
  set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
endif()
