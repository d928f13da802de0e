#!/bin/sh
# SPDX-License-Identifier: MIT
# stop_program.sh --- a tool that stops the program (program.pid) with SIGSTOP while it waits
# for the copy and lets it go on (SIGCONT) a moment later, noting each signal (signal.sent)
# before it sends it; then it copies and returns, or with -quiet (in the foreground) serves
# until it is ended
work=${0%/bin/*} && . "$work/common.sh"
read -r program < program.pid
if [ "$(readlink /proc/"$program"/cwd)" = "$(pwd -P)" ]; then
    echo STOP > signal.sent
    kill -STOP "$program"
    sleep 0.3
    echo CONT >> signal.sent
    kill -CONT "$program"
fi
record "$@"
case " $* " in *" -quiet "*) serve ;; esac
