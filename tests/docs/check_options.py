#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the manual page lists exactly the options the program accepts.

The accepted options are found by running the program: for each letter a..z, an option the
program does not know shows the usage line and makes no password, while a known one makes a
password (or, for -m, the settings listing). The options that take a value are found by putting
the option before and after a seed: only an option that takes the next argument changes the
run when it comes first. The manual's options
(and which of them take a value) must be exactly these; so must the README's option table;
and the letters the usage line advertises must be among them.

    check_options.py --program build/dev/quorvel --manual man/quorvel.1 --readme README.md
"""

import argparse
import os
import re
import shutil
import string
import subprocess
import sys
import tempfile

LISTING = b"\n- PassLength= ["


def manual_options(path):
    """Letters of the option entries (.TP followed by .B or .BI) of the OPTIONS section,
    and the subset written with a value (.BI)."""
    lines = open(path, encoding="utf-8").read().splitlines()
    section, options, with_value = None, set(), set()
    for previous, line in zip(lines, lines[1:]):
        if line.startswith(".SH"):
            section = line[3:].strip()
        if section != "OPTIONS" or previous != ".TP":
            continue
        m = re.match(r"\.(B|BI) \\-([A-Za-z])\b", line)
        if m:
            options.add(m.group(2))
            if m.group(1) == "BI":
                with_value.add(m.group(2))
    return options, with_value


def readme_options(path):
    return set(re.findall(r"^\| `-([A-Za-z])", open(path, encoding="utf-8").read(), re.M))


class Program:
    def __init__(self, program):
        self.work = tempfile.mkdtemp()
        self.path = os.path.join(self.work, "quorvel")
        shutil.copy2(program, self.path)
        # An empty settings file, so the file cannot change what an option does.
        open(os.path.join(self.work, "quorvel.ini"), "wb").close()
        # No display: a clipboard-mode run must not reach the desktop of whoever runs this.
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY")}

    def run(self, *args):
        return subprocess.run([self.path, *args], cwd=self.work, env=self.env,
                              stdout=subprocess.PIPE, timeout=30).stdout

    def close(self):
        shutil.rmtree(self.work)


def accepted_options(program):
    accepted, with_value = set(), set()
    for letter in string.ascii_lowercase:
        out = program.run("-" + letter, "word", "1")
        if b"Usage: " not in out or LISTING in out:
            accepted.add(letter)
            # Before the seed, an option that takes a value takes the seed away.
            if program.run("-" + letter, "7") != program.run("7", "-" + letter):
                with_value.add(letter)
    return accepted, with_value


def usage_letters(program):
    m = re.search(rb"Usage: \S* -\[([a-z]*)\]", program.run("-?"))
    return set(m.group(1).decode()) if m else set()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--manual", required=True)
    parser.add_argument("--readme", required=True)
    args = parser.parse_args()

    program = Program(args.program)
    try:
        accepted, accepted_value = accepted_options(program)
        usage = usage_letters(program)
    finally:
        program.close()
    manual, manual_value = manual_options(args.manual)
    readme = readme_options(args.readme)

    failures = []

    def compare(what, listed, actual):
        if listed != actual:
            failures.append(f"{what}: listed {''.join(sorted(listed))}, "
                            f"program has {''.join(sorted(actual))}")

    compare("manual options", manual, accepted)
    compare("manual options with a value", manual_value, accepted_value)
    compare("README option table", readme, accepted)
    if not usage or not usage <= accepted:
        failures.append(f"usage line advertises {''.join(sorted(usage)) or 'nothing'}, "
                        f"program accepts {''.join(sorted(accepted))}")
    for failure in failures:
        print("FAIL", failure)
    checks = 4
    print(f"{checks - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
