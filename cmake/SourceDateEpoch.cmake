# SPDX-License-Identifier: MIT
# The one time stamp of a build, from which the packages' file times and the Windows program's
# copyright year are taken, so that the same sources give the same bytes.
#
#   quorvel_source_date_epoch(<var>)   seconds since 1970-01-01 UTC
include_guard(GLOBAL)

# The time of the last commit of this tree's own history, or nothing.
function(quorvel_commit_time result)
  set(${result} "" PARENT_SCOPE)
  find_package(Git QUIET)
  if(NOT Git_FOUND)
    return()
  endif()
  # Only this tree's own history: sources unpacked inside another repository have none.
  execute_process(
    COMMAND ${GIT_EXECUTABLE} rev-parse --show-toplevel
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    return()
  endif()
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${PROJECT_SOURCE_DIR}" source)
  if(NOT top STREQUAL source)
    return()
  endif()
  execute_process(
    COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE time OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT time MATCHES "^[0-9]+$")
    return()
  endif()
  set(${result} ${time} PARENT_SCOPE)
  # Configure again after each commit or checkout, so that the stamp follows.
  execute_process(
    COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path logs/HEAD
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE reflog OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(reflog AND EXISTS "${reflog}" AND NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${reflog}")
  endif()
endfunction()

# The time of the newest entry of debian/changelog, read from its trailer line
# (" -- NAME <ADDRESS>  Tue, 22 Dec 2026 00:00:00 +0000").
function(quorvel_changelog_time result)
  file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  # Nine groups at most; the two-digit fields are read as 1NN - 100, leading zeros and all.
  if(NOT trailer MATCHES
     "  [^ ]* ?([0-9][0-9]?) ([A-Za-z]+) ([0-9]+) ([0-9][0-9]):([0-9][0-9]):([0-9][0-9]) ([-+])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "debian/changelog: no date in the trailer line of its newest entry")
  endif()
  math(EXPR day "${CMAKE_MATCH_1}")
  list(FIND months ${CMAKE_MATCH_2} month)
  set(year ${CMAKE_MATCH_3})
  math(EXPR seconds
       "(1${CMAKE_MATCH_4} - 100) * 3600 + (1${CMAKE_MATCH_5} - 100) * 60 + 1${CMAKE_MATCH_6} - 100")
  math(EXPR offset "${CMAKE_MATCH_7}((1${CMAKE_MATCH_8} - 100) * 3600 + (1${CMAKE_MATCH_9} - 100) * 60)")
  # Days since 1970-01-01 of a date in the proleptic Gregorian calendar, counted in years that
  # begin on 1 March, so that the leap day is the last day of a year.
  math(EXPR month "${month} + 1")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR days "${era} * 146097 + ${year_of_era} * 365 + ${year_of_era} / 4
                  - ${year_of_era} / 100 + ${day_of_year} - 719468")
  math(EXPR time "${days} * 86400 + ${seconds} - (${offset})")
  set(${result} ${time} PARENT_SCOPE)
endfunction()

# The build's time stamp in seconds since 1970: SOURCE_DATE_EPOCH when set, else the time of the
# last commit, else (a tree without its history) the date of the newest changelog entry.
function(quorvel_source_date_epoch result)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${result} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  quorvel_commit_time(time)
  if(NOT time)
    quorvel_changelog_time(time)
    message(WARNING "No git history here and SOURCE_DATE_EPOCH is not set: the build is "
                    "stamped with ${time}. Set SOURCE_DATE_EPOCH to the time of the sources to "
                    "make what this tree's release gives.")
  endif()
  set(${result} ${time} PARENT_SCOPE)
endfunction()
