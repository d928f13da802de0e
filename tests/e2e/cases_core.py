# SPDX-License-Identifier: MIT
"""End-to-end cases for the command line, the output lines and the exit status.

Each row: name, args, and what to expect: "out" (exact bytes; {name} stands for the program
name the usage line shows) or "match" (a regular expression), "status", and an optional
"check" on the output. "argv0" picks the program path a native run is started with (or an
emulated one, where the emulator can set it). "stdout" says where standard output goes (pipe
unless it says otherwise; see runner.py). Every row runs beside an empty settings file unless
it says ini=None (no file).
"""

import os
import re
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "test-vectors"))
import model  # noqa: E402

# The version as the public header writes it, the one place it is written.
with open(os.path.join(os.path.dirname(__file__), "..", "..", "include", "quorvel", "quorvel.h"),
          "rb") as f:
    VERSION = re.search(rb'\n#define QUORVEL_VERSION_STRING "([0-9.]+)"', f.read()).group(1)
BANNER = (b"QuorvelLandrix  Ver." + VERSION + b"\t\n"
          b"Reproducible passwords: the same seed always gives the same password.\n")
USAGE = BANNER + b"Usage: {name} -[elmpsuv]\n"
DEFAULT_USE = model.DEFAULT_USE.encode()

OPTIONS_EN = (b"-e\t\teasy-mode\n-l\t\tlayout-mode\n-m\t\tdisplay use-string\n"
              b"-p <str>\tpass-phrase\n-s <n>\t\tstring-length\n-u <str>\tuse-string\n"
              b"-v\t\tverbose\n")
OPTIONS_JA = ("-e\t\t単純モード(オートのみ)\n-l\t\tキーボード共通レイアウトモード\n"
              "-m\t\t指定文字の確認表示\n-p <str>\tパスフレーズ指定\n-s <n>\t\t文字長指定\n"
              "-u <str>\t出現文字指定\n-v\t\t詳細表示\n").encode()
DEFAULT_TABLE = (b" ! #$%      , . 0123456789      \n"
                 b" ABCDEFGH JKLMN PQRSTUVWXYZ     \n"
                 b" abcdefghijk mnopqrstuvwxyz    \n")
NO_FILE = b"errno=2\n"  # these program paths name a settings file that is not there
BLANK_ROWS = b" " * 32 + b"\n" + b" " * 32 + b"\n" + b" " * 31 + b"\n"


def listing_en(length, phrase=b"", table=DEFAULT_TABLE):
    return b"\n- PassLength= [%d] -\n- PassPhrase= [%s] -\n- UseString -\n" % (
        length, phrase) + table


def password(line):
    return BANNER + b"You Passwd\t" + line + b"\n"


def clock_seed_reproduces(length, easy=False):
    """The printed clock seed, given back, must give the printed password."""

    def check(out):
        found = re.search(rb"\n\((\d+)\) You Passwd\t(\S+)\n", out)
        if not found:
            return "no seed line in %r" % out
        seed, line = int(found[1]), found[2].decode()
        if easy and seed > 999:
            return "easy-mode seed %d is above 999" % seed
        if not easy and seed > 2147451879:
            return "clock seed %d is out of range" % seed
        if model.generate(seed, length, b"", DEFAULT_USE, False) != line:
            return "seed %d does not reproduce %s" % (seed, line)
        return None

    return check


def clock_seed_is_now(out):
    """A clock seed holds the milliseconds and the low 16 bits of the seconds since 1970: they
    must agree with this machine's clock (wine's system time is the host's)."""
    now = int(time.time()) & 0xFFFF
    found = re.search(rb"\n\((\d+)\) You Passwd\t", out)
    if not found:
        return "no seed line in %r" % out
    seed = int(found[1])
    if seed & 0x7FFF > 999:
        return "clock seed %d holds %d milliseconds" % (seed, seed & 0x7FFF)
    if (now - (seed >> 15)) % 0x10000 > 5:
        return "clock seed %d is from second %d, the clock reads %d (mod 65536)" % (
            seed, seed >> 15, now)
    return None


def clock_seed_not(binary):
    """The seed text reads as 0, so the printed seed is a clock seed of this moment, and not
    the value a C library that reads 0b as binary would give."""

    def check(out):
        found = re.search(rb"\n\((-?\d+)\) You Passwd\t", out)
        if found and int(found[1]) == binary:
            return "the seed text was read as binary %d" % binary
        return clock_seed_is_now(out) or clock_seed_reproduces(8)(out)

    return check


