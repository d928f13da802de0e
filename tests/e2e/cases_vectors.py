# SPDX-License-Identifier: MIT
"""End-to-end cases from the published test vectors (test-vectors/passwords.tsv).

Each row runs the program as a user would check a vector: seed -s length -p phrase -u use
(and -l for layout rows). Phrases and use-strings hold blanks, quotes, backslashes and empty
strings, so under wine this also checks that they reach the Windows program unchanged.
"""

import os

from cases_core import BANNER

VECTORS = os.path.join(os.path.dirname(__file__), "..", "..", "test-vectors", "passwords.tsv")
HEADER = "seed\tlength\tlayout\tphrase\tuse\tpassword\tpassword_hex"


def read_vectors(path):
    """(line number, seed, length, layout, phrase, use, password bytes) for each row."""
    rows, header_seen = [], False
    with open(path, "rb") as f:
        for number, raw in enumerate(f, 1):
            line = raw.decode("ascii").rstrip("\n").removesuffix("\r")
            if not line or line.startswith("#"):
                continue
            if not header_seen:
                assert line == HEADER, "%s:%d: unexpected header" % (path, number)
                header_seen = True
                continue
            seed, length, layout, phrase, use, _, hex_password = line.split("\t")
            rows.append((number, seed, length, layout == "1", phrase, use,
                         bytes.fromhex(hex_password)))
    return rows


CASES = [
    dict(name="line %d" % number,
         args=[seed, "-s", length, "-p", phrase, "-u", use] + (["-l"] if layout else []),
         out=BANNER + b"You Passwd\t" + password + b"\n", status=0)
    for number, seed, length, layout, phrase, use, password in read_vectors(VECTORS)
]
