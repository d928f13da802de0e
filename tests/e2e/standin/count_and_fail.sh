#!/bin/sh
# SPDX-License-Identifier: MIT
# count_and_fail.sh --- a tool that reads the text and fails, adding a line to NAME.starts each
# time it is started (appended, never overwritten: a tool started twice shows two lines)
work=${0%/bin/*} && . "$work/common.sh"
echo "$$" >> "$name.starts"
cat > /dev/null
exit 1
