#!/usr/bin/env python3
"""Checks drive images and read-back files against the bytes that should be on them.

One check a line:
  image IMG BASE [SRC@ADDR ...]   IMG equals BASE (the image before the run) with the whole of
                                  each SRC laid at byte ADDR (hex), in order
  range OUT IMG OFFSET LENGTH exact|prefix
                                  OUT equals IMG[OFFSET:OFFSET+LENGTH] (hex numbers), or with
                                  'prefix' is a shorter, non-empty start of it
Prints "ok" once every line holds, else one FAIL line naming the first difference.
"""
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


def main():
    with open(sys.argv[1]) as f:
        lines = [line.split() for line in f if line.strip()]
    for number, fields in enumerate(lines, 1):
        if fields[0] == 'image':
            image, expected = read(fields[1]), bytearray(read(fields[2]))
            for put in fields[3:]:
                src, addr = put.rsplit('@', 1)
                data, at = read(src), int(addr, 16)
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
        else:
            fail(number, 'unknown check ' + fields[0])
    print('ok')


main()
