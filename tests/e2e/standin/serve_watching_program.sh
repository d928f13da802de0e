#!/bin/sh
# SPDX-License-Identifier: MIT
# serve_watching_program.sh --- a tool in the foreground that notes (program.waited) when the
# program (program.pid) is still running a second after the tool started serving: the copier
# tells the run the copy is settled 0.1 s after the tool started.
work=${0%/bin/*} && . "$work/common.sh"
record "$@"
read -r program < program.pid
(sleep 1
 if [ "$(readlink /proc/"$program"/cwd)" = "$(pwd -P)" ]; then echo waited > program.waited; fi
) < /dev/null > /dev/null 2>&1 &
serve
