#!/usr/bin/env python3
"""Packs update items with struct as the 562-byte record is laid out and compares them with the
tool's encoding. Each case line: group address offset length flag crc path display hex-bytes
(path and display as hex of their text, '-' for empty). Prints 'ok' or the first difference."""
import struct
import sys

LAYOUT = struct.Struct('<IIQQQ261s261sIH2x')
assert LAYOUT.size == 562


def text(field):
    return b'' if field == '-' else bytes.fromhex(field)


def main():
    for number, line in enumerate(open(sys.argv[1]), 1):
        f = line.split()
        group, address, offset, length, flag, crc = (int(x, 0) for x in f[:6])
        expected = LAYOUT.pack(562, group, address, offset, length, text(f[6]), text(f[7]), flag, crc)
        got = bytes.fromhex(f[8])
        if got != expected:
            at = next(i for i in range(562) if i >= len(got) or got[i] != expected[i])
            print('case %d: byte %d is %s, expected %02x' % (number, at, got[at:at + 1].hex() or 'missing', expected[at]))
            sys.exit(1)
        if struct.unpack_from('<I', got, 554)[0] != flag or struct.unpack_from('<H', got, 558)[0] != crc:
            print('case %d: flag or CRC misplaced' % number)
            sys.exit(1)
    print('ok')


main()
