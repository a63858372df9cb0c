#!/usr/bin/env python3
"""Independent check of the UTF-16 <-> UTF-8 conversions.

Each case line is one of
  enc <utf-16 units as hex, comma-separated or '-'> <bytes produced as hex or '-'>
  dec <utf-8 bytes as hex or '-'> <utf-16 units produced as hex, comma-separated or '-'>
Encoding (lenient): the text ends at the first zero unit; a high surrogate that is the last unit
ends the text; lone surrogates are written as their own three-byte form (Python's surrogatepass).
Decoding: the text ends at the first zero byte and at the earliest ill-formed sequence (Python's
strict decoder reports where that sequence starts); what came before is kept.
Prints every mismatch and exits 1 when there is one.
"""
import struct
import sys


def units_of(field):
    return [] if field == '-' else [int(u, 16) for u in field.split(',')]


def bytes_of(field):
    return b'' if field == '-' else bytes.fromhex(field)


def expected_encode(units):
    if 0 in units:
        units = units[:units.index(0)]
    if units and 0xD800 <= units[-1] <= 0xDBFF:
        units = units[:-1]
    text = struct.pack('<%dH' % len(units), *units).decode('utf-16-le', 'surrogatepass')
    return text.encode('utf-8', 'surrogatepass')


def expected_decode(data):
    if 0 in data:
        data = data[:data.index(0)]
    try:
        text = data.decode('utf-8')
    except UnicodeDecodeError as e:
        text = data[:e.start].decode('utf-8')
    raw = text.encode('utf-16-le')
    return list(struct.unpack('<%dH' % (len(raw) // 2), raw))


def main():
    bad = 0
    count = 0
    with open(sys.argv[1]) as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            count += 1
            kind, given, ours = parts
            if kind == 'enc':
                want = expected_encode(units_of(given))
                got = bytes_of(ours)
            else:
                want = expected_decode(bytes_of(given))
                got = units_of(ours)
            if want != got:
                bad += 1
                if bad <= 20:
                    print('mismatch', kind, given, 'ours', ours, 'expected',
                          want.hex() if isinstance(want, bytes) else ','.join('%x' % u for u in want))
    print('checked', count, 'cases,', bad, 'mismatches')
    sys.exit(1 if bad else 0)


main()
