# SPDX-License-Identifier: MIT
"""End-to-end cases from the manual page: every command in the EXAMPLES section of
man/quorvel.1 runs as a row, with its exact output.

The commands are read from the manual itself; EXPECTED gives the output of each, and the table
refuses to load when the manual and EXPECTED do not list the same commands. Every bold text in
an example's description (what the manual says the command prints) must also be part of that
output, so neither the commands nor what the manual says about them can drift from the program.
"""

import os
import shlex

from cases_config import table_rows
from cases_core import BANNER, DEFAULT_USE, USAGE, listing_en, model, password

MANUAL = os.path.join(os.path.dirname(__file__), "..", "..", "man", "quorvel.1")

# The roff escapes the examples use, as the characters a terminal shows.
ESCAPES = {"\\-": "-", "\\(dq": '"', "\\(aq": "'", "\\(ga": "`", "\\(ha": "^", "\\(ti": "~",
           "\\e": "\\", "\\&": ""}


def roff_text(text):
    for escape, shown in ESCAPES.items():
        text = text.replace(escape, shown)
    return text


def macro_arguments(line):
    """The arguments of a macro line such as .BR "a b" c: blank-separated, a pair of double
    quotes holding blanks."""
    arguments, current, quoted, i = [], None, False, 0
    while i < len(line):
        c = line[i]
        if quoted and line.startswith('""', i):
            current += '"'
            i += 1
        elif c == '"':
            quoted = not quoted
            current = current if current is not None else ""
        elif c == " " and not quoted:
            if current is not None:
                arguments.append(current)
            current = None
        else:
            current = (current or "") + c
        i += 1
    if current is not None:
        arguments.append(current)
    return [roff_text(a) for a in arguments]


def read_examples(path):
    """(command, [bold texts of its description]) for each tagged paragraph of EXAMPLES."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = lines.index(".SH EXAMPLES") + 1
    end = next(i for i in range(start, len(lines)) if lines[i].startswith(".SH "))
    examples = []
    expect_tag = False
    for line in lines[start:end]:
        macro, _, rest = line.partition(" ")
        if macro == ".TP":
            expect_tag = True
        elif expect_tag:
            assert macro == ".B", "an example's tag is a .B line: %r" % line
            examples.append((" ".join(macro_arguments(rest)), []))
            expect_tag = False
        elif examples and macro in (".B", ".BR", ".BI"):
            arguments = macro_arguments(rest)
            examples[-1][1].extend(arguments if macro == ".B" else arguments[0::2])
    return examples


EXPECTED = {
    "quorvel -v 12345":
        BANNER + b"\n(12345) You Passwd\t" +
        model.generate(12345, 8, b"", DEFAULT_USE, False).encode() + b"\n",
    'quorvel -s 16 -p "Tea for 2" 4711':
        password(model.generate(4711, 16, b"Tea for 2", DEFAULT_USE, False).encode()),
    "quorvel -m -l":
        USAGE + listing_en(8, table=table_rows(DEFAULT_USE, layout=True)),
}

EXAMPLES = read_examples(MANUAL)
_shown = [command for command, _ in EXAMPLES]
assert sorted(_shown) == sorted(EXPECTED), (
    "the manual's examples %r and the rows %r differ" % (_shown, sorted(EXPECTED)))


def says(texts):
    """The bold texts of the description appear in the output."""

    def check(out):
        missing = [t for t in texts if t.encode() not in out]
        return "the manual says it prints %r, which is not in the output" % missing if missing \
            else None

    return check


CASES = []
for command, bold in EXAMPLES:
    words = shlex.split(command)
    assert words[0] == "quorvel", "an example starts the program: %r" % command
    CASES.append(dict(name="manual: %s" % command, args=words[1:], out=EXPECTED[command],
                      check=says(bold), status=0))
