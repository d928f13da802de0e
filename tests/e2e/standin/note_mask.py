#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""note_mask.py --- a tool that notes the signals blocked in it as it starts (NAME.blocked, the
SigBlk line of /proc/self/status: the shell stand-ins cannot, as sh unblocks every signal when
it starts), then records its arguments and text as record.sh does; started in the foreground
it then serves until it is ended (SIGTERM), as serve.sh does."""
import os
import signal
import sys

with open("/proc/self/status") as status:
    blocked = [line for line in status if line.startswith("SigBlk:")]
name = os.path.basename(sys.argv[0])
os.chdir(os.path.dirname(os.path.dirname(os.path.abspath(sys.argv[0]))))
open(name + ".blocked", "w").write("".join(blocked))
text = sys.stdin.buffer.read()
open(name + ".text", "wb").write(text)
open(name + ".args", "w").write(" ".join(sys.argv[1:]) + "\n")
if set(sys.argv[1:]) & {"-quiet", "--nodetach", "--foreground"}:
    def end(*_):
        open(name + ".ended", "w").write("ended\n")
        sys.exit(0)

    signal.signal(signal.SIGTERM, end)
    open(name + ".pid", "w").write("%d\n" % os.getpid())
    while True:
        signal.pause()
