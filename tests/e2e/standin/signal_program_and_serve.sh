#!/bin/sh
# SPDX-License-Identifier: MIT
# signal_program_and_serve.sh --- a tool in the foreground that, with its handler set, sends
# $STANDIN_SIGNAL (TERM when unset) to the program (program.pid), which is still waiting for the
# copier to say the tool serves: the copier gives it 0.1 s to show that, and this takes a few
# built-ins and one cat.
work=${0%/bin/*} && . "$work/common.sh"
record "$@"
echo $$ > "$name.pid"
trap 'echo ended > "$name.ended"; exit 0' TERM
read -r program < program.pid
echo "${STANDIN_SIGNAL:-TERM}" > signal.sent
kill -"${STANDIN_SIGNAL:-TERM}" "$program"
while :; do sleep 0.05; done
