# SPDX-License-Identifier: MIT
# emscripten.cmake --- Debian's emscripten, with its cache in the build tree
#
# Debian ships the system libraries prebuilt in a cache owned by root and marks it frozen. The
# build keeps a cache of its own (EM_CACHE, by default build/<preset>/em-cache) that only
# points at Debian's prebuilt sysroot, so nothing is ever written outside the build tree and no
# library is rebuilt. Debian's emscripten runs its optimiser with whatever node is first on
# PATH and needs Debian's acorn, so NODE_PATH includes /usr/share/nodejs.
set(QUORVEL_EMSCRIPTEN_ROOT /usr/share/emscripten CACHE PATH "Where emscripten is installed")

if(NOT DEFINED ENV{EM_CACHE})
  set(ENV{EM_CACHE} "${CMAKE_BINARY_DIR}/em-cache")
endif()
set(QUORVEL_EM_CACHE "$ENV{EM_CACHE}")
if(NOT EXISTS "${QUORVEL_EM_CACHE}/sysroot_install.stamp")
  file(MAKE_DIRECTORY "${QUORVEL_EM_CACHE}")
  file(CREATE_LINK "${QUORVEL_EMSCRIPTEN_ROOT}/cache/sysroot" "${QUORVEL_EM_CACHE}/sysroot"
       SYMBOLIC)
  file(COPY_FILE "${QUORVEL_EMSCRIPTEN_ROOT}/cache/sysroot_install.stamp"
       "${QUORVEL_EM_CACHE}/sysroot_install.stamp")
endif()

set(QUORVEL_NODE_PATH /usr/share/nodejs)
if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
  set(QUORVEL_NODE_PATH "$ENV{NODE_PATH}:/usr/share/nodejs")
endif()
set(ENV{NODE_PATH} "${QUORVEL_NODE_PATH}")

include("${QUORVEL_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake")

# The same environment for every compile and link the build runs later, with or without a preset.
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env "EM_CACHE=${QUORVEL_EM_CACHE}"
                                "NODE_PATH=${QUORVEL_NODE_PATH}")
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
