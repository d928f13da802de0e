#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""copier_view.py --- a tool in the foreground that looks at its parent, the copier, half a
second after it started, and notes (in the file "view") whether the copier is out of the
session $STANDIN_SESSION, the targets of its descriptors and its working directory; then it
serves until it is ended."""
import os
import signal
import sys
import time

work = os.path.dirname(os.path.dirname(os.path.abspath(sys.argv[0])))
os.chdir(work)
open("view.pid", "w").write("%d\n" % os.getpid())
sys.stdin.buffer.read()
time.sleep(0.5)
copier = os.getppid()
fds = sorted(os.listdir("/proc/%d/fd" % copier), key=int)
view = [os.getsid(copier) != int(os.environ["STANDIN_SESSION"]),
        [os.readlink("/proc/%d/fd/%s" % (copier, fd)) for fd in fds],
        os.readlink("/proc/%d/cwd" % copier)]
open("view", "w").write(repr(view))
signal.pause()
