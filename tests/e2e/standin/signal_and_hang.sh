#!/bin/sh
# SPDX-License-Identifier: MIT
# signal_and_hang.sh --- a tool that leaves a server, sends $STANDIN_SIGNAL to the program
# (program_pid in common.sh) while it is still running, and then hangs. It notes the signal
# before sending it (the program stops it at once), so that a row never passes without one.
work=${0%/bin/*} && . "$work/common.sh"
echo $$ > pid
sleep 60 < /dev/null > /dev/null 2>&1 &
echo $! > server
program=$(program_pid)
if [ -n "$program" ]; then
    echo "$STANDIN_SIGNAL" > signal.sent
    kill -"$STANDIN_SIGNAL" "$program"
fi
exec sleep 60
