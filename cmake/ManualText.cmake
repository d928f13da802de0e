# SPDX-License-Identifier: MIT
# Renders the manual page as plain text with Windows line ends, for the Windows package:
#   cmake -DGROFF=groff -DCOL=col -DMANUAL=quorvel.1 -DOUTPUT=quorvel.txt -P ManualText.cmake
# groff's old-style overstrikes (-P -c) are what col -b removes; -x keeps blanks as blanks.
execute_process(
  COMMAND "${GROFF}" -man -T ascii -P -c "${MANUAL}"
  COMMAND "${COL}" -b -x
  OUTPUT_VARIABLE text
  RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "could not render ${MANUAL} as text (${result})")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
