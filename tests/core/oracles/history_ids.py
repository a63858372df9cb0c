#!/usr/bin/env python3
"""Reads the history ids from the header of a "calc.settings" file, written from the layout of
the persistent block: the algebraic history's count at 476 and the RPN stack's at 480, then 128
ids of each list at 484 + 4i and 996 + 4i, little-endian, newest first.

argv[1] is the file. Prints one line per list: its name, its count, then kind,form,scroll,number
of each entry in use.
"""
import struct
import sys


def entry(word):
    return "%d,%d,%d,%d" % (word & 1, (word >> 1) & 3, (word >> 3) & 0xFFFF, word >> 19)


def main():
    data = open(sys.argv[1], "rb").read()
    if len(data) < 1508:
        print("short header: %d bytes" % len(data))
        return 1
    home_count, rpn_count = struct.unpack_from("<ii", data, 476)
    for name, count, at in (("home", home_count, 484), ("rpn", rpn_count, 996)):
        ids = struct.unpack_from("<128I", data, at)
        print(" ".join([name, str(count)] + [entry(w) for w in ids[:max(0, min(count, 128))]]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
