# SPDX-License-Identifier: MIT
# How the programs are linked and hardened, decided here and nowhere else. Included from the
# top-level CMakeLists.txt before any target, so that every C++ object of the project gets the
# same flags.
#
# Hardening of the Linux program, as every Debian binary has it: position-independent code (so
# the program is loaded at a random address), the stack protector, FORTIFY, stack clash
# protection, control-flow protection where the processor has it, and a link with full RELRO,
# immediate binding and a non-executable stack. The C floor of the start-up benchmark is left
# as it is: the flags apply to C++ compiles and links only.
#
# A Debian package build (debian/rules) gives dpkg-buildflags' flags, with hardening=+all, in
# CXXFLAGS and LDFLAGS; the flags here are added on top where those do not give them.
#
# Static linking, for start-up speed: a run does so little that loading shared libraries would
# be most of its time. On Linux the program is linked fully static, so no dynamic loader runs
# at all, and on Windows (MinGW-w64) so that the .exe needs no DLL beside it; elsewhere at least
# the C++ runtime is linked in, so the loader never has to find libstdc++. Sanitizer runtimes
# are shared libraries, so builds with sanitizers link dynamically. A cross build links every
# program static, the tests too: qemu-user then needs no loader or libraries of the other
# architecture, and wine no DLL of the C++ runtime.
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

if((CMAKE_SYSTEM_NAME STREQUAL "Linux" OR (WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"))
   AND NOT QUORVEL_SANITIZE AND NOT QUORVEL_FUZZ)
  set(QUORVEL_STATIC_DEFAULT ON)
else()
  set(QUORVEL_STATIC_DEFAULT OFF)
endif()
option(QUORVEL_STATIC "Link the program fully static" ${QUORVEL_STATIC_DEFAULT})
# A distribution's package links the program dynamically, C++ runtime and all, so that the
# distribution's updates of each library reach it (debian/rules turns both options off).
option(QUORVEL_STATIC_CXX_RUNTIME "Link the C++ runtime in when the program is not fully static"
       ON)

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
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND QUORVEL_STATIC_CXX_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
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
  add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${compile_flags}>")
  # FORTIFY works only in optimised code (glibc warns otherwise), so a Debug build goes without.
  add_compile_definitions(
    "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<CONFIG:Debug>>>:_FORTIFY_SOURCE=2>")
  # Position-independent code for programs and static libraries (a shared library is PIC).
  add_compile_options(
    "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<IN_LIST:$<TARGET_PROPERTY:TYPE>,SHARED_LIBRARY;MODULE_LIBRARY>>>:-fPIE>")
  add_link_options("$<$<LINK_LANGUAGE:CXX>:LINKER:-z,relro,-z,now,-z,noexecstack>")
  # scripts/check-hardening.sh reads the compile commands for what the objects cannot show.
  set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
endif()
