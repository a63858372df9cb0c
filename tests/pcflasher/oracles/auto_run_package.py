#!/usr/bin/env python3
"""Checks auto-run update packages as written from the package format alone.

One package a line:
  PACKAGE PROGRAM TUTORIAL|- MARKER_GROUP MARKER_OFFSET(hex) MARKER_TEXT|- CODE_VERSION|- SOURCE...
The package must be: the program file, each source scrambled chunk by chunk, the tutorial's plain
bytes when given, the 128-byte header 16,384 bytes before the end, one 562-byte record per source
and zero padding. Prints "ok" once every package holds, else one FAIL line.
"""
import binascii
import struct
import sys

HEADER = struct.Struct('<32sIIQ16sII8sQQ32s')
RECORD = struct.Struct('<IIQQQ261s261sIH2x')
TEXT = b'ZRW Auto Update Tool Header V03\0'
CHUNK = 16384


def unscramble(data, seed):
    out = bytearray()
    for start in range(0, len(data), CHUNK):
        previous = seed
        for byte in data[start:start + CHUNK]:
            out.append(byte ^ previous)
            previous = byte
    return bytes(out)


def text(field):
    return field.split(b'\0', 1)[0].decode('latin-1')


def check(fields):
    package, program, tutorial, group, offset, marker, version = fields[:7]
    sources = fields[7:]
    data = open(package, 'rb').read()
    prefix = open(program, 'rb').read()
    if not data.startswith(prefix):
        return 'the package does not start with the program file'
    if len(data) < CHUNK:
        return 'shorter than a trailer'
    at = len(data) - CHUNK
    (head, size, count, m_offset, m_text, seed, m_group, code, t_offset, t_length,
     zero) = HEADER.unpack_from(data, at)
    if head != TEXT or size != 128 or zero != bytes(32):
        return 'bad header text, size or reserved bytes'
    if count != len(sources):
        return 'item count %d, expected %d' % (count, len(sources))
    if (m_group, m_offset) != (int(group), int(offset, 16)):
        return 'marker group/offset %d/%x' % (m_group, m_offset)
    if text(m_text) != ('' if marker == '-' else marker) or text(code) != ('' if version == '-' else version):
        return 'marker text %r or code version %r' % (m_text, code)
    if not 1 <= seed <= 255:
        return 'seed %d' % seed
    position = len(prefix)
    for i, source in enumerate(sources):
        plain = open(source, 'rb').read()
        fields_ = RECORD.unpack_from(data, at + 128 + i * RECORD.size)
        record_size, _, _, file_offset, length, path, _, _, crc = fields_
        if record_size != 562 or file_offset != position or length != len(plain):
            return 'record %d: size %d, offset %d (payload at %d), length %d' % (
                i, record_size, file_offset, position, length)
        if path[0] != 0:
            return 'record %d: the path keeps its first byte' % i
        if crc != binascii.crc_hqx(plain, 0):
            return 'record %d: CRC %04x, expected %04x' % (i, crc, binascii.crc_hqx(plain, 0))
        if unscramble(data[position:position + length], seed) != plain:
            return 'record %d: the payload does not unscramble to its source' % i
        position += length
    doc = b'' if tutorial == '-' else open(tutorial, 'rb').read()
    if (t_offset, t_length) != (position, len(doc)) or data[position:position + len(doc)] != doc:
        return 'tutorial at %d length %d, expected %d length %d' % (t_offset, t_length, position, len(doc))
    if position + len(doc) != at:
        return 'the header is not right after the data'
    trailer = 128 + count * RECORD.size
    if data[at + trailer:] != bytes(CHUNK - trailer):
        return 'padding is not %d zero bytes' % (CHUNK - trailer)
    return None


def main():
    for number, line in enumerate(open(sys.argv[1]), 1):
        fields = line.split('\t')
        fields[-1] = fields[-1].rstrip('\n')
        problem = check(fields)
        if problem:
            print('FAIL line %d: %s' % (number, problem))
            sys.exit(1)
    print('ok')


main()
