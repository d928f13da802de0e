#!/bin/sh
# SPDX-License-Identifier: MIT
# stop_program.sh --- a tool that stops the program (program.pid; with $STANDIN_STOP_COPIER set,
# once it has read the text, the process of ours that started it, its parent) with SIGSTOP while
# it waits for the tool and lets it go on (SIGCONT) a moment later, noting each signal
# (signal.sent) before it sends it; then it notes the processor time (clock ticks, user and
# system) the stopped process, waiting for the tool again, uses over half a second
# (program.ticks: "ended" when it had ended meanwhile); then it copies and returns, or with
# -quiet (in the foreground) serves until it is ended
work=${0%/bin/*} && . "$work/common.sh"
if [ -n "$STANDIN_STOP_COPIER" ]; then
    record "$@"
    program=$PPID
    [ "$program" -gt 1 ] && ours=yes
else
    read -r program < program.pid
    [ "$(readlink /proc/"$program"/cwd)" = "$(pwd -P)" ] && ours=yes
fi
ticks() {
    set -- $(sed 's/.*) //' "/proc/$program/stat")
    shift 10
    echo $(($1 + $2))
}
if [ -n "$ours" ]; then
    echo STOP > signal.sent
    kill -STOP "$program"
    sleep 0.3
    echo CONT >> signal.sent
    kill -CONT "$program"
    before=$(ticks)
    sleep 0.5
    if after=$(ticks 2>/dev/null); then
        echo $((after - before)) > program.ticks
    else
        echo ended > program.ticks # the run no longer waited for this tool
    fi
fi
[ -n "$STANDIN_STOP_COPIER" ] || record "$@"
case " $* " in *" -quiet "*) serve ;; esac
