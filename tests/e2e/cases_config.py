# SPDX-License-Identifier: MIT
"""End-to-end cases for the settings file beside the program: small byte fixtures, and the
command line overriding and toggling what the file set. Rows as in cases_core.py; "ini" holds
the settings file's bytes (None: no file), "ini_name" another file name, "program_file" the
name the program is copied as (under wine the only way to choose what argv[0] ends in).
"""

import os
import stat

from cases_core import BANNER, DEFAULT_USE, USAGE, model, password

HEADER = b"[QuorvelLandrix]\n"
USE = b"abcdefghjkmnpqrstuvwxyzACDEFGHJKLMNPQRTUVWXY3479"
TYPICAL = (b"# settings for the password generator\r\n[QuorvelLandrix]\r\nPassLength=12\r\n"
           b"PassPhrase=Tea for 2\r\nUseString=" + USE + b"\r\nUseClipboard\r\n")


def made(seed, length=8, phrase=b"", use=DEFAULT_USE, layout=False):
    return password(model.generate(seed, length, phrase, use, layout).encode("latin-1"))


def table_rows(use, layout=False):
    table = model.char_table(use, layout)
    rows = b""
    for first in (32, 64, 96):
        row = bytes(table[first:first + 32])
        rows += row.split(b"\0")[0] + b"\n"
    return rows


def read_only(work, build):
    os.chmod(os.path.join(work, build.settings_name()), stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)


