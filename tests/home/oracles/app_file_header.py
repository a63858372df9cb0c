#!/usr/bin/env python3
"""App files, written from the tables of the app header and of the checkable-equation template.

Header mode: argv[1] holds the six words of the app header (app index, layout version, angle,
number format, digits, complex mode) on one line; prints the 24 little-endian bytes as hex.

Reader mode (argv[2] == "read"): argv[1] holds lines "<app name>|<path of its .kvapp file>". Each
file is read as the 24-byte little-endian header, then records {u32 length, bytes}; the records are
checked against the app's row of the template (record 0's length, no heap word stored in it, one
record per definition slot, the extra records) and a summary is printed, one line a field:
  <app> header <index> <version>
  <app> xmin <value>
  <app> check <bits>
  <app> colour <entry> <rrggbb>       (entries whose colour bytes are not all zero)
  <app> slots <one character a slot: x holds a value, - empty>
  <app> list <values>                 (the NumIndep list)
  <app> column <k> <values>           (the statistics apps' columns that hold values)
  <app> solve <length> <hex>          (Solve's app buffer)
Any fault prints "error: ..." and the exit code is 1."""
import struct
import sys
from decimal import Decimal

# app: (index, record 0 bytes, slots from, entries x expressions, extra kind, extra byte)
TEMPLATE = {
    'Function': (0, 448, 180, 10, 'list', 436),
    'Solve': (1, 408, 180, 10, 'solve', 392),
    'Zevuruzuro 1Riv': (2, 552, 160, 10, 'columns', 472),
    'Zirudurozi 2Rev': (3, 640, 160, 15, 'columns', 280),
    'Parametric': (5, 496, 180, 20, 'list', 484),
    'Polar': (6, 416, 180, 10, 'list', 404),
    'Sequence': (7, 632, 180, 30, 'list', 620),
    'Razedevi Vivoduzo': (17, 456, 180, 10, 'list', 356),
}
COLUMNS = 10

errors = []


def fail(text):
    errors.append(text)


def u32(b, at):
    return struct.unpack_from('<I', b, at)[0]


def bcd_real(b):
    """A 16-byte real: count, type byte, kind, exponent, 16 BCD nibbles (d14 in bits 56-59)."""
    kind = struct.unpack_from('<b', b, 3)[0]
    exponent = struct.unpack_from('<i', b, 4)[0]
    mantissa = struct.unpack_from('<Q', b, 8)[0]
    digits = ''.join(str((mantissa >> (4 * i)) & 15) for i in range(14, -1, -1))
    value = Decimal(digits[0] + '.' + digits[1:]).scaleb(exponent)
    return -value if kind == -1 else value


def packed_real(word):
    """An 8-byte packed real: kind nibble, digits d14 ... d3, 12-bit exponent."""
    nibble = word >> 60
    digits = ''.join(str((word >> (32 + 4 * i)) & 15) for i in range(6, -1, -1))
    digits += ''.join(str((word >> (12 + 4 * i)) & 15) for i in range(4, -1, -1))
    exponent = word & 0xFFF
    if exponent >= 0x800:
        exponent -= 0x1000
    value = Decimal(digits[0] + '.' + digits[1:]).scaleb(exponent)
    return -value if nibble == 9 else value


def text(value):
    return format(value.normalize(), 'f')


def reals(record):
    if len(record) % 8:
        fail('a list record of %d bytes' % len(record))
    words = struct.unpack_from('<%dQ' % (len(record) // 8), record)
    return ' '.join(text(packed_real(w)) for w in words)


def read(app, path):
    index, head_bytes, slots_from, slots, extra_kind, extra = TEMPLATE[app]
    data = open(path, 'rb').read()
    if len(data) < 24:
        fail('%s: %d bytes, no header' % (app, len(data)))
        return
    words = struct.unpack_from('<6I', data, 0)
    print('%s header %d %d' % (app, words[0], words[1]))
    if words[0] != index:
        fail('%s: app index %d' % (app, words[0]))
    records = []
    at = 24
    while at < len(data):
        if at + 4 > len(data):
            fail('%s: a length cut short at %d' % (app, at))
            return
        n = u32(data, at)
        if at + 4 + n > len(data):
            fail('%s: record %d runs past the end' % (app, len(records)))
            return
        records.append(data[at + 4:at + 4 + n])
        at += 4 + n
    extras = {'list': 1, 'solve': 2, 'columns': COLUMNS}[extra_kind]
    if len(records) != 1 + slots + extras:
        fail('%s: %d records, the template has %d' % (app, len(records), 1 + slots + extras))
        return
    head = records[0]
    if len(head) != head_bytes:
        fail('%s: record 0 of %d bytes' % (app, len(head)))
        return
    # The words that hold heap data in memory are stored as 0.
    heap = list(range(slots_from, slots_from + 8 * slots))
    if extra_kind == 'list':
        heap += range(extra + 4, extra + 8)
    elif extra_kind == 'columns':
        for k in range(COLUMNS):
            heap += range(extra + 8 * k + 4, extra + 8 * k + 8)
    else:
        heap += range(extra + 8, extra + 12)
    stored = [at for at in heap if at < len(head) and head[at]]
    if stored:
        fail('%s: heap bytes stored at %s' % (app, stored[:8]))
    print('%s xmin %s' % (app, text(bcd_real(head[0:16]))))
    print('%s check %d' % (app, u32(head, 132) & 0x3FF))
    for entry in range(10):
        colour = head[140 + 4 * entry:143 + 4 * entry]
        if any(colour):
            print('%s colour %d %s' % (app, entry, colour.hex()))
    print('%s slots %s' % (app, ''.join('x' if r else '-' for r in records[1:1 + slots])))
    rest = records[1 + slots:]
    if extra_kind == 'list':
        if len(rest[0]) != 8 * u32(head, extra):
            fail('%s: list record of %d bytes for a count of %d' % (app, len(rest[0]), u32(head, extra)))
        print('%s list %s' % (app, reals(rest[0])))
    elif extra_kind == 'columns':
        for k in range(COLUMNS):
            count = u32(head, extra + 8 * k)
            if len(rest[k]) != 8 * count:
                fail('%s: column %d record of %d bytes for a count of %d' % (app, k, len(rest[k]), count))
            if count:
                print('%s column %d %s' % (app, k, reals(rest[k])))
    else:
        if len(rest[0]) != 4 or u32(rest[0], 0) != len(rest[1]):
            fail('%s: record 11 does not give record 12\'s length' % app)
        print('%s solve %d %s' % (app, len(rest[1]), rest[1].hex()))


def main():
    if len(sys.argv) > 2 and sys.argv[2] == 'read':
        for line in open(sys.argv[1], encoding='utf-8'):
            if line.strip():
                app, path = line.rstrip('\n').split('|')
                read(app, path)
        for e in errors:
            print('error: ' + e)
        return 1 if errors else 0
    words = [int(w) for w in open(sys.argv[1]).read().split()]
    print(struct.pack('<6I', *words).hex())
    return 0


sys.exit(main())
