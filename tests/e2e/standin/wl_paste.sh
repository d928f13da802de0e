#!/bin/sh
# SPDX-License-Identifier: MIT
# wl_paste.sh --- wl-paste, printing what the clipboard holds as $STANDIN_WL_PASTE says:
#   kept     the text the latest wl-copy read, whether or not that wl-copy still runs, as under
#            a compositor that keeps a copy of the selection (weston, mutter)
#   other    another program's copy
#   nothing  nothing, failing as wl-paste does on an empty clipboard
work=${0%/bin/*} && . "$work/common.sh"
case "$STANDIN_WL_PASTE" in
kept) cat wl-copy.text ;;
other) printf 'another copy' ;;
*) echo "Nothing is copied" >&2; exit 1 ;;
esac
