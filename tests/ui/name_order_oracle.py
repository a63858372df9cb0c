#!/usr/bin/env python3
"""Prints the names given as arguments in the order of the library's name sort: the first unit that
differs decides once a-z are folded to upper case (no other character is folded); a name that is a
prefix of another sorts first; equal names keep their order."""
import sys


def key(name):
    units = name.encode("utf-16-le")
    codes = [units[i] | units[i + 1] << 8 for i in range(0, len(units), 2)]
    return [c - 32 if 0x61 <= c <= 0x7A else c for c in codes]


for name in sorted(sys.argv[1:], key=key):
    print(name)
