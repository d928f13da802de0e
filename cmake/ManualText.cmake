# SPDX-License-Identifier: MIT
# Renders the manual page as plain text with Windows line ends, for the Windows package:
#   cmake -DGROFF=groff -DCOL=col -DMANUAL=quorvel.1 -DOUTPUT=quorvel.txt -P ManualText.cmake
# groff's old-style overstrikes (-P -c) are what col -b removes; -x keeps blanks as blanks.
# Read in Notepad rather than through a pager: one continuous page (-rcR=1) without the page's
# title and foot lines, and no word hyphenated across lines (-rHY=0) nor broken after a hyphen
# it has (`.cflags 0 -`, read before the page), so that a search for a word finds it.
file(WRITE "${OUTPUT}.nobreak" ".cflags 0 -\n")
execute_process(
  COMMAND "${GROFF}" -man -T ascii -rcR=1 -rHY=0 -P -c "${OUTPUT}.nobreak" "${MANUAL}"
  COMMAND "${COL}" -b -x
  OUTPUT_VARIABLE text
  RESULT_VARIABLE result)
file(REMOVE "${OUTPUT}.nobreak")
if(NOT result EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "could not render ${MANUAL} as text (${result})")
endif()
# The title line (QUORVEL(1) ... QUORVEL(1)) and the foot line (QuorvelLandrix VERSION ...
# QUORVEL(1)), with the blank lines beside them.
string(REGEX REPLACE "^[^\n]*\\(1\\)\n\n*" "" text "${text}")
string(REGEX REPLACE "\n\n*[^\n]*\\(1\\)\n$" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
