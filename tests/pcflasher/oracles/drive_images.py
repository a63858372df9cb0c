#!/usr/bin/env python3
"""Checks drive images and read-back files against the bytes that should be on them.

One check a line:
  image IMG BASE [SRC@ADDR ...]   IMG equals BASE (the image before the run) with the whole of
                                  each SRC laid at byte ADDR (hex), in order; SRC:OFFSET:LENGTH
                                  lays LENGTH bytes (hex, '-' for the rest) of SRC from OFFSET
  range OUT IMG OFFSET LENGTH exact|prefix
                                  OUT equals IMG[OFFSET:OFFSET+LENGTH] (hex numbers), or with
                                  'prefix' is a shorter, non-empty start of it
  sector IMG CODE DISK SECTORBYTES CPUTYPE BASE
                                  IMG's first 512 bytes equal BASE's (512 zeros for '-') with an
                                  mNand partition 1, built with struct from its field table, for
                                  a code area of CODE bytes on a DISK-byte disk (hex numbers)
  sfdisk IMG START SIZE TYPE      sfdisk --json IMG lists partition 1 so (hex numbers)
Prints "ok" once every line holds, else one FAIL line naming the first difference.
"""
import json
import struct
import subprocess
import sys


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def fail(number, message):
    print('FAIL line %d: %s' % (number, message))
    sys.exit(1)


def first_difference(a, b):
    for i in range(min(len(a), len(b))):
        if a[i] != b[i]:
            return i
    return min(len(a), len(b))


def piece(put):
    src, addr = put.rsplit('@', 1)
    if src.count(':') != 2:
        return read(src), int(addr, 16)
    src, offset, length = src.split(':')
    data = read(src)[int(offset, 16):]
    return (data if length == '-' else data[:int(length, 16)]), int(addr, 16)


def mnand_partition_one(code, disk, s, cpu):
    needed = code + 0x200000
    d, t = (needed // s) & 0xFFFFFFFF, (disk // s) & 0xFFFFFFFF
    fields = [0, (d >> 16) & 0xFF, d & 0xFFFF, 7, (t >> 16) & 0xFF, t & 0xFFFF,
              (d - 0x100000 // s) & 0xFFFFFFFF, (t - d) & 0xFFFFFFFF]
    if cpu == 3:
        fields = [0, 0, 1, 0x53, 0x7F, 0xFFF0, 0, 0]
    return struct.pack('<BBHBBHII', *fields)


def main():
    with open(sys.argv[1]) as f:
        lines = [line.split() for line in f if line.strip()]
    for number, fields in enumerate(lines, 1):
        if fields[0] == 'image':
            image, expected = read(fields[1]), bytearray(read(fields[2]))
            for put in fields[3:]:
                data, at = piece(put)
                expected[at:at + len(data)] = data
            if len(expected) != len(read(fields[2])):
                fail(number, 'an item runs past the end of the image')
            if image != bytes(expected):
                fail(number, '%s differs from the expected bytes at 0x%x' %
                     (fields[1], first_difference(image, expected)))
        elif fields[0] == 'range':
            out, image = read(fields[1]), read(fields[2])
            offset, length = int(fields[3], 16), int(fields[4], 16)
            want = image[offset:offset + length]
            if fields[5] == 'exact' and out != want:
                fail(number, '%s (%d bytes) is not the range (%d bytes): first difference at 0x%x' %
                     (fields[1], len(out), len(want), first_difference(out, want)))
            if fields[5] == 'prefix' and not (0 < len(out) < len(want) and want.startswith(out)):
                fail(number, '%s (%d bytes) is not a shorter start of the range' % (fields[1], len(out)))
        elif fields[0] == 'sector':
            code, disk, s, cpu = (int(v, 16) for v in fields[2:6])
            want = bytearray(512 if fields[6] == '-' else read(fields[6])[:512])
            want[446:462] = mnand_partition_one(code, disk, s, cpu)
            want[510:512] = struct.pack('<H', 0xAA55)
            got = read(fields[1])[:512]
            if got != bytes(want):
                fail(number, 'first sector differs at %d' % first_difference(got, want))
        elif fields[0] == 'sfdisk':
            out = subprocess.run(['sfdisk', '--json', fields[1]], capture_output=True, text=True)
            if out.returncode != 0:
                fail(number, 'sfdisk: ' + out.stderr.strip())
            first = json.loads(out.stdout)['partitiontable']['partitions'][0]
            want = tuple(int(v, 16) for v in fields[2:5])
            got = (first['start'], first['size'], int(first['type'], 16))
            if got != want:
                fail(number, 'sfdisk lists partition 1 as %s, not %s' % (got, want))
        else:
            fail(number, 'unknown check ' + fields[0])
    print('ok')


main()
