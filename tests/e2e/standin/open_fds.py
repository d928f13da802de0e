#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""open_fds.py --- a tool that lists the descriptors open in it beyond its standard input,
output and error (into the file "fds"), and then, started in the foreground (-quiet), serves
until it is ended."""
import os
import signal
import sys

work = os.path.dirname(os.path.dirname(os.path.abspath(sys.argv[0])))
open(os.path.join(work, "fds.pid"), "w").write("%d\n" % os.getpid())
sys.stdin.buffer.read()
leaked = []
for fd in [int(n) for n in os.listdir("/proc/self/fd")]:
    try:
        os.fstat(fd)
        if fd > 2:
            leaked.append(fd)
    except OSError:
        pass  # the descriptor listdir used
os.chdir(work)
open("fds", "w").write(repr(leaked))
if "-quiet" in sys.argv:
    signal.pause()
