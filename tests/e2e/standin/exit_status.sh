#!/bin/sh
# SPDX-License-Identifier: MIT
# exit_status.sh --- a tool that reads the text and exits with $STANDIN_STATUS (a shell's 127
# for a command it cannot find, as a wrapper whose program is gone gives)
work=${0%/bin/*} && . "$work/common.sh"
cat > /dev/null
exit "$STANDIN_STATUS"
