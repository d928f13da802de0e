# SPDX-License-Identifier: MIT
# Installation of the program and the Windows package. Included from the top-level
# CMakeLists.txt after the targets.
#
# The component "program" is what users install: the program, its manual and the shell
# completions (on Windows the program, the manual as text, a README and the licence). Linux
# distributions package it with their own tools (debian/ for Debian: dpkg-buildpackage). The
# Windows .zip is made by cpack, reproducibly: every file is stamped with SOURCE_DATE_EPOCH,
# taken from the last commit when it is not set.
include(GNUInstallDirs)

set(QUORVEL_PACKAGE_CONTACT "QuorvelLandrix maintainers <maintainers@quorvellandrix.example>"
    CACHE STRING "Maintainer address written into the packages")
# zsh has no folder of its own for packages' completions: upstream's is site-functions, a
# distribution may name another (Debian: share/zsh/vendor-completions).
set(QUORVEL_ZSH_COMPLETION_DIR ${CMAKE_INSTALL_DATAROOTDIR}/zsh/site-functions
    CACHE STRING "Where the zsh completion _quorvel is installed, relative to the prefix")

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
  # The licence goes wherever the program goes; it and the README for Windows users with
  # Windows line ends, as Notepad and type show them.
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(packaging/windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
          DESTINATION . COMPONENT program)
else()
  install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  install(FILES ${QUORVEL_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
  # Each where its shell looks for the completion of a command it has not seen yet.
  install(FILES completions/quorvel.bash RENAME quorvel
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions COMPONENT program)
  install(FILES completions/_quorvel DESTINATION ${QUORVEL_ZSH_COMPLETION_DIR} COMPONENT program)
  install(FILES completions/quorvel.fish
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/fish/vendor_completions.d COMPONENT program)
endif()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake)
  quorvel_source_date_epoch(QUORVEL_SOURCE_DATE_EPOCH)
  message(STATUS "Packages are stamped with SOURCE_DATE_EPOCH ${QUORVEL_SOURCE_DATE_EPOCH}")
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake.in
                 ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackProjectConfig.cmake)

  # The package: cpack -G ZIP from a Windows build.
  set(CPACK_PACKAGE_NAME quorvel)
  set(CPACK_PACKAGE_VENDOR QuorvelLandrix)
  set(CPACK_PACKAGE_CONTACT "${QUORVEL_PACKAGE_CONTACT}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console generator of reproducible passwords")
  set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
  set(CPACK_STRIP_FILES ON)
  # Only the program's component goes into the package.
  set(CPACK_COMPONENTS_ALL program)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  # One package of those components, named as the project's.
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
  include(CPack)
endif()
