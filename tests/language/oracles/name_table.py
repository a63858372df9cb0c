#!/usr/bin/env python3
"""Builds a program's name table from its layout: four counts (a 32-bit count of the first group,
a 16-bit count of the second group, a 16-bit word that is not counted, a 16-bit count of the view
entries, a 16-bit count of a fourth group), then the entries of the four groups in that order, each
a pair of zero-terminated UTF-16 strings whose first string starts with one marker unit before its
text. Everything little-endian.

argv[1] holds one entry a line: group (0-3) | marker | first text | second text.
Prints the table's bytes as one hex line.
"""
import struct
import sys


def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def main():
    groups = [[], [], [], []]
    for line in open(sys.argv[1], encoding="utf-8"):
        line = line.rstrip("\n")
        if not line:
            continue
        group, marker, first, second = line.split("|")
        groups[int(group)].append((marker + first, second))
    out = struct.pack("<IHHHH", len(groups[0]), len(groups[1]), 0, len(groups[2]), len(groups[3]))
    for group in groups:
        for first, second in group:
            out += utf16z(first) + utf16z(second)
    print(out.hex())
    return 0


if __name__ == "__main__":
    sys.exit(main())
