#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the seed corpora of the fuzz targets from the end-to-end tables.

Every settings file a row gives as bytes seeds config_text_fuzz; every row's settings text
(up to its first zero byte, which ends it for the program too) and argument vector, program
path first, all separated by zero bytes, seed run_sequence_fuzz. Files are named by their
contents, so writing again adds only what is new.

    make_corpus.py OUT_DIR      (writes OUT_DIR/config_text_fuzz and OUT_DIR/run_sequence_fuzz)
"""

import glob
import hashlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(HERE, "..", "tests", "e2e")
sys.path.insert(0, E2E)
import runner  # noqa: E402


def write(directory, data):
    os.makedirs(directory, exist_ok=True)
    path = os.path.join(directory, hashlib.sha1(data).hexdigest())
    if not os.path.exists(path):
        with open(path, "wb") as f:
            f.write(data)


def to_bytes(value):
    return value if isinstance(value, bytes) else str(value).encode()


def main():
    out = sys.argv[1]
    for table in sorted(glob.glob(os.path.join(E2E, "cases_*.py"))):
        for case in runner.load_table(table):
            settings = case.get("ini", b"")
            settings = settings if isinstance(settings, bytes) else b""
            if settings:
                write(os.path.join(out, "config_text_fuzz"), settings)
            run = [settings.split(b"\0")[0], case.get("argv0", "quorvel")] + case.get("args", [])
            write(os.path.join(out, "run_sequence_fuzz"), b"\0".join(map(to_bytes, run)))
    # The targets also start from the smallest inputs.
    write(os.path.join(out, "config_text_fuzz"), b"[QuorvelLandrix]\n")
    write(os.path.join(out, "run_sequence_fuzz"), b"\0quorvel")


if __name__ == "__main__":
    main()
