#!/bin/sh
# SPDX-License-Identifier: MIT
# serve.sh --- a tool in the foreground: serves until it is ended
work=${0%/bin/*} && . "$work/common.sh"
record "$@"
serve
