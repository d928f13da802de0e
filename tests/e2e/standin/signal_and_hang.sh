#!/bin/sh
# SPDX-License-Identifier: MIT
# signal_and_hang.sh --- a tool that leaves a server (with $STANDIN_APART set, in a session of
# its own, out of the tool's process group; with $STANDIN_ORPHAN set, in the tool's group but
# no child of the tool's, as a daemon that forked twice is, noting a SIGTERM in server.term),
# sends $STANDIN_SIGNAL to the program (program_pid in common.sh) while it is still running, and
# then hangs. It notes the signal before sending it (the program stops it at once), so that a
# row never passes without one.
work=${0%/bin/*} && . "$work/common.sh"
echo $$ > pid
if [ -n "$STANDIN_APART" ]; then
    setsid sleep 60 < /dev/null > /dev/null 2>&1 &
    echo $! > server
elif [ -n "$STANDIN_ORPHAN" ]; then
    (sh -c 'echo $$ > server; trap ": > server.term; exit 0" TERM
            while :; do sleep 0.05; done' < /dev/null > /dev/null 2>&1 &)
    while [ ! -s server ]; do sleep 0.01; done
else
    sleep 60 < /dev/null > /dev/null 2>&1 &
    echo $! > server
fi
program=$(program_pid)
if [ -n "$program" ]; then
    echo "$STANDIN_SIGNAL" > signal.sent
    kill -"$STANDIN_SIGNAL" "$program"
fi
exec sleep 60
