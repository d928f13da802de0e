#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""keeper_view.py --- a tool in the foreground that looks at its parent, the keeper, half a
second after it started, and notes (in the file "view") whether the keeper is out of the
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
keeper = os.getppid()
fds = sorted(os.listdir("/proc/%d/fd" % keeper), key=int)
view = [os.getsid(keeper) != int(os.environ["STANDIN_SESSION"]),
        [os.readlink("/proc/%d/fd/%s" % (keeper, fd)) for fd in fds],
        os.readlink("/proc/%d/cwd" % keeper)]
open("view", "w").write(repr(view))
signal.pause()
