#!/usr/bin/env python3
"""Independent builder of a "calc.settings" file from its record table.

Header: the 1720-byte persistent block (defaults as in settings_block.py), with the counts of app
entries (offset 468), home history (476) and RPN history (480). Then records, each a u32 length and
its bytes, in this order:
  1 app entries: name UTF-16LE, a zero unit, the sort key as two u16 (low half first)
  2 home history values, 3 RPN history values (opaque bytes here)
  4 current view: i32 app index, i32 view code (or empty)
  5-9 text slots: UTF-16LE with terminator, or empty
  10 clipboard: u32 kind, u32 sub-kind, u32 length, contents
  11 Ans, 12 RPN Ans (opaque bytes)
  13 program names, 14 note names: each with a zero unit, then one more zero unit
  15 u32 N; 16 N entries of a 64-byte name and 4 zero bytes; 17 N values
  18 held document (length word at offset 72), 19 its list part:
     u32 value, u32 n, n u32, u32 m, m texts with terminators
argv[1]: where to write the file. Prints nothing on success.
"""
import struct
import sys

LIGHT = [0x0000, 0x77BD, 0x7FFF, 0x77DE, 0x573F, 0x637F, 0x4631, 0x739C]


def header(apps, home, rpn):
    b = bytearray(1720)
    struct.pack_into('<I', b, 0, 106)
    struct.pack_into('<I', b, 4, 0x101)
    struct.pack_into('<i', b, 24, 4)
    struct.pack_into('<i', b, 28, 5)        # Spanish
    struct.pack_into('<B', b, 32, 1 | 3 << 1)  # dark, accent 3
    struct.pack_into('<8H', b, 34, *LIGHT)
    struct.pack_into('<i', b, 468, apps)
    struct.pack_into('<I', b, 472, 0x1C | 2 << 7)  # RPN entry
    struct.pack_into('<i', b, 476, home)
    struct.pack_into('<i', b, 480, rpn)
    struct.pack_into('<i', b, 1508, 3)
    struct.pack_into('<64s', b, 1512, 'Aula'.encode('utf-16-le'))
    struct.pack_into('<I', b, 1576, 0xFFFFFFFF)
    struct.pack_into('<I', b, 1584, 0xFFFFFFFF)
    struct.pack_into('<I', b, 1588, 0xFF000)
    struct.pack_into('<b', b, 1699, -16)
    struct.pack_into('<B', b, 1700, 3)
    struct.pack_into('<B', b, 1712, 1)
    return bytes(b)


def text(s):
    return s.encode('utf-16-le') + b'\0\0'


def record(b):
    return struct.pack('<I', len(b)) + b


def main():
    apps = [('Function', 3), ('Mes stats', 0xFFFF)]
    home = [b'\x01\x02\x03', b'\x04']
    rpn = [b'\x05\x06']
    out = header(len(apps), len(home), len(rpn))
    for name, key in apps:
        out += record(text(name) + struct.pack('<HH', key & 0xFFFF, key >> 16))
    for v in home + rpn:
        out += record(v)
    out += record(struct.pack('<ii', 4, 2))
    for t in ['1+1', '', '', 'x\u00b2', '']:
        out += record(text(t) if t else b'')
    clip = text('copi\u00e9')
    out += record(struct.pack('<III', 0, 0, len(clip)) + clip)
    out += record(b'\x10\x00\x10\x00')
    out += record(b'\x16\x00\x10\x01')
    out += record(text('P1') + text('Second') + b'\0\0')
    out += record(b'\0\0')
    users = [('speed', b'\xaa'), ('t', b'')]
    out += record(struct.pack('<I', len(users)))
    out += record(b''.join(n.encode('utf-16-le').ljust(64, b'\0') + b'\0' * 4 for n, _ in users))
    for _, v in users:
        out += record(v)
    held = bytearray(b'\x5a' * 88)
    struct.pack_into('<I', held, 0, 0)       # pointer fields as the file keeps them
    struct.pack_into('<I', held, 76, 0)
    struct.pack_into('<I', held, 72, len(held))
    out += record(bytes(held))
    out += record(struct.pack('<III', 9, 2, 1) + struct.pack('<I', 4) + struct.pack('<I', 2)
                  + text('one') + text('') )
    with open(sys.argv[1], 'wb') as f:
        f.write(out)


main()
