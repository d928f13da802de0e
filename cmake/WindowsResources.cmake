# SPDX-License-Identifier: MIT
# The Windows program's resources: a version resource (Explorer's Details tab, installers) and
# the application manifest, compiled with the resource compiler (MinGW's windres) into the
# .exe. Everything comes from project(VERSION), the one place the version is written.
#
#   quorvel_windows_resources(<target>)   adds them to <target> when building for Windows

if(WIN32)
  enable_language(RC)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/SourceDateEpoch.cmake)

# The copyright year: that of the build's time stamp, read as UTC, so that the same sources
# give the same .exe.
function(quorvel_build_year out_var)
  quorvel_source_date_epoch(time)
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  set(ENV{SOURCE_DATE_EPOCH} ${time})
  string(TIMESTAMP year "%Y" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  if(saved STREQUAL "")
    unset(ENV{SOURCE_DATE_EPOCH})
  endif()
  set(${out_var} ${year} PARENT_SCOPE)
endfunction()

function(quorvel_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  # The text version is shown as written (3.01); the binary one has four numbers (3,1,0,0).
  set(QUORVEL_VERSION_COMMAS ${QUORVEL_VERSION_WIN})
  string(REPLACE "," "." QUORVEL_VERSION_DOTS "${QUORVEL_VERSION_WIN}")
  set(QUORVEL_VERSION_TEXT ${PROJECT_VERSION})
  quorvel_build_year(QUORVEL_COPYRIGHT_YEAR)

  set(dir ${CMAKE_CURRENT_BINARY_DIR}/windows-resources)
  set(QUORVEL_MANIFEST_FILE ${dir}/quorvel.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/quorvel.manifest.in
                 ${QUORVEL_MANIFEST_FILE} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/quorvel.rc.in ${dir}/quorvel.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/quorvel.rc)
  set_source_files_properties(${dir}/quorvel.rc PROPERTIES OBJECT_DEPENDS
                              ${QUORVEL_MANIFEST_FILE})
  # For the tests: what the .exe must hold.
  set(QUORVEL_VERSION_DOTS ${QUORVEL_VERSION_DOTS} PARENT_SCOPE)
  set(QUORVEL_COPYRIGHT_YEAR ${QUORVEL_COPYRIGHT_YEAR} PARENT_SCOPE)
endfunction()
