#!/bin/sh
# SPDX-License-Identifier: MIT
# fail_later.sh --- a tool in the foreground that fails only after it has been serving a while
work=${0%/bin/*} && . "$work/common.sh"
cat > /dev/null
sleep 0.3
exit 1
