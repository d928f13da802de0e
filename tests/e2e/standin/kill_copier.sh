#!/bin/sh
# SPDX-License-Identifier: MIT
# kill_copier.sh --- a tool whose start kills the process that started it, the program's
# copier, with SIGKILL (as the kernel's out-of-memory killer would): the copier ends without a
# word on its pipe.
work=${0%/bin/*} && . "$work/common.sh"
kill -9 "$PPID"
exit 1
