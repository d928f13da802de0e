#!/bin/sh
# SPDX-License-Identifier: MIT
# kill_copier.sh --- a tool whose start kills the process that started it, the program's
# copier, with SIGKILL (as the kernel's out-of-memory killer would): the copier ends without a
# word on its pipe.
work=${0%/bin/*} && . "$work/common.sh"
# Only the copier: a process of ours that went to the background in / (never init, nor the
# table's runner, should the tool have been started some other way).
if [ "$PPID" -gt 1 ] && [ "$(readlink "/proc/$PPID/cwd")" = / ]; then
    kill -9 "$PPID"
fi
exit 1
