#!/usr/bin/env python3
"""Independent reader of the spreadsheet's clipboard block, written from its documented layout.

Input: a file holding the block's bytes as hex on one line. Output: one line per part.
  head <kind> <word> <length> <ok: length == bytes after the head>
  text <the text, UTF-8>
  header <columns> <rows> <first row> <first column> <record count> <mode>
  record <flags> <row> <column> <size> <name> <content kind> <value kind>
A stream kind is 'real' (16 bytes), 'string:<text>' (8 + 2n bytes) or 'none'; other kinds end the
reading with 'other'.
"""
import struct
import sys


def stream(data, at):
    typ = data[at + 2] & 0x0F
    if typ == 0:
        return 'real', at + 16
    if typ == 2:
        (n,) = struct.unpack_from('<H', data, at + 4)
        text = data[at + 6:at + 6 + 2 * n].decode('utf-16-le')
        return 'string:' + text, at + 8 + 2 * n
    return 'other', None


def main():
    data = bytes.fromhex(open(sys.argv[1]).read().strip())
    kind, word, length = struct.unpack_from('<III', data, 0)
    print('head', kind, word, length, int(length == len(data) - 12))
    at = 12
    units = 0
    while struct.unpack_from('<H', data, at + 2 * units)[0] != 0:
        units += 1
    text = data[at:at + 2 * units].decode('utf-16-le')
    print('text', text)
    units += 1
    if units % 2:
        units += 1
    at += 2 * units
    header = struct.unpack_from('<6H', data, at)
    print('header', *header)
    at += 12
    for _ in range(header[4]):
        flags, row, column, size = struct.unpack_from('<IHHh', data, at)
        name = data[at + 10:at + 26].decode('utf-16-le').split('\0')[0] or '-'
        at += 36
        content = value = 'none'
        if flags & 1:
            content, at = stream(data, at)
            if at is None:
                print('record', flags, row, column, size, name, content, value)
                return
        if flags & 2:
            value, at = stream(data, at)
            if at is None:
                print('record', flags, row, column, size, name, content, value)
                return
        print('record', flags, row, column, size, name, content, value)
    print('end', int(at == len(data)))


main()
