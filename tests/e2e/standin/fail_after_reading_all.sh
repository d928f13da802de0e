#!/bin/sh
# SPDX-License-Identifier: MIT
# fail_after_reading_all.sh --- a tool that reads the whole text, notes it, and fails
work=${0%/bin/*} && . "$work/common.sh"
cat > "$name.text"
exit 1
