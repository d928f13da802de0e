#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""An independent model of the password generator, written from its rules alone.

It exists to cross-check the C++ generator: both must produce the same password for every
seed, length, pass phrase, use-string and layout flag. It also writes passwords.tsv.
"""

LAYOUT_MASK = 0x7E0000005F0003F1
DEFAULT_USE = "!#$%,.0123456789ABCDEFGH JKLMN PQRSTUVWXYZabcdefghijk mnopqrstuvwxyz"
CLASSES = [(0x01, 33, 15), (0x02, 48, 10), (0x04, 58, 7), (0x08, 65, 26),
           (0x10, 91, 6), (0x20, 97, 26), (0x40, 123, 4)]


def char_table(use: bytes, layout: bool) -> list:
    table = [0x20] * 128
    table[127] = 0
    for c in use[:128]:
        if c in (0, 10):
            break
        if not 0x21 <= c <= 0x7E:
            continue
        if layout and (c >= 123 or (34 <= c <= 96 and (LAYOUT_MASK >> (c - 34)) & 1)):
            continue
        table[c] = c
    return table


def class_mask(data, n: int) -> int:
    mask = 0
    for c in data[:max(n, 0)]:
        if c in (0, 0xFF):
            break
        if 0x20 < c < 0x7F:
            for bit, first, size in CLASSES:
                if first <= c < first + size:
                    mask |= bit
    return mask


def generate(seed: int, length: int, phrase: bytes, use: bytes, layout: bool) -> str:
    table = char_table(use, layout)
    state = [seed & 0xFFFFFFFF]

    def step():
        state[0] = (state[0] * 1103515245 + 12345) & 0xFFFFFFFF
        return state[0]

    def pick(requested, mix):
        v = 0
        for t in range(127):
            v = (((step() >> 16) ^ (mix if t < 34 else 0)) + 33) & 0x7F
            for bit, first, size in CLASSES:
                if requested & bit:
                    v = first + v % size
                    break
            if table[v] > 0x20:
                return v
        return v

    avail = class_mask(table, 128)

    def guide(ch, fallback):
        if avail & 0x08:
            if 48 <= ch <= 57:
                return 0x02
            if 65 <= ch <= 90:
                return 0x08
        if avail & 0x20 and 97 <= ch <= 122:
            return 0x20
        return fallback

    buf = [0] * 33
    n = len(phrase)
    for pos in range(length - 1, -1, -1):
        if pos == 0:
            buf[0] = pick(0x02 if n == 0 else guide(phrase[0], 0x02), 0)
        elif pos >= n:
            buf[pos] = pick(0, 0)
        elif pos % 2:
            buf[pos] = pick(0, phrase[pos])
        else:
            buf[pos] = pick(guide(phrase[pos], 0), 0)
    for _ in range(5 * length):
        text_len = buf.index(0)
        have = class_mask(buf, 33)
        if text_len == length and have == avail:
            break
        r = (step() >> 16) & 0x7FFF
        buf[r % length] = pick(avail & ~have, 0)
    return bytes(buf[:buf.index(0)]).decode("latin-1")


if __name__ == "__main__":
    import sys
    print(generate(int(sys.argv[1]), int(sys.argv[2]), sys.argv[3].encode(), sys.argv[4].encode(),
                   sys.argv[5] == "1"))