CASES = [
    # The typical file, and the command line over it
    dict(name="typical file: length, phrase, set and clipboard", ini=TYPICAL, args=[42],
         out=password(b"*" * 12), status=0),
    dict(name="-c toggles the file's clipboard mode off", ini=TYPICAL, args=["-c", 42],
         out=made(42, 12, b"Tea for 2", USE), status=0),
    dict(name="-m lists what the file set", ini=TYPICAL, args=["-m"],
         out=USAGE + b"\n- PassLength= [12] -\n- PassPhrase= [Tea for 2] -\n- UseString -\n" +
         table_rows(USE)),
    dict(name="command line overrides the file", ini=TYPICAL,
         args=["-c", "-s", 10, "-p", "other", "-u", "0123456789", 42],
         out=made(42, 10, b"other", b"0123456789")),
    dict(name="layout mode applies to the file's set", ini=HEADER + b"UseString=!\"#$%&'abc\n",
         args=["-l", "-m"], out=USAGE + b"\n- PassLength= [8] -\n- PassPhrase= [] -\n"
         b"- UseString -\n" + table_rows(b"!\"#$%&'abc", True)),

    # Line ends, encodings and odd bytes
    dict(name="LF line ends", ini=HEADER + b"PassLength=10\nPassPhrase=pass\n", args=[7],
         out=made(7, 10, b"pass")),
    dict(name="CR LF keeps CR out of the phrase", ini=HEADER.replace(b"\n", b"\r\n") +
         b"PassPhrase=pass\r\nPassLength=10\r\n", args=[7], out=made(7, 10, b"pass")),
    dict(name="CR only is one line: nothing read", ini=b"[QuorvelLandrix]\rPassLength=10\r",
         args=[7], out=made(7)),
    dict(name="UTF-8 byte-order mark is skipped", ini=b"\xef\xbb\xbf" + HEADER +
         b"PassLength=10\n", args=[7], out=made(7, 10)),
    dict(name="bytes of 0x80 and above before a key are skipped like blanks",
         ini=HEADER + b"\x80\xa0\xfe PassLength=10\n", args=[7], out=made(7, 10)),
    dict(name="UTF-16 file is ignored", ini="\ufeff[QuorvelLandrix]\r\nPassLength=10\r\n"
         .encode("utf-16-le"), args=[7], out=made(7)),
    dict(name="0xFF at a line start ends the file", ini=HEADER + b"PassLength=10\n\xffUseClipboard\n",
         args=[7], out=made(7, 10)),
    dict(name="0xFF inside a value ends the value", ini=HEADER + b"PassPhrase=pa\xffss\n"
         b"PassLength=10\n", args=[7], out=made(7, 10, b"pa")),
    dict(name="a zero byte ends the file", ini=HEADER + b"PassLength=10\n\0UseClipboard\n",
         args=[7], out=made(7, 10)),

    # Keys and sections
    dict(name="keys before the section are ignored", ini=b"PassLength=10\nUseClipboard\n" + HEADER,
         args=[7], out=made(7)),
    dict(name="keys after another header are still read", ini=HEADER + b"[Other]\nPassLength=10\n",
         args=[7], out=made(7, 10)),
    dict(name="lower-case keys are ignored", ini=HEADER + b"passlength=10\nuseclipboard\n",
         args=[7], out=made(7)),
] + [
    # A key matches as a prefix of the line, but over its whole length.
    dict(name="%r, one letter short, is no key" % line.decode(), ini=HEADER + line + b"\n",
         args=[7], out=made(7))
    for line in [b"PassLengt=12", b"PassPhras=x", b"UseStrin=abc", b"UseClipboar"]
] + [
    # A key alone, with no '=' after it anywhere in the file, has no value: nothing changes.
    dict(name="%r alone, with no '=' in the file, changes nothing" % key.decode(),
         ini=HEADER + key + b"\n", args=[7], out=made(7))
    for key in [b"PassLength", b"PassPhrase", b"UseString"]
] + [
    # '!' is the first byte above a blank: it starts a line that is no key, not a blank to pass.
    dict(name="a line starting with '!' is no key", ini=HEADER + b"!PassLength=12\n", args=[7],
         out=made(7)),
    # A line of one byte ends at the line feed right after it; the next line is a line of its own.
    dict(name="a key after a one-byte line", ini=HEADER + b"#\nPassLength=10\nx\nPassPhrase=ab\n",
         args=[7], out=made(7, 10, b"ab")),
    dict(name="a value on the next line", ini=HEADER + b"PassLength=\n  14\n", args=[7],
         out=made(7, 14)),
    dict(name="repeated UseClipboard toggles each time",
         ini=HEADER + b"UseClipboard\nUseClipboard=no\nUseClipboard\n", args=[7],
         out=password(b"********")),
    dict(name="the file's length is clamped", ini=HEADER + b"PassLength=3\n", args=["-m"],
         out=USAGE + b"\n- PassLength= [6] -\n- PassPhrase= [] -\n- UseString -\n" +
         table_rows(DEFAULT_USE)),
    dict(name="an out-of-range length in the file reports ERANGE",
         ini=HEADER + b"PassLength=4294967296\n", args=[7], out=made(7, 32) + b"errno=34\n",
         status=1),

    # Finding the file
    dict(name="a file for another program name is not read", ini_name="other.ini",
         ini=HEADER + b"PassLength=10\n", args=[7], out=made(7) + b"errno=2\n", status=1),
    dict(name="program named with .EXE reads .ini", argv0="quorvel.EXE", ini_name="quorvel.ini",
         program_file="quorvel.EXE", ini=HEADER + b"PassLength=10\n", args=[7],
         out=made(7, 10)),
    # Under wine argv[0] is Z:\...\Tool.exe: the usage line and the file name both come from it.
    dict(name="another program name shows in the usage and names the file", argv0="Tool.exe",
         program_file="Tool.exe", ini_name="Tool.ini", ini=HEADER + b"PassLength=10\n",
         args=["-m"], name_shown="Tool.exe",
         out=USAGE + b"\n- PassLength= [10] -\n- PassPhrase= [] -\n- UseString -\n" +
         table_rows(DEFAULT_USE)),
    dict(name="program started by a relative path", argv0="./quorvel",
         ini=HEADER + b"PassLength=10\n", args=[7], out=made(7, 10)),
    dict(name="a file that cannot be opened for writing is not read", unprivileged=True,
         ini=HEADER + b"PassLength=10\n", setup=[read_only], args=[7],
         out=made(7) + b"errno=13\n", status=1,
         linux_only="wine lets root open a read-only file for writing, and will not run as "
                     "another user in a prefix root owns"),
]
