# SPDX-License-Identifier: MIT
"""End-to-end cases for bad input: settings files that are no text file or no text at all,
and command-line values far longer than their buffers. Each row gives the behaviour the
program defines and must finish within the runner's timeout.

Standard output closed or full (/dev/full) is covered by the rows "closed standard output
fails the run" and "output to a full device fails the run" in cases_core.py, and UTF-16 with a
little-endian byte-order mark by "UTF-16 file is ignored" in cases_config.py.

Rows whose settings "file" is something else make it in their setup, at the name the
program will look at.
"""

import hashlib
import os

from cases_core import BANNER, BLANK_ROWS, DEFAULT_USE, USAGE, listing_en, model

SETTINGS = b"[QuorvelLandrix]\nPassLength=12\n"  # 31 bytes
DEFAULT_RUN = BANNER + b"\n(12345) You Passwd\t1P14MzK%\n"  # -v 12345 with the defaults


def verbose_run(line, seed=12345):
    return BANNER + b"\n(%d) You Passwd\t%s\n" % (seed, line)


def garbage(size, label):
    """Fixed pseudo-random bytes, the same on every machine."""
    out = b""
    counter = 0
    while len(out) < size:
        out += hashlib.sha256(b"%s %d" % (label, counter)).digest()
        counter += 1
    return out[:size]


def settings_made_by(make):
    """Row fields for a settings file that make(path) creates in the work directory."""
    def setup(work, build):
        make(os.path.join(work, build.settings_name()))

    return dict(ini=None, setup=[setup])


def link_to(target):
    return lambda path: os.symlink(target, path)


def sparse(size, head=SETTINGS):
    """A file of the given size that holds only head; the rest is a hole."""

    def make(path):
        with open(path, "wb") as f:
            f.write(head)
        os.truncate(path, size)
        if os.stat(path).st_blocks * 512 > 1 << 20:
            raise OSError("the temporary directory's file system keeps no sparse files")

    return make


# Binary garbage that the parser walks to its end: no zero byte and no 0xFF, which stop it.
WALKABLE = garbage(1 << 16, b"walk").replace(b"\0", b"\n").replace(b"\xff", b"\n")

UTF16_TEXT = "[QuorvelLandrix]\r\nPassLength=12\r\nUseClipboard\r\n"

LONG_USE = ("0123456789" * 13)[:127] + ("ABCDEFGHJKMNPQRSTUVWXYZ" * 4)[:73]  # 200 characters
LONG_PHRASE = ("Correct horse battery staple " * 4)[:100]
DIGITS_TABLE = b" " * 16 + b"0123456789" + b" " * 6 + b"\n" + BLANK_ROWS[33:]

CASES = [
    # Settings files that are no regular file. The look-up succeeds; what follows decides.
    dict(name="settings file is a directory: the open fails with EISDIR", args=["-v", 12345],
         **settings_made_by(os.mkdir), out=DEFAULT_RUN + b"errno=21\n", status=1,
         linux_only="the Windows C runtime reports EACCES for a directory"),
    dict(name="settings file is a directory: the open fails with EACCES", args=["-v", 12345],
         **settings_made_by(os.mkdir), out=DEFAULT_RUN + b"errno=13\n", status=1,
         windows_only="Linux reports EISDIR for a directory"),
    dict(name="settings file is a FIFO: size 0, nothing read, nothing waited for",
         args=["-v", 12345], **settings_made_by(os.mkfifo), out=DEFAULT_RUN, status=0,
         linux_only="Windows has no FIFO"),
    dict(name="settings file links to /dev/zero: size 0, read as empty", args=["-v", 12345],
         **settings_made_by(link_to("/dev/zero")), out=DEFAULT_RUN, status=0,
         linux_only="a Linux device behind the name"),
    dict(name="settings file links to /dev/urandom: size 0, read as empty", args=["-v", 12345],
         **settings_made_by(link_to("/dev/urandom")), out=DEFAULT_RUN, status=0,
         linux_only="a Linux device behind the name"),
] + [
    # Sizes beyond what the 32-bit buffer size can hold are ignored before any allocation,
    # although the file starts with settings that would change the length. The size must not
    # be cut to 32 bits on the way (MinGW's plain stat does that).
    dict(name="sparse settings file of %s is ignored" % what, args=["-v", 12345],
         **settings_made_by(sparse(size)), out=DEFAULT_RUN, status=0)
    for what, size in [
        ("3 GiB", 3 << 30),
        ("2^31 - 100 bytes (the rounded buffer size would overflow)", (1 << 31) - 100),
        ("2^32 + 31 bytes (31 bytes if the size were cut to 32 bits)", (1 << 32) + len(SETTINGS)),
    ]
] + [
    # Garbage and text in a foreign encoding.
    dict(name="binary garbage is ignored", args=["-v", 12345],
         ini=garbage(1 << 16, b"binary"), out=DEFAULT_RUN, status=0),
    dict(name="binary garbage after the settings leaves them applied", args=["-v", 12345],
         ini=SETTINGS + b"UseString=0123456789\n" + WALKABLE,
         out=verbose_run(model.generate(12345, 12, b"", b"0123456789", False).encode()),
         status=0),
    # A million of them (11 MB) take a fraction of a second; searching again for the '=' from
    # every line would take close to a minute.
    dict(name="many key lines without '=' finish promptly", args=["-v", 12345],
         ini=b"[QuorvelLandrix]\n" + b"PassLength\n" * 1000000, out=DEFAULT_RUN, status=0),
] + [
    dict(name="UTF-16 settings (%s) are ignored" % what, args=["-v", 12345],
         ini=data, out=DEFAULT_RUN, status=0)
    for what, data in [
        ("big-endian with byte-order mark", b"\xfe\xff" + UTF16_TEXT.encode("utf-16-be")),
        ("little-endian without byte-order mark", UTF16_TEXT.encode("utf-16-le")),
    ]
] + [
    # Command-line values longer than their buffers keep what fits.
    dict(name="use-string of 200 characters keeps the first 127", args=["-u", LONG_USE, 12345],
         out=BANNER + b"You Passwd\t" +
         model.generate(12345, 8, b"", LONG_USE[:127].encode(), False).encode() + b"\n",
         status=0),
    dict(name="use-string of 200 characters in the listing", args=["-m", "-u", LONG_USE],
         out=USAGE + listing_en(8, table=DIGITS_TABLE), status=0),
    dict(name="phrase of 100 characters keeps the first 19",
         args=["-p", LONG_PHRASE, "-s", 32, 12345],
         out=BANNER + b"You Passwd\t" +
         model.generate(12345, 32, LONG_PHRASE[:19].encode(), DEFAULT_USE, False).encode() +
         b"\n", status=0),
    dict(name="phrase of 100 characters in the listing", args=["-m", "-p", LONG_PHRASE],
         out=USAGE + listing_en(8, LONG_PHRASE[:19].encode()), status=0),
] + [
    # Newer C libraries read 0b as binary (12 here); the program reads 0 and a misfit, as it
    # always has, so the length is 6 on every system.
    dict(name="length %r is 0, not binary" % text, args=["-s", text, "-v", 12345],
         out=verbose_run(model.generate(12345, 6, b"", DEFAULT_USE, False).encode()), status=0)
    for text in ["0b1100", " +0B1100"]
]
