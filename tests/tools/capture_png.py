#!/usr/bin/env python3
"""Reads the PNG screen captures of the computer link with zlib alone, and quantises pictures to
a palette by the median cut of the capture's rules.

usage: capture_png.py read REPLY
         prints "type T rect R width W height H colour C depth D", then "palette" and its entries
         as r,g,b,a, then "samples" and one value a pixel: for 16-bit greyscale the sample as the
         PNG stores it (big-endian), for a palette the index.
       capture_png.py quantize PIXELS WIDTH HEIGHT
         PIXELS: little-endian 16-bit words; prints "depth D", "palette" and its entries, then
         "indices" and one index a pixel."""
import binascii
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_rows import unfilter  # noqa: E402


def fail(message):
    print("error: " + message)
    sys.exit(1)


def read_png(png):
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        fail("not a PNG")
    at, idat, palette, header = 8, b"", [], None
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        if struct.unpack(">I", png[at + 8 + length:at + 12 + length])[0] != zlib.crc32(kind + body):
            fail("chunk CRC")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) + (255,) for i in range(0, length, 3)]
        elif kind == b"tRNS":
            palette = [p[:3] + (body[i] if i < len(body) else 255,) for i, p in enumerate(palette)]
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour = header[0], header[1], header[2], header[3]
    bits = depth * (1 if colour in (0, 3) else 3)
    rows = unfilter(zlib.decompress(idat), width, height, bits)
    samples = []
    for row in rows:
        for x in range(width):
            if bits >= 8:
                samples.append(int.from_bytes(row[x * bits // 8:(x + 1) * bits // 8], "big"))
            else:
                bit = x * bits
                samples.append(row[bit // 8] >> (8 - bits - bit % 8) & ((1 << bits) - 1))
    return width, height, colour, depth, palette, samples


def quantize(pixels):
    def bin_of(p):
        return ((p >> 10 & 31) >> 1) << 8 | ((p >> 5 & 31) >> 1) << 4 | ((p & 31) >> 1)

    histogram = [0] * 4096
    for p in pixels:
        b = bin_of(p)
        histogram[b] = min(histogram[b] + 1, 65535)
    bins = [b for b in range(4096) if histogram[b]]
    boxes = [[0, len(bins), sum(histogram[b] for b in bins), 0]]  # first, end, count, level
    channel = lambda b, shift: b >> shift & 15
    while len(boxes) < 16:
        choices = [box for box in boxes if box[1] - box[0] > 1]
        if not choices:
            break
        box = min(choices, key=lambda x: x[3])  # the first of the lowest level
        part = bins[box[0]:box[1]]
        ranges = [max(channel(b, s) for b in part) - min(channel(b, s) for b in part) for s in (8, 4, 0)]
        if ranges[0] >= ranges[1] and ranges[0] >= ranges[2]:
            shift = 8
        elif ranges[1] >= ranges[0] and ranges[1] >= ranges[2]:
            shift = 4
        else:
            shift = 0
        bins[box[0]:box[1]] = sorted(part, key=lambda b: channel(b, shift))
        total, at = 0, box[0]
        while 2 * total < box[2] and at != box[1] - 1:
            total += histogram[bins[at]]
            at += 1
        boxes.append([at, box[1], box[2] - total, box[3] + 1])
        box[1], box[2], box[3] = at, total, box[3] + 1
    palette, index = [], {}
    for l, (first, end, _, _) in enumerate(boxes):
        weight = sum(histogram[b] for b in bins[first:end])
        value = []
        for shift in (8, 4, 0):
            v = sum(channel(b, shift) * histogram[b] for b in bins[first:end]) // weight * 16
            value.append(255 if v >= 240 else v)
        palette.append((value[2], value[1], value[0], 255))
        for b in bins[first:end]:
            index[b] = l
    depth = 1 if len(boxes) == 2 else 2 if len(boxes) < 5 else 4
    return depth, palette, [index[bin_of(p)] for p in pixels]


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "read":
        data = open(sys.argv[2], "rb").read()
        if data[0] != 0xFC or data[1] != 1 or struct.unpack(">I", data[2:6])[0] != len(data) - 6:
            fail("header")
        if binascii.crc_hqx(data[8:], 0) != (data[6] << 8 | data[7]):
            fail("check word")
        rect = struct.unpack("<I", data[9:13])[0]
        width, height, colour, depth, palette, samples = read_png(data[13:])
        print("type %d rect %d width %d height %d colour %d depth %d" % (data[8], rect, width, height, colour, depth))
        print("palette " + " ".join("%d,%d,%d,%d" % p for p in palette))
        print("samples " + " ".join(str(s) for s in samples))
    elif len(sys.argv) >= 5 and sys.argv[1] == "quantize":
        raw = open(sys.argv[2], "rb").read()
        pixels = list(struct.unpack("<%dH" % (len(raw) // 2), raw))
        depth, palette, indices = quantize(pixels)
        print("depth %d" % depth)
        print("palette " + " ".join("%d,%d,%d,%d" % p for p in palette))
        print("indices " + " ".join(str(i) for i in indices))
    else:
        fail(__doc__)


main()
