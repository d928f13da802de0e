#!/bin/sh
# SPDX-License-Identifier: MIT
# wl_paste.sh --- wl-paste, printing what the clipboard holds as $STANDIN_WL_PASTE says:
#   kept     the text the latest wl-copy read, whether or not that wl-copy still runs, as under
#            a compositor that keeps a copy of the selection (weston, mutter)
#   late     first an empty text (as mutter's empty owner gives, before the compositor
#            offers its copy), then as kept
#   other    another program's copy
#   nothing  nothing, failing as wl-paste does on an empty clipboard
work=${0%/bin/*} && . "$work/common.sh"
case "$STANDIN_WL_PASTE" in
kept) cat wl-copy.text ;;
late) if [ -e wl-paste.late ]; then cat wl-copy.text; else : > wl-paste.late; fi ;;
other) printf 'another copy' ;;
*) echo "Nothing is copied" >&2; exit 1 ;;
esac
