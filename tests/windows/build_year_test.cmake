# SPDX-License-Identifier: MIT
# The copyright year in quorvel.exe: SOURCE_DATE_EPOCH when set (read as UTC), else the year of
# the last commit.
#   cmake -DSOURCE_DIR=<repository> -DGIT=<git> -P build_year_test.cmake
set(PROJECT_SOURCE_DIR ${SOURCE_DIR})
include(${SOURCE_DIR}/cmake/WindowsResources.cmake)

# The last second of 1999 in UTC: a year taken in local time east of Greenwich would be 2000.
set(ENV{SOURCE_DATE_EPOCH} 946684799)
set(ENV{TZ} JST-9)
quorvel_build_year(year)
if(NOT year STREQUAL "1999")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH=946684799 gave the year ${year}, expected 1999")
endif()

unset(ENV{SOURCE_DATE_EPOCH})
set(ENV{TZ} UTC)
execute_process(COMMAND ${GIT} log -1 --format=%cd --date=format-local:%Y
                WORKING_DIRECTORY ${SOURCE_DIR} OUTPUT_VARIABLE commit_year
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message("SKIP not a git checkout: no commit date to compare with")
  return()
endif()
quorvel_build_year(year)
if(NOT year STREQUAL commit_year)
  message(FATAL_ERROR "without SOURCE_DATE_EPOCH the year is ${year}, the last commit's is"
                      " ${commit_year}")
endif()
message("ok   copyright year from SOURCE_DATE_EPOCH (UTC) and from the last commit (${year})")
