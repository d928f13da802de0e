#!/bin/sh
# SPDX-License-Identifier: MIT
# record.sh --- a tool that copies and returns at once
work=${0%/bin/*} && . "$work/common.sh"
record "$@"
