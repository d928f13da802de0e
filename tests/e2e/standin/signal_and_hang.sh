#!/bin/sh
# SPDX-License-Identifier: MIT
# signal_and_hang.sh --- a tool that leaves a server, sends $STANDIN_SIGNAL to the program (its
# parent, when that runs in the run's directory; under an emulator the emulator's process,
# which passes the signal on) while it is still running, and then hangs. It notes the signal
# before sending it (the program stops it at once), so that a row never passes without one.
work=${0%/bin/*} && . "$work/common.sh"
echo $$ > pid
sleep 60 < /dev/null > /dev/null 2>&1 &
echo $! > server
if [ "$(readlink /proc/$PPID/cwd)" = "$(pwd -P)" ]; then
    echo "$STANDIN_SIGNAL" > signal.sent
    kill -"$STANDIN_SIGNAL" $PPID
fi
exec sleep 60
