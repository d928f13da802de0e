# SPDX-License-Identifier: MIT
# Installation and packages. Included from the top-level CMakeLists.txt after the targets.
#
# The component "program" is what users install: the program and its manual (and on Windows
# the licence). The .deb holds that component alone. The packages are reproducible: cpack
# stamps every file with SOURCE_DATE_EPOCH, taken from the last commit when it is not set.
include(GNUInstallDirs)

option(QUORVEL_DEBIAN_LAYOUT
       "Install as the Debian package lays it out: manual page and changelog compressed, and the copyright file"
       OFF)
set(QUORVEL_PACKAGE_CONTACT "QuorvelLandrix maintainers <maintainers@quorvellandrix.example>"
    CACHE STRING "Maintainer address written into the packages")

# Installation: the program and its manual page under the GNU directories; on Windows, where
# the .zip is unpacked and the program run where it lies, the program with the manual as text.
if(WIN32)
  install(TARGETS quorvel RUNTIME DESTINATION . COMPONENT program)
  # The PE header's time stamp is the link time unless told otherwise; its checksum follows it.
  target_link_options(quorvel PRIVATE LINKER:--no-insert-timestamp)
  # Looked up on PATH alone, so that a PATH without them shows what a machine without them does.
  find_program(QUORVEL_GROFF groff NO_CMAKE_SYSTEM_PATH)
  find_program(QUORVEL_COL col NO_CMAKE_SYSTEM_PATH)
  if(QUORVEL_GROFF AND QUORVEL_COL)
    set(QUORVEL_MANUAL_TEXT ${CMAKE_CURRENT_BINARY_DIR}/quorvel.txt)
    add_custom_command(
      OUTPUT ${QUORVEL_MANUAL_TEXT}
      COMMAND ${CMAKE_COMMAND} -DGROFF=${QUORVEL_GROFF} -DCOL=${QUORVEL_COL}
              -DMANUAL=${QUORVEL_MANUAL} -DOUTPUT=${QUORVEL_MANUAL_TEXT}
              -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManualText.cmake
      DEPENDS ${QUORVEL_MANUAL} cmake/ManualText.cmake
      COMMENT "Rendering the manual page as text")
    add_custom_target(quorvel_manual_text ALL DEPENDS ${QUORVEL_MANUAL_TEXT})
    install(FILES ${QUORVEL_MANUAL_TEXT} DESTINATION . COMPONENT program)
  else()
    # The build and its tests need no manual; a package without one is not made.
    message(WARNING "groff or col not found: the Windows package cannot be made")
    install(CODE [[message(FATAL_ERROR "groff and col are needed for quorvel.txt, the manual as text")]]
            COMPONENT program)
  endif()
  # The licence goes wherever the program goes; with Windows line ends, as the manual has them.
  file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE QUORVEL_LICENSE_TEXT)
  string(REPLACE "\n" "\r\n" QUORVEL_LICENSE_TEXT "${QUORVEL_LICENSE_TEXT}")
  file(CONFIGURE OUTPUT LICENSE.txt CONTENT "${QUORVEL_LICENSE_TEXT}" @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt DESTINATION . COMPONENT program)
else()
  install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  if(QUORVEL_DEBIAN_LAYOUT)
    # Debian keeps manual pages and changelogs compressed, without a name or time stamp in the
    # gzip header (-n), so that the package is the same from build to build.
    find_program(QUORVEL_GZIP gzip REQUIRED)
    set(doc ${CMAKE_CURRENT_BINARY_DIR}/debian-doc)
    add_custom_command(
      OUTPUT ${doc}/quorvel.1.gz ${doc}/changelog.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${doc}
      COMMAND ${CMAKE_COMMAND} -E copy ${QUORVEL_MANUAL}
              ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog ${doc}
      COMMAND ${QUORVEL_GZIP} -9nf ${doc}/quorvel.1 ${doc}/changelog
      DEPENDS ${QUORVEL_MANUAL} debian/changelog
      COMMENT "Compressing the manual page and the changelog")
    add_custom_target(quorvel_debian_doc ALL DEPENDS ${doc}/quorvel.1.gz ${doc}/changelog.gz)
    # As Debian strips its programs: the compilers' version strings go as well.
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
                  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quorvel\"
                  COMMAND_ERROR_IS_FATAL ANY)"
            COMPONENT program)
    install(FILES ${doc}/quorvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
    install(FILES ${doc}/changelog.gz debian/copyright
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel COMPONENT program)
  else()
    install(FILES ${QUORVEL_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake)
quorvel_source_date_epoch(QUORVEL_SOURCE_DATE_EPOCH)
message(STATUS "Packages are stamped with SOURCE_DATE_EPOCH ${QUORVEL_SOURCE_DATE_EPOCH}")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake.in
               ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake)

# Packages: cpack -G DEB from the deb build, cpack -G ZIP from a Windows build.
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR QuorvelLandrix)
set(CPACK_PACKAGE_CONTACT "${QUORVEL_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console generator of reproducible passwords")
# Debian shows the lines as they are: at most 80 characters each.
set(CPACK_PACKAGE_DESCRIPTION
    "QuorvelLandrix makes one password per run from a seed, a length, an optional
pass phrase and a set of allowed characters; the same settings always give the
same password. It is not a cryptographic generator: there are at most 2^31
passwords for given settings.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# Only the program's component goes into the packages.
set(CPACK_COMPONENTS_ALL program)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
# One package of those components, named as the project's.
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)

set(CPACK_DEBIAN_PACKAGE_VERSION ${QUORVEL_VERSION_DEBIAN})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wl-clipboard | xclip | xsel")
if(NOT QUORVEL_STATIC)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
