#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes passwords.tsv, the published test vectors, from the model of the generator.

    python3 test-vectors/make_vectors.py > test-vectors/passwords.tsv

The rows are drawn from a fixed random sequence, so running this again gives the same file.
See README.md for the format.
"""

import random
import string

import model

PRINTABLE = "".join(chr(c) for c in range(0x20, 0x7F))  # blank included
CLASS_SETS = {
    "PunctA": "!\"#$%&'()*+,-./",
    "Digit": string.digits,
    "PunctB": ":;<=>?@",
    "Upper": string.ascii_uppercase,
    "PunctC": "[\\]^_`",
    "Lower": string.ascii_lowercase,
    "PunctD": "{|}~",
}
SYMBOLS = "".join(c for c in PRINTABLE if not c.isalnum() and c != " ")
# Phrases and use-strings that a format or a command line could easily get wrong.
AWKWARD_PHRASES = ["", " ", "  lead", "trail  ", "#hash", "a\\b", "\\", "end\\", '"', 'say "hi"',
                   "'quoted'", "-p", "-", "tab\\tlike", "%d%s", "a b c", "x" * 19,
                   " " * 19, "\\\\\"", "{}[]()<>"]
AWKWARD_USES = ["", " ", "\\", '"', " # ", "\\\"\\", "a\\b c\"d", "-u", "--",
                "  abc  ", "#", "%%%%"]


def escape(password):
    """The password as readable text: \\\\ for a backslash, \\xNN for any byte not in 0x21..0x7E."""
    out = []
    for c in password.encode("latin-1"):
        if c == 0x5C:
            out.append("\\\\")
        elif 0x21 <= c <= 0x7E:
            out.append(chr(c))
        else:
            out.append("\\x%02x" % c)
    return "".join(out)


def text(rng, alphabet, low, high):
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(low, high)))


def rows():
    rng = random.Random(20261222)

    def seed():
        return rng.choice([rng.randint(1, 999), rng.randint(1, 2**31 - 1)])

    def length():
        return rng.randint(6, 32)

    def phrase():
        return rng.choice(["", text(rng, PRINTABLE, 1, 19), text(rng, string.ascii_letters +
                                                                  string.digits, 1, 19)])

    # Every length with the default set, with and without a phrase, with and without layout.
    for n in range(6, 33):
        yield seed(), n, n % 2, phrase() if n % 3 else "", model.DEFAULT_USE
    for n in range(6, 33, 2):
        yield seed(), n, 0, "", model.DEFAULT_USE
    # The seeds at the ends of the command line's range.
    for s in (1, 2, 2**31 - 1, 2**31 - 2):
        yield s, 8, 0, "", model.DEFAULT_USE
        yield s, 32, 1, "Aa1!", PRINTABLE
    # One class alone, whole and in part.
    for name, chars in CLASS_SETS.items():
        for layout in (0, 1):
            yield seed(), length(), layout, phrase(), chars
            yield seed(), length(), layout, phrase(), "".join(rng.sample(chars, max(1, len(chars) // 3)))
    # Letters only (the phrase steers positions to upper or lower case), digits and letters.
    for layout in (0, 1):
        for use in (string.ascii_letters, string.ascii_lowercase + string.ascii_uppercase[:5],
                    string.ascii_letters + string.digits):
            yield seed(), length(), layout, text(rng, string.ascii_letters + string.digits, 0, 19), use
            yield seed(), length(), layout, phrase(), use
    # Empty sets: nothing allowed, by an empty use-string, blanks only, or layout removing all.
    for use, layout in (("", 0), ("", 1), (" " * 10, 0), ("\"&'()*+:;<=>@[\\]^_`{|}~", 1),
                        ("{|}~", 1)):
        for _ in range(4):
            yield seed(), length(), layout, phrase(), use
    # Phrases of symbols only, long phrases, and phrases longer than the password.
    for _ in range(16):
        yield seed(), length(), rng.randint(0, 1), text(rng, SYMBOLS, 1, 19), rng.choice(
            [model.DEFAULT_USE, PRINTABLE, SYMBOLS, string.ascii_letters + "!#"])
    for _ in range(12):
        yield seed(), rng.randint(6, 12), rng.randint(0, 1), text(rng, PRINTABLE, 19, 19), rng.choice(
            [model.DEFAULT_USE, PRINTABLE])
    # Symbols only as the set; all printable characters; long use-strings with repeats.
    for layout in (0, 1):
        for _ in range(3):
            yield seed(), length(), layout, phrase(), SYMBOLS
            yield seed(), length(), layout, phrase(), PRINTABLE
            yield seed(), length(), layout, phrase(), text(rng, PRINTABLE, 100, 127)
    # Awkward texts for a file format or a command line.
    for p in AWKWARD_PHRASES:
        yield seed(), length(), 0, p, rng.choice([model.DEFAULT_USE, PRINTABLE])
    for u in AWKWARD_USES:
        yield seed(), length(), rng.randint(0, 1), rng.choice(AWKWARD_PHRASES), u
    # Mixed sets drawn at random.
    for _ in range(40):
        yield seed(), length(), rng.randint(0, 1), phrase(), text(rng, PRINTABLE, 1, 40)


def main():
    print("# QuorvelLandrix published test vectors; the format is described in README.md.")
    print("# Made by make_vectors.py from model.py; checked against both builds in CI.")
    print("seed\tlength\tlayout\tphrase\tuse\tpassword\tpassword_hex")
    for s, n, layout, p, u in rows():
        assert len(p) <= 19 and len(u) <= 127 and "\t" not in p + u
        pw = model.generate(s, n, p.encode(), u.encode(), layout == 1)
        print("%d\t%d\t%d\t%s\t%s\t%s\t%s" % (s, n, layout, p, u, escape(pw),
                                               pw.encode("latin-1").hex()))


if __name__ == "__main__":
    main()
