#!/bin/sh
# SPDX-License-Identifier: MIT
# hang.sh --- a tool that never returns and never reads
work=${0%/bin/*} && . "$work/common.sh"
echo $$ > pid
exec sleep 60
