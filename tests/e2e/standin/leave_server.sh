#!/bin/sh
# SPDX-License-Identifier: MIT
# leave_server.sh --- a tool that copies and returns, leaving a server process behind (as
# xclip and xsel do) with the tool's standard streams
work=${0%/bin/*} && . "$work/common.sh"
record "$@"
sleep 60 &
echo $! > server
