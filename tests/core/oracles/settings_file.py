#!/usr/bin/env python3
"""Independent builder of the 84-byte "settings" file, from its field table.

  offset 0  u32  CRC of bytes 4..83
  offset 4  u32  version 2
  offset 8  u32  language 1..7
  offset 12 64 B name: UTF-16LE, at most 31 units and a zero unit, the rest zero
  offset 76 u32  theme (bit 0 dark)
  offset 80 u32  accent 0..5

CRC: reflected CRC-32 of the polynomial 0xEDB88320 with the standard 256-entry table,
register = table[(register ^ byte) & 0xFF] ^ (register >> 8), started at the given value, no
final inversion.

Each case line is JSON: {"language": n, "theme": t, "accent": a, "name": [UTF-16 units],
"ours": hex of our 84 bytes} or {"crc_of": hex data, "ours": our CRC as a number}.
argv[2] is the start value (hex). Prints every mismatch, exits 1 when there is one.
"""
import json
import struct
import sys
import zlib


def make_table():
    table = []
    for n in range(256):
        c = n
        for _ in range(8):
            c = (0xEDB88320 ^ (c >> 1)) if c & 1 else (c >> 1)
        table.append(c)
    return table


TABLE = make_table()


def crc(data, start):
    reg = start
    for b in data:
        reg = TABLE[(reg ^ b) & 0xFF] ^ (reg >> 8)
    return reg


def build(case, start):
    units = list(case['name'])
    if 0 in units:
        units = units[:units.index(0)]
    units = units[:31]
    units += [0] * (32 - len(units))
    body = struct.pack('<II', 2, case['language'])
    body += struct.pack('<32H', *units)
    body += struct.pack('<II', case['theme'] & 1, case['accent'])
    assert len(body) == 80
    return struct.pack('<I', crc(body, start)) + body


def main():
    start = int(sys.argv[2], 16)
    # The table is the standard one: with the usual start and final inversion it is zlib's CRC.
    probe = b'123456789'
    assert crc(probe, 0xFFFFFFFF) ^ 0xFFFFFFFF == zlib.crc32(probe) == 0xCBF43926
    bad = 0
    count = 0
    with open(sys.argv[1]) as f:
        for line in f:
            if not line.strip():
                continue
            case = json.loads(line)
            count += 1
            if 'crc_of' in case:
                want = crc(bytes.fromhex(case['crc_of']), start)
                if want != case['ours']:
                    bad += 1
                    print('crc mismatch for %s: ours %08x expected %08x' % (case['crc_of'][:40], case['ours'], want))
                continue
            want = build(case, start).hex()
            if want != case['ours']:
                bad += 1
                print('mismatch: %r\n  ours     %s\n  expected %s' % (
                    {k: case[k] for k in ('language', 'theme', 'accent')}, case['ours'], want))
    print('checked', count, 'cases,', bad, 'mismatches')
    sys.exit(1 if bad else 0)


main()
