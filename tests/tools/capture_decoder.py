#!/usr/bin/env python3
"""Reads a screen-capture reply of the computer link (command 0xFC) and decodes its run-length
bit stream, written from the token rules alone:

  bits are read least significant first; a token starts with one bit:
    1: a run: 5 bits R - 1, then one pixel value that repeats R times;
    0: a literal group: 3 bits n - 1, then n pixel values.
  The pixel values have 16 bits (types 0 and 2) or 2 bits (types 1 and 3); types 2 and 3 hold the
  half picture.

usage: capture_decoder.py REPLY WIDTH HEIGHT OUT.raw [OUT.png]
WIDTH x HEIGHT is the full picture. OUT.raw gets the decoded pixels as little-endian 16-bit words;
OUT.png (types 0 and 2) a picture of them as 8-bit RGB. Prints "ok PIXELS BYTES" or an error."""
import binascii
import struct
import sys
import zlib


def fail(message):
    print("error: " + message)
    sys.exit(1)


class Bits:
    def __init__(self, data):
        self.data = data
        self.position = 0  # in bits

    def read(self, n):
        value = 0
        for k in range(n):
            byte = self.position // 8
            if byte >= len(self.data):
                fail("stream ends inside a token")
            value |= ((self.data[byte] >> (self.position % 8)) & 1) << k
            self.position += 1
        return value


def decode(stream, count, bits_per_pixel):
    reader = Bits(stream)
    pixels = []
    while len(pixels) < count:
        if reader.read(1):
            run = reader.read(5) + 1
            value = reader.read(bits_per_pixel)
            pixels.extend([value] * run)
        else:
            n = reader.read(3) + 1
            pixels.extend(reader.read(bits_per_pixel) for _ in range(n))
    if len(pixels) != count:
        fail("tokens run past the picture: %d of %d" % (len(pixels), count))
    used = (reader.position + 7) // 8
    if used != len(stream):
        fail("stream holds %d bytes, tokens use %d" % (len(stream), used))
    if reader.position % 8 and stream[-1] >> (reader.position % 8):
        fail("padding bits are not zero")
    return pixels


def write_png(path, pixels, width, height):
    rows = b""
    for y in range(height):
        row = bytearray([0])
        for p in pixels[y * width:(y + 1) * width]:
            for shift in (10, 5, 0):
                c = (p >> shift) & 31
                row.append(c << 3 | c >> 2)
        rows += bytes(row)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    if len(sys.argv) < 5:
        fail(__doc__)
    data = open(sys.argv[1], "rb").read()
    width, height = int(sys.argv[2]), int(sys.argv[3])
    if len(data) < 9:
        fail("reply shorter than its header")
    if data[0] != 0xFC or data[1] != 1:
        fail("not a capture reply")
    if struct.unpack(">I", data[2:6])[0] != len(data) - 6:
        fail("payload length")
    if binascii.crc_hqx(data[8:], 0) != (data[6] << 8 | data[7]):
        fail("check word")
    kind = data[8]
    if kind > 3:
        fail("type %d is not a bit stream" % kind)
    if kind >= 2:
        width, height = width // 2, height // 2
    bits_per_pixel = 2 if kind in (1, 3) else 16
    pixels = decode(data[9:], width * height, bits_per_pixel)
    with open(sys.argv[4], "wb") as f:
        f.write(struct.pack("<%dH" % len(pixels), *pixels))
    if len(sys.argv) > 5 and bits_per_pixel == 16:
        write_png(sys.argv[5], pixels, width, height)
    print("ok %d %d" % (len(pixels), len(data) - 9))


main()
