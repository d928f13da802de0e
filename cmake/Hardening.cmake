# SPDX-License-Identifier: MIT
# Hardening of the Linux program, as every Debian binary has it: position-independent code (so
# the program is loaded at a random address), the stack protector, FORTIFY, stack clash
# protection, control-flow protection where the processor has it, and a link with full RELRO,
# immediate binding and a non-executable stack. Included from the top-level CMakeLists.txt
# before any target, so that every C++ object of the project gets the same flags. The C floor
# of the start-up benchmark is left as it is: the flags apply to C++ compiles and links only.
#
# A Debian package build (debian/rules) gives dpkg-buildflags' flags, with hardening=+all, in
# CXXFLAGS and LDFLAGS; the flags here are added on top where those do not give them.
#
# quorvel_link_static(TARGET) links a program fully static: with -static-pie where it is
# hardened, a static program that still loads at a random address. -static beside it would take
# crtbeginT.o (not position-independent), and -pie or -no-pie after it, as CMake's own handling
# of POSITION_INDEPENDENT_CODE appends, would give a dynamic program or an unrelocated one, so
# the target's property is cleared (its code is compiled -fPIE all the same, below).
include(CheckCXXCompilerFlag)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
   AND NOT QUORVEL_SANITIZE AND NOT QUORVEL_FUZZ AND NOT QUORVEL_COVERAGE)
  set(QUORVEL_HARDENING_DEFAULT ON)
else()
  set(QUORVEL_HARDENING_DEFAULT OFF)
endif()
option(QUORVEL_HARDENING "Build the program position-independent and hardened"
       ${QUORVEL_HARDENING_DEFAULT})

function(quorvel_link_static target)
  if(QUORVEL_HARDENING)
    target_link_options(${target} PRIVATE -static-pie)
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE)
  else()
    target_link_options(${target} PRIVATE -static)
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
