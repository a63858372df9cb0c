#!/usr/bin/env python3
"""Independent builder of the built-in default persistent block (the 1720-byte header of
"calc.settings"), from its field table: every byte not given a default is zero.

argv[1] is a file holding our default block as one hex line. Exits 1 on a mismatch, printing the
offsets that differ.
"""
import struct
import sys

LIGHT = [0x0000, 0x77BD, 0x7FFF, 0x77DE, 0x573F, 0x637F, 0x4631, 0x739C]


def defaults():
    b = bytearray(1720)
    struct.pack_into('<I', b, 0, 106)       # layout version
    struct.pack_into('<I', b, 4, 0x101)     # brightness
    struct.pack_into('<i', b, 24, 4)        # HDigits
    struct.pack_into('<i', b, 28, 1)        # language English
    struct.pack_into('<B', b, 32, 8)        # light theme, accent 4
    struct.pack_into('<8H', b, 34, *LIGHT)  # theme colours
    struct.pack_into('<I', b, 472, 0x1C)    # flag word
    struct.pack_into('<i', b, 1508, 3)      # default font size
    struct.pack_into('<I', b, 1576, 0xFFFFFFFF)
    struct.pack_into('<I', b, 1584, 0xFFFFFFFF)  # statistics word
    struct.pack_into('<I', b, 1588, 0xFF000)
    struct.pack_into('<b', b, 1699, 32)     # Bits
    struct.pack_into('<B', b, 1700, 3)      # Base
    struct.pack_into('<B', b, 1712, 1)      # Home settings bits
    return bytes(b)


def main():
    ours = bytes.fromhex(open(sys.argv[1]).read().strip())
    want = defaults()
    if len(ours) != len(want):
        print('length', len(ours), 'expected', len(want))
        sys.exit(1)
    diff = [i for i in range(len(want)) if ours[i] != want[i]]
    for i in diff[:40]:
        print('offset %d: ours %02x expected %02x' % (i, ours[i], want[i]))
    print('checked 1720 bytes,', len(diff), 'differ')
    sys.exit(1 if diff else 0)


main()
