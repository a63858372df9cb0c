"""Decodes a PNG with zlib alone and compares it with an RGB555 frame dump of the same size.

usage: png_check.py FILE.png FILE.rgb555 [HASH]
Each 8-bit channel must be the 5-bit channel c expanded as c << 3 | c >> 2; HASH, when given,
must be the CRC-32 of the dump's bytes. Prints "ok" or the first difference.
"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
from png_rows import unfilter  # noqa: E402


def decode_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("no PNG signature")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise ValueError("bad CRC in chunk %r" % kind)
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        raise ValueError("unexpected format depth=%d colour=%d interlace=%d" % (depth, colour, interlace))
    bpp = 3 if colour == 2 else 4
    rows = unfilter(zlib.decompress(idat), width, height, 8 * bpp)
    return width, height, bpp, rows


def main():
    png = open(sys.argv[1], "rb").read()
    dump = open(sys.argv[2], "rb").read()
    width, height, bpp, rows = decode_png(png)
    if len(dump) != width * height * 2:
        print("size %dx%d, dump %d bytes" % (width, height, len(dump)))
        return 1
    for y in range(height):
        for x in range(width):
            (pixel,) = struct.unpack_from("<H", dump, (y * width + x) * 2)
            want = [((pixel >> s) & 31) << 3 | ((pixel >> s) & 31) >> 2 for s in (10, 5, 0)]
            got = list(rows[y][x * bpp:x * bpp + 3])
            if got != want:
                print("pixel (%d, %d): png %s, frame %s" % (x, y, got, want))
                return 1
    if len(sys.argv) > 3 and int(sys.argv[3], 16) != zlib.crc32(dump) & 0xFFFFFFFF:
        print("hash %s, dump crc %08x" % (sys.argv[3], zlib.crc32(dump) & 0xFFFFFFFF))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
