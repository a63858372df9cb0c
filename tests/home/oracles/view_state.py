#!/usr/bin/env python3
"""Builds the entry line's record in a view's state stream from its layout: one byte, shown (1 when
the line is not hidden); when shown, a 32-bit count (text length plus one), that many UTF-16 units
(the terminator counted) and the 32-bit cursor; then a 32-bit word of the font-kind flags (bit 0
small, bit 1 large). Everything little-endian.

argv[1] holds one case a line: shown cursor fonts text-as-hex-units (comma-separated, may be empty).
Prints the bytes of each case as one hex line.
"""
import struct
import sys


def record(shown, cursor, fonts, units):
    out = struct.pack("<B", shown)
    if shown:
        out += struct.pack("<I", len(units) + 1)
        out += struct.pack("<%dH" % (len(units) + 1), *(units + [0]))
        out += struct.pack("<i", cursor)
    out += struct.pack("<I", fonts)
    return out


def main():
    for line in open(sys.argv[1]):
        w = line.split()
        if len(w) < 3:
            continue
        units = [int(u, 16) for u in w[3].split(",")] if len(w) > 3 else []
        print(record(int(w[0]), int(w[1]), int(w[2]), units).hex())
    return 0


if __name__ == "__main__":
    sys.exit(main())
