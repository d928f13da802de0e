#!/bin/sh
# SPDX-License-Identifier: MIT
# record_environment.sh --- a tool that copies and returns at once, as record.sh does, and
# notes the names of the variables it was started with (NAME.environment, one a line)
work=${0%/bin/*} && . "$work/common.sh"
env | sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\)=.*/\1/p' > "$name.environment"
record "$@"
