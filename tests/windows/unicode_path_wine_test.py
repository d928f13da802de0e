#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Windows build in a folder whose name the ANSI code page cannot spell, under wine: the
program at 日本語のフォルダ\\パスワード.exe must find パスワード.ini beside it and show its own
name as UTF-8. The manifest's UTF-8 code page makes argv[0] and the C runtime's file names
UTF-8; without it they arrive with question marks and the file is not found (errno=2).

    unicode_path_wine_test.py --program build/windows/quorvel.exe \
                              --wine-env build/windows/wine-env --wine wine

Runs in the shared wine of the Windows tests, with LANG=C.UTF-8 (wine's own ANSI code page is
then not UTF-8, so only the manifest can make it so).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

TIMEOUT = 60  # a hang detector only
FOLDER, NAME = "日本語のフォルダ", "パスワード"
SETTINGS = b"[QuorvelLandrix]\nPassLength=12\nPassPhrase=Tea for 2\n"

# name, arguments, what standard output must hold
CASES = [
    ("settings read", ["-v", "5"], None),
    ("usage line", ["-x"], ("Usage: %s.exe -[elmpsuv]\r\n" % NAME).encode()),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--wine-env", required=True)
    parser.add_argument("--wine", required=True)
    options = parser.parse_args()
    env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8")
    problems = []

    with tempfile.TemporaryDirectory(prefix="quorvel-path-") as work:
        # The same settings beside a copy in an ASCII folder give what the run must print.
        plain_dir, named_dir = os.path.join(work, "plain"), os.path.join(work, FOLDER)
        os.mkdir(plain_dir)
        os.mkdir(named_dir)
        plain = shutil.copy2(options.program, os.path.join(plain_dir, "quorvel.exe"))
        named = shutil.copy2(options.program, os.path.join(named_dir, NAME + ".exe"))
        for program in (plain, named):
            with open(program[:-4] + ".ini", "wb") as f:
                f.write(SETTINGS)

        def run(program, args):
            with tempfile.TemporaryFile() as out:
                status = subprocess.run([os.path.abspath(options.wine_env), options.wine,
                                         program] + args, env=env, stdin=subprocess.DEVNULL,
                                        stdout=out, stderr=subprocess.DEVNULL,
                                        timeout=TIMEOUT).returncode
                out.seek(0)
                return out.read(), status

        for name, args, holds in CASES:
            expected, expected_status = run(plain, args)
            if holds is not None:
                expected = expected.replace(b"quorvel.exe", NAME.encode() + b".exe")
            out, status = run(named, args)
            if (out, status) != (expected, expected_status) or expected_status != 0:
                problems.append("%s: printed %r, status %d; expected %r, status 0"
                                % (name, out, status, expected))
            if holds is not None and holds not in out:
                problems.append("%s: %r does not hold %r" % (name, out, holds))
            password = re.search(rb"You Passwd\t(\S*)\r\n", out)
            if holds is None and (password is None or len(password[1]) != 12):
                problems.append("%s: no 12-character password (PassLength=12) in %r"
                                % (name, out))

    for problem in problems:
        print("FAIL " + problem)
    print("ok   %s\\%s.exe reads %s.ini and names itself in UTF-8" % (FOLDER, NAME, NAME)
          if not problems else "%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
