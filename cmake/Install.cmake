# SPDX-License-Identifier: MIT
# Installation of libquorvel, under the GNU directories. Component "library": the shared
# library that programs load (libquorvel.so.1 and the file it names). Component "development":
# the header, the static library, the shared library's link name libquorvel.so, a CMake
# package (find_package(Quorvel CONFIG): Quorvel::quorvel, the shared library, and
# Quorvel::quorvel_static) and a pkg-config file (quorvel.pc; --static for the static library).
# Packagers split by component: "program", "library" and "development".
include(CMakePackageConfigHelpers)

set(QUORVEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quorvel)
set(library_targets quorvel_static)
if(TARGET quorvel_shared)
  list(APPEND library_targets quorvel_shared)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/include/quorvel/quorvel.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorvel COMPONENT development)
install(TARGETS ${library_targets} EXPORT QuorvelTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
                NAMELINK_COMPONENT development
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT development)
install(EXPORT QuorvelTargets NAMESPACE Quorvel:: DESTINATION ${QUORVEL_CMAKE_DIR}
        COMPONENT development)

# The static library's objects are C++, so CMake's export says its users link with the C++
# driver; they need nothing of the C++ runtime, so a C program of a C and C++ project is linked
# as C, with the C compiler.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/QuorvelConfig.cmake
     "# Quorvel::quorvel (shared, where built) and Quorvel::quorvel_static\n"
     "include(\${CMAKE_CURRENT_LIST_DIR}/QuorvelTargets.cmake)\n"
     "get_property(_quorvel_configs TARGET Quorvel::quorvel_static\n"
     "             PROPERTY IMPORTED_CONFIGURATIONS)\n"
     "foreach(_quorvel_config IN LISTS _quorvel_configs)\n"
     "  set_property(TARGET Quorvel::quorvel_static\n"
     "               PROPERTY IMPORTED_LINK_INTERFACE_LANGUAGES_\${_quorvel_config} C)\n"
     "endforeach()\n"
     "unset(_quorvel_configs)\n")
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/QuorvelConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/QuorvelConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/QuorvelConfigVersion.cmake
        DESTINATION ${QUORVEL_CMAKE_DIR} COMPONENT development)

# pkg-config: under /usr, as a distribution installs it, the plain paths, which pkg-config
# knows as the system's and leaves out (--cflags prints nothing, --libs just -lquorvel).
# Elsewhere the paths are relative to the file's own place, so an installed tree may move.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(QUORVEL_PC_PREFIX /usr)
else()
  file(RELATIVE_PATH QUORVEL_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
       ${CMAKE_INSTALL_PREFIX})
  set(QUORVEL_PC_PREFIX "\${pcfiledir}/${QUORVEL_PC_TO_PREFIX}")
  string(REGEX REPLACE "/$" "" QUORVEL_PC_PREFIX "${QUORVEL_PC_PREFIX}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/quorvel.pc.in ${CMAKE_CURRENT_BINARY_DIR}/quorvel.pc
               @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quorvel.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
