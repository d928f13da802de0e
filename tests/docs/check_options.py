#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Checks that the manual page and the README describe exactly the options the program accepts.

The accepted options are found by running the program: for each letter a..z, an option the
program does not know shows the usage line and makes no password, while a known one makes a
password (or, for -m, the settings listing). The options that take a value are found by putting
the option before and after a seed: only an option that takes the next argument changes the
run when it comes first. Against these:
- the manual's OPTIONS entries and its SYNOPSIS (which of them take a value, too);
- the README's synopsis, which must read exactly as the manual's, and its option table;
- the value names: the same in the manual's entries, its synopsis and the README's table;
- the program's own usage output: the letters the usage line advertises, and the option list
  of -m -v with the options it shows taking a value.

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
    """The option entries (.TP followed by .B or .BI) of the OPTIONS section: letter -> the
    value's name (.BI), or None."""
    lines = open(path, encoding="utf-8").read().splitlines()
    section, options = None, {}
    for previous, line in zip(lines, lines[1:]):
        if line.startswith(".SH"):
            section = line[3:].strip()
        if section != "OPTIONS" or previous != ".TP":
            continue
        m = re.match(r'\.(B|BI) \\-([A-Za-z])\b(?: "\s*(\w+)")?', line)
        if m:
            options[m.group(2)] = m.group(3) if m.group(1) == "BI" else None
    return options


def roff_text(line):
    """A font macro line as it reads: .B, .RB, .IR and the like join their arguments."""
    macro, _, rest = line.partition(" ")
    if macro not in (".B", ".I", ".R", ".RB", ".RI", ".BR", ".IR", ".BI", ".IB"):
        raise ValueError("unexpected line in the SYNOPSIS: " + line)
    words = re.findall(r'"([^"]*)"|(\S+)', rest)
    return "".join(quoted or bare for quoted, bare in words).replace("\\-", "-")


def manual_synopsis(path):
    """The SYNOPSIS section as one line of text."""
    lines = open(path, encoding="utf-8").read().splitlines()
    start = lines.index(".SH SYNOPSIS") + 1
    end = next(i for i in range(start, len(lines)) if lines[i].startswith(".SH"))
    return " ".join(roff_text(line) for line in lines[start:end])


def readme_synopsis(path):
    """The command line in the first code block of the README's Usage section."""
    text = open(path, encoding="utf-8").read()
    m = re.search(r"^## Usage\n+```\n(quorvel [^\n]*)\n```", text, re.M)
    return m.group(1) if m else ""


def synopsis_options(synopsis):
    """letter -> the value's name, or None, of each [-x] or [-x name] in a synopsis."""
    return {letter: name or None
            for letter, name in re.findall(r"\[-([A-Za-z])(?: (\w+))?\]", synopsis)}


def readme_options(path):
    """The README's option table: letter -> the value's name, or None."""
    rows = re.findall(r"^\| `-([A-Za-z])(?: (\w+))?`", open(path, encoding="utf-8").read(), re.M)
    return {letter: name or None for letter, name in rows}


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


def option_list(program):
    """The option list the program prints with -m -v: letter -> whether it shows a value."""
    rows = re.findall(rb"^-([a-z])( <\w+>)?\t", program.run("-m", "-v"), re.M)
    return {letter.decode(): bool(value) for letter, value in rows}


def with_value(options):
    return {letter for letter, name in options.items() if name}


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
        listed = option_list(program)
    finally:
        program.close()
    manual = manual_options(args.manual)
    readme = readme_options(args.readme)
    synopsis = manual_synopsis(args.manual)
    readme_line = readme_synopsis(args.readme)
    in_synopsis = synopsis_options(synopsis)

    checks, failures = 0, []

    def check(what, holds, detail):
        nonlocal checks
        checks += 1
        if not holds:
            failures.append(f"{what}: {detail}")

    def compare(what, listed_letters, actual):
        check(what, listed_letters == actual,
              f"listed {''.join(sorted(listed_letters))}, program has {''.join(sorted(actual))}")

    compare("manual options", set(manual), accepted)
    compare("manual options with a value", with_value(manual), accepted_value)
    compare("manual synopsis", set(in_synopsis), accepted)
    compare("manual synopsis options with a value", with_value(in_synopsis), accepted_value)
    check("manual synopsis names the seed", synopsis.startswith("quorvel [seed] "), synopsis)
    check("manual synopsis value names", in_synopsis == manual,
          f"synopsis {in_synopsis}, OPTIONS {manual}")
    check("README synopsis", readme_line == synopsis,
          f"README has {readme_line!r}, the manual {synopsis!r}")
    compare("README option table", set(readme), accepted)
    check("README option table value names", readme == manual,
          f"README {readme}, manual {manual}")
    check("usage line", usage and usage <= accepted,
          f"advertises {''.join(sorted(usage)) or 'nothing'}, "
          f"program accepts {''.join(sorted(accepted))}")
    check("option list", listed and set(listed) <= accepted,
          f"lists {''.join(sorted(listed)) or 'nothing'}, "
          f"program accepts {''.join(sorted(accepted))}")
    compare("option list options with a value", {k for k, v in listed.items() if v},
            accepted_value & set(listed))
    for failure in failures:
        print("FAIL", failure)
    print(f"{checks - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