def verbose_password(seed, length=8, phrase=b"", use=DEFAULT_USE):
    return BANNER + b"\n(%d) You Passwd\t%s\n" % (
        seed, model.generate(seed, length, phrase, use, False).encode())


# Phrase bytes at the edges of the classes Guide steers to (digits, upper-case and lower-case
# letters) and the bytes just outside them, at an even position of the phrase. Digits and
# upper-case letters steer only when the table holds upper-case letters.
GUIDE_EDGES = "/09:@AZ[`az{"
NO_UPPER_USE = b"!#$%,.0123456789abcdefghijkmnopqrstuvwxyz"

CASES = [
    # Seeds and reproduction
    dict(name="seed argument", args=[12345], out=password(b"1P14MzK%"), status=0),
    dict(name="no settings file reports ENOENT", args=[12345], ini=None,
         out=password(b"1P14MzK%") + b"errno=2\n", status=1),
    dict(name="no settings file, clock seed", args=[], ini=None,
         match=BANNER + rb"You Passwd\t[!#$%,.0-9A-HJ-NP-Za-km-z]{8}\nerrno=2\n", status=1),
    dict(name="a later ERANGE replaces ENOENT", args=["-s", "99999999999", 12345], ini=None,
         out=password(b"7#Tek5VW2JmV6i1ZrzXgL#UM%P14MNK%") + b"errno=34\n", status=1),
    dict(name="verbose prints the seed", args=["-v", 123],
         out=BANNER + b"\n(123) You Passwd\t5geMYm%h\n", status=0),
    dict(name="hexadecimal seed", args=["0x7B"], out=password(b"5geMYm%h"), status=0),
    dict(name="octal seed", args=["0173"], out=password(b"5geMYm%h"), status=0),
    dict(name="later seed replaces an earlier one", args=[12, 34], out=password(b"416c,bXw")),
    dict(name="blank before a minus makes a seed", args=[" -5", "-v"],
         out=BANNER + b"\n(-5) You Passwd\t5Cr%e0PA\n", status=0),
    dict(name="the clock seed follows the system clock", args=["-v"], check=clock_seed_is_now,
         status=0),
    dict(name="clock seed when none is given", args=["-v"],
         check=clock_seed_reproduces(8), status=0),
    dict(name="a later non-number seed means the clock", args=["-v", 123, "abc"],
         check=clock_seed_reproduces(8), status=0),
    dict(name="easy mode seeds stay below 1000", args=["-e", "-v"],
         check=clock_seed_reproduces(8, easy=True), status=0),
    dict(name="long option words count by their letter", args=["-verbose", "-S", 6, 777],
         out=BANNER + b"\n(777) You Passwd\t0Sjys!\n"),
    dict(name="-o changes nothing", args=["-o", 12345], out=password(b"1P14MzK%")),
] + [
    # Each switch given twice: a switch toggles, so twice is as never; a second bad option
    # still shows the usage; a value option given twice keeps the later value.
    dict(name="twice %s" % what, args=args, status=0, **expected)
    for what, args, expected in [
        ("-c is not clipboard mode", ["-c", "-c", 12345], dict(out=password(b"1P14MzK%"))),
        ("-e is not easy mode: the clock seed holds the seconds", ["-e", "-e", "-v"],
         dict(check=clock_seed_is_now)),
        ("-j is the English listing", ["-j", "-j", "-m"], dict(out=USAGE + listing_en(8))),
        ("-l keeps layout-sensitive symbols", ["-l", "-l", "-m", "-u", '!"#'],
         dict(out=USAGE + listing_en(8, table=b' !"#' + b" " * 28 + BLANK_ROWS[32:]))),
        ("-m prints a password", ["-m", "-m", 12345], dict(out=password(b"1P14MzK%"))),
        ("-v is not verbose", ["-v", "-v", 12345], dict(out=password(b"1P14MzK%"))),
        ("-v, once in capitals, is not verbose", ["-v", "-V", 12345],
         dict(out=password(b"1P14MzK%"))),
        ("-o changes nothing", ["-o", "-o", 12345], dict(out=password(b"1P14MzK%"))),
        ("a bad option still shows the usage", ["-x", "-x", 12345], dict(out=USAGE)),
        ("two different bad options show the usage", ["-x", "-y", 12345], dict(out=USAGE)),
        ("-p keeps the later phrase", ["-p", "first", "-p", "ab:d", "-v", 12345],
         dict(out=BANNER + b"\n(12345) You Passwd\tbn15MNK%\n")),
        ("-s keeps the later length", ["-s", 12, "-s", 6, 777], dict(out=password(b"0Sjys!"))),
        ("-u keeps the later set", ["-u", "abc", "-u", "0123456789", "-s", 6, 4242],
         dict(out=password(b"742356"))),
    ]
] + [
    # Length clamp and numeric conversion
    dict(name="length 5 gives 6", args=["-s", 5, 777], out=password(b"0Sjys!")),
    dict(name="length 33 gives 32", args=["-s", 33, 777],
         out=password(b"5Q7G9VrY9kw5NTx.ugpF.6wh6uxSjysF")),
    dict(name="negative length gives 32", args=["-s", -3, 777],
         out=password(b"5Q7G9VrY9kw5NTx.ugpF.6wh6uxSjysF")),
    dict(name="hexadecimal length", args=["-s", "0x10", 777], out=password(b"8gpF.6wh6uxSjysF")),
] + [
    # Prefixes that look binary. C libraries that follow C23 read 0b as binary; the program
    # reads the classic way on every system: the 0, then a misfit. (As a length, 0b101 read as
    # 5 would clamp to 6 all the same; 0b111 and -0b1 tell the readings apart.) Only a 0 makes
    # the prefix: 9b is 9 and a misfit.
    dict(name="seed %r is 0: the clock seed" % text, args=["-v", text],
         check=clock_seed_not(binary), status=0)
    for text, binary in [("0b101", 5), (" -0b1", -1), ("0B11", 3)]
] + [
    dict(name="seed %r is %d" % (text, seed), args=["-v", text], out=verbose_password(seed),
         status=0)
    for text, seed in [("10b", 10), ("0xb", 11), ("0Xb1", 177)]
] + [
    dict(name="length %r is %d" % (text, length), args=["-s", text, "-v", 12345],
         out=verbose_password(12345, length), status=0)
    for text, length in [("0b101", 6), ("0b111", 6), ("10b", 10), ("9b", 9), ("0xb", 11),
                         (" -0b1", 6)]
] + [
    dict(name="a word as length gives 6", args=["-s", "many", 777], out=password(b"0Sjys!")),
    dict(name="length beyond 32 bits clamps and reports ERANGE", args=["-s", 2147483648, 1],
         out=password(b"2woJG.ndW0zm9#XPvuyBs4wzKzh0wRug") + b"errno=34\n", status=1),
    dict(name="length 4294967295 clamps like a 32-bit strtol", args=["-s", 4294967295, 1],
         out=password(b"2woJG.ndW0zm9#XPvuyBs4wzKzh0wRug") + b"errno=34\n", status=1),
    dict(name="seed below -2147483648 clamps and reports ERANGE", args=["-v", " -2147483649"],
         out=BANNER + b"\n(-2147483648) You Passwd\t" +
         model.generate(2**31, 8, b"", DEFAULT_USE, False).encode() + b"\nerrno=34\n",
         status=1),

] + [
    # Pass phrase bytes at the class edges, at the even position 2 ("ab?d"), guiding or not
    dict(name="phrase byte %r at an even position, %s" % (edge, what),
         args=["-v", "-p", "ab%sd" % edge, "-u", use, 12345],
         out=verbose_password(12345, 8, b"ab%sd" % edge.encode(), use), status=0)
    for what, use in [("upper-case letters in the table", DEFAULT_USE),
                      ("no upper-case letters in the table", NO_UPPER_USE)]
    for edge in GUIDE_EDGES
] + [
    dict(name="a phrase byte just outside the digits steers nothing",
         args=["-v", "-p", "ab:d", 12345], out=BANNER + b"\n(12345) You Passwd\tbn15MNK%\n",
         status=0),

    # Options that take a value
    dict(name="-p takes an argument that begins with '-'", args=[5, "-p", "-x"],
         out=password(b"1B%z6MYr")),
    dict(name="one-class use-string", args=["-u", "0123456789", "-s", 6, 4242],
         out=password(b"742356")),
    dict(name="value option last is ignored: -s", args=[12345, "-s"], out=password(b"1P14MzK%")),
    dict(name="value option last is ignored: -p", args=[12345, "-p"], out=password(b"1P14MzK%")),
    dict(name="value option last is ignored: -u", args=[12345, "-u"], out=password(b"1P14MzK%")),
    dict(name="clipboard mode shows asterisks", args=["-c", "-s", 12, 99],
         out=password(b"*" * 12), status=0),

    # Usage and settings listing
    dict(name="unknown option shows the usage", args=["-x", 12345], out=USAGE, status=0),
    dict(name="a lone '-' shows the usage", args=["-"], out=USAGE, status=0),
    dict(name="a negative number is an option", args=["-1"], out=USAGE, status=0),
    dict(name="-v -x adds the option list", args=["-v", "-x"], out=USAGE + OPTIONS_EN),
    dict(name="-m shows the settings", args=["-m"], out=USAGE + listing_en(8)),
    dict(name="-m -v shows options and settings", args=["-m", "-v"],
         out=USAGE + OPTIONS_EN + listing_en(8)),
    dict(name="-m -j shows the Japanese listing", args=["-m", "-j", "-v", "-p", "pass word"],
         out=USAGE + OPTIONS_JA + ("\n- パスワード文字長= [8] -\n- パスフレーズ= [pass word] -\n"
                                   "- 使われる文字の一覧 -\n").encode() + DEFAULT_TABLE),
    dict(name="-m shows the clamped length: 3", args=["-m", "-s", 3], out=USAGE + listing_en(6)),
    dict(name="-m shows the clamped length: 40", args=["-m", "-s", 40],
         out=USAGE + listing_en(32)),
    dict(name="-m with layout mode drops layout-sensitive symbols",
         args=["-m", "-l", "-u", '!"#', "-p", " x"],
         out=USAGE + listing_en(8, b" x", b" ! #" + b" " * 28 + BLANK_ROWS[32:])),
    dict(name="-m with an empty use-string", args=["-m", "-u", ""],
         out=USAGE + listing_en(8, table=BLANK_ROWS)),

    # Program name from argv[0]
    dict(name="name after the last backslash", argv0="a\\b/c.exe", args=["-x"],
         name_shown="b/c.exe", out=USAGE + NO_FILE, status=1),
    dict(name="name after the last slash", argv0="/usr/local/bin/quorvel", args=["-x"],
         out=USAGE + NO_FILE, status=1),
    dict(name="path ending in a backslash shows no name", argv0="C:\\tools\\", args=["-x"],
         name_shown="", out=USAGE + NO_FILE, status=1),

    # Where standard output goes must not change the run
    dict(name="output to a file", args=[12345], stdout="file", out=password(b"1P14MzK%"),
         status=0),
    dict(name="output to /dev/null", args=[12345], stdout="devnull", status=0),
    # Under wine the Windows C runtime sees /dev/full as a character device (unbuffered, the
    # write fails with ENOSPC) and a closed descriptor as an invalid handle (EBADF).
    dict(name="output to a full device fails the run", args=[12345], stdout="full", status=1),
    dict(name="closed standard output fails the run", args=[12345], stdout="closed", status=1),
    # A reader that has gone: SIGPIPE at its default ends the run by that signal, as it ends
    # any filter (a shell reports 128 + 13); with SIGPIPE ignored the write fails with EPIPE and
    # the run ends with status 1, its errno line lost with the output.
    dict(name="output to a pipe whose reader has gone: ended by SIGPIPE", args=[12345],
         stdout="reader-gone", status=-signal.SIGPIPE, linux_only="Windows has no SIGPIPE"),
    dict(name="output to a pipe whose reader has gone, SIGPIPE ignored, fails the run",
         args=[12345], stdout="reader-gone", sigpipe="ignored", status=1),
    dict(name="output to a terminal", args=["-v", 12345], stdout="tty",
         out=BANNER + b"\n(12345) You Passwd\t1P14MzK%\n", status=0,
         linux_only="wine draws its console on a terminal, with escape sequences"),
    dict(name="output to a terminal that has hung up fails the run", args=[12345],
         stdout="tty-hangup", status=1),
]
