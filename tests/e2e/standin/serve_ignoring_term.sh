#!/bin/sh
# SPDX-License-Identifier: MIT
# serve_ignoring_term.sh --- a tool in the foreground that ignores SIGTERM, noting each one
# (NAME.asked): only a kill ends it
work=${0%/bin/*} && . "$work/common.sh"
record "$@"
echo $$ > "$name.pid"
trap 'echo TERM >> "$name.asked"' TERM
while :; do sleep 0.05; done
