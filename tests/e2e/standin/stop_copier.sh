#!/bin/sh
# SPDX-License-Identifier: MIT
# stop_copier.sh --- a tool in the foreground that, once it has read the text, stops the process
# of ours that started it (its parent, then waiting for it) with SIGSTOP and lets it go on
# (SIGCONT) a moment later, noting each signal (signal.sent) before it sends it; then it serves
# until it is ended
work=${0%/bin/*} && . "$work/common.sh"
record "$@"
if [ "$PPID" -gt 1 ]; then
    echo STOP > signal.sent
    kill -STOP "$PPID"
    sleep 0.3
    echo CONT >> signal.sent
    kill -CONT "$PPID"
fi
serve
