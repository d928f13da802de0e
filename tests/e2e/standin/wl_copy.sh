#!/bin/sh
# SPDX-License-Identifier: MIT
# wl_copy.sh --- wl-copy 2.1 as far as its file goes: a child cat copies the text into
# /tmp/wl-copy-buffer-XXXXXX/stdin (its folder noted in the file "buffer"); then it serves:
# in the foreground with --foreground, else from a server process it leaves behind (noted in
# "server"). Ended by a signal, it leaves the file. $STANDIN_WL_COPY changes what it does:
#   slow        hangs after the copy, as when the compositor is slow to confirm
#   signal      the same, but first sends $STANDIN_SIGNAL to the program (its parent, when
#               that runs in the run's directory)
#   stuck       keeps only the start of the text in its file, as when its cat is stopped while
#               writing, sends $STANDIN_SIGNAL to the program, and ignores SIGTERM: only a
#               kill ends it
#   other-text  writes another text over the file, then hangs
#   elsewhere   keeps the file in /tmp/quorvel-e2e-not-wl-copy-XXXXXX instead, then hangs
#   fail        fails after the copy (as when the compositor refuses it), leaving its file
#   replaced    serves a moment and ends with success, as when something else is copied,
#               leaving its file (as under weston)
#   fail-later  serves a moment and fails, as when it is ended from outside, leaving its file
# $STANDIN_WL_COPY_FOLDER, when set, is the folder's mktemp template in place of wl-copy's.
work=${0%/bin/*} && . "$work/common.sh"
template=${STANDIN_WL_COPY_FOLDER:-/tmp/wl-copy-buffer-XXXXXX}
if [ "$STANDIN_WL_COPY" = elsewhere ]; then template=/tmp/quorvel-e2e-not-wl-copy-XXXXXX; fi
buffer=$(mktemp -d "$template") || exit 9
echo "$buffer" >> buffer
cat > "$buffer/stdin"
cp "$buffer/stdin" "$name.text"
printf '%s\n' "$*" > "$name.args"
signal_program() {
    program=$(program_pid)
    if [ -n "$program" ]; then
        echo "$STANDIN_SIGNAL" > signal.sent
        kill -"$STANDIN_SIGNAL" "$program"
    fi
}
case "$STANDIN_WL_COPY" in
fail) exit 1 ;;
signal) echo $$ > pid; signal_program; exec sleep 60 ;;
stuck)
    truncate -s 3 "$buffer/stdin"
    echo $$ > pid
    trap '' TERM
    signal_program
    while :; do sleep 0.05; done ;;
slow | elsewhere) echo $$ > pid; exec sleep 60 ;;
other-text) printf 'another text' > "$buffer/stdin"; echo $$ > pid; exec sleep 60 ;;
esac
case " $* " in
*" --foreground "*)
    if [ "$STANDIN_WL_COPY" = replaced ]; then echo $$ > pid; sleep 0.3; exit 0; fi
    if [ "$STANDIN_WL_COPY" = fail-later ]; then echo $$ > pid; sleep 0.3; exit 1; fi
    serve ;;
*) sleep 60 < /dev/null > /dev/null 2>&1 &
   echo $! > server ;;
esac
