#!/usr/bin/env python3
"""Clipboard entries of a copied list of values (kind 2, sub-kind 1), written with struct.

Entry: u32 kind 2, u32 sub-kind 1, u32 length of what follows; the printed text (UTF-16, 0, padded
to an even number of units); six u16 {columns, rows, first row, first column, count, paste mode};
then per item a 36-byte record whose first u32 holds flags (1 a content value follows, 2 a computed
value follows) and the values in the value stream's form:
  real  (16 bytes): u16 count, u8 type 0x10 (real, heap), i8 kind 1, i32 exponent, u64 BCD digits
  error (8 bytes):  u16 count, u8 type 0x15 (error, heap), u8 code, u32 level

  clipboard_list_entry.py   lines "NAME HEX"
"""
import struct


def real(digit):
    return struct.pack("<HBbiQ", 0, 0x10, 1, 0, digit << 56)


def error(code):
    return struct.pack("<HBBI", 0, 0x15, code, 0)


def item(flags, *values):
    return struct.pack("<I", flags) + bytes(32) + b"".join(values)


def entry(text, items, count=None, cut=0):
    units = text.encode("utf-16-le") + b"\0\0"
    if (len(units) // 2) % 2:
        units += b"\0\0"
    body = units + struct.pack("<6H", 1, len(items), 0, 0, len(items) if count is None else count, 1)
    body += b"".join(items)
    if cut:
        body = body[:-cut]
    return struct.pack("<III", 2, 1, len(body)) + body


CASES = {
    "two": entry("1,2", [item(1, real(1)), item(1, real(2))]),
    "empty": entry("", []),
    "last_computed_only": entry("1", [item(1, real(1)), item(2, real(5))]),
    "content_and_computed": entry("1", [item(3, real(1), real(7)), item(1, real(2))]),
    "error": entry("1", [item(1, real(1)), item(1, error(3))]),
    "computed_error": entry("1", [item(3, real(1), error(3))]),
    "count_past_end": entry("1", [item(1, real(1))], count=3),
    "value_cut": entry("1,2", [item(1, real(1)), item(1, real(2))], cut=4),
    "item_cut": entry("1,2", [item(1, real(1)), item(1, real(2))], cut=40),
}

if __name__ == "__main__":
    for name, data in CASES.items():
        print(name, data.hex())
