#!/bin/sh
# SPDX-License-Identifier: MIT
# fail.sh --- a tool that reads the text and fails (as wl-copy on a stale Wayland display)
work=${0%/bin/*} && . "$work/common.sh"
cat > /dev/null
exit 1
