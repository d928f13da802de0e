#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Every source, build and script file of the repository names its licence in an SPDX line
within its first lines, so that a file copied out of the tree still says under which terms.

    check_licence.py --root SOURCE_DIR

Files whose format has no comments (JSON, the test vectors, the Debian changelog and copyright
file, LICENSE itself) are not looked at. Outside a git checkout there is nothing to list, and
the check is skipped (exit status 77).
"""

import argparse
import os
import subprocess
import sys

TAG = "SPDX-License-Identifier: MIT"
CHECKED_ENDINGS = (".c", ".cpp", ".h", ".py", ".sh", ".cmake", ".in", ".js", ".mjs", ".css",
                   ".html", ".map", ".1", "CMakeLists.txt", ".ci/run")
UNCOMMENTED = ("package.json.in",)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    root = parser.parse_args().root
    try:
        listed = subprocess.run(["git", "-C", root, "ls-files", "-z"], capture_output=True,
                                check=True).stdout.decode().split("\0")
    except (OSError, subprocess.CalledProcessError):
        print("SKIP: not a git checkout, no file list")
        return 77
    missing = []
    for name in filter(None, listed):
        if not name.endswith(CHECKED_ENDINGS) or name.endswith(UNCOMMENTED):
            continue
        path = os.path.join(root, name)
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            head = [f.readline() for _ in range(3)]
        if not any(TAG in line for line in head):
            missing.append(name)
    for name in missing:
        print("FAIL no '%s' line at the top of %s" % (TAG, name))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
