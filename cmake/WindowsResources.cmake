# SPDX-License-Identifier: MIT
# The Windows program's resources: a version resource (Explorer's Details tab, installers) and
# the application manifest, compiled with the resource compiler (MinGW's windres) into the
# .exe. Everything comes from project(VERSION), the one place the version is written.
#
#   quorvel_windows_resources(<target>)   adds them to <target> when building for Windows

if(WIN32)
  enable_language(RC)
endif()

# The copyright year: the build's time stamp, so that the same sources give the same .exe.
# SOURCE_DATE_EPOCH when set (string(TIMESTAMP) reads it), else the last commit's date, else
# today.
function(quorvel_build_year out_var)
  if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    find_package(Git QUIET)
    if(GIT_FOUND)
      execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                      OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE
                      RESULT_VARIABLE git_status ERROR_QUIET)
      if(git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} ${commit_time})
        string(TIMESTAMP year "%Y" UTC)
        unset(ENV{SOURCE_DATE_EPOCH})
      endif()
    endif()
  endif()
  if(NOT year)
    string(TIMESTAMP year "%Y" UTC)
  endif()
  set(${out_var} ${year} PARENT_SCOPE)
endfunction()

function(quorvel_windows_resources target)
  if(NOT WIN32)
    return()
  endif()
  # 3.01 is shown as 3.01; the binary version has four numbers, so it is 3.1.0.0.
  set(parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH}
            ${PROJECT_VERSION_TWEAK})
  set(numbers)
  foreach(part IN LISTS parts)
    if(part STREQUAL "")
      set(part 0)
    endif()
    math(EXPR part "${part}")
    list(APPEND numbers ${part})
  endforeach()
  list(LENGTH numbers count)
  while(count LESS 4)
    list(APPEND numbers 0)
    math(EXPR count "${count} + 1")
  endwhile()
  list(JOIN numbers "," QUORVEL_VERSION_COMMAS)
  list(JOIN numbers "." QUORVEL_VERSION_DOTS)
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
