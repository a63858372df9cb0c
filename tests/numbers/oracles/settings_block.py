#!/usr/bin/python3
"""Reads a serialised settings block with struct and prints what it holds.

Usage: settings_block.py FILE
Layout: u32 tag, u32 word count w, w u32 words, u32 string count s, s zero-terminated UTF-16LE
strings, all little-endian, nothing after. Prints "tag T", "words W1 W2 ...", then one line
"string TEXT" per string (TEXT escaped with repr), or "ERROR ..." and exit 1.
"""
import struct
import sys

data = open(sys.argv[1], 'rb').read()
try:
    tag, w = struct.unpack_from('<II', data, 0)
    words = struct.unpack_from('<%dI' % w, data, 8)
    at = 8 + 4 * w
    (s,) = struct.unpack_from('<I', data, at)
    at += 4
    strings = []
    for _ in range(s):
        units = []
        while True:
            (u,) = struct.unpack_from('<H', data, at)
            at += 2
            if u == 0:
                break
            units.append(u)
        strings.append(struct.pack('<%dH' % len(units), *units).decode('utf-16-le'))
    if at != len(data):
        raise ValueError('%d bytes after the strings' % (len(data) - at))
except (struct.error, ValueError) as e:
    print('ERROR', e)
    sys.exit(1)
print('tag', tag)
print('words', *words)
for t in strings:
    print('string', repr(t))
