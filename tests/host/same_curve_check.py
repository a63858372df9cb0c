"""Checks that two snapshots draw the same curve: every pixel of the curve's colour in one lies
within one pixel (in both directions) of such a pixel in the other, on the plot rows only.

usage: same_curve_check.py FIRST.png SECOND.png [MIN_PIXELS]
Both pictures must hold at least MIN_PIXELS (default 100) curve pixels. Prints "ok" or the first
pixel without a partner.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_check import decode_png  # noqa: E402

CURVE = (0, 0, 255)  # the first definition's colour
PLOT_ROWS = 219  # the caption row below is not the plot's


def curve_pixels(path):
    width, height, bpp, rows = decode_png(open(path, "rb").read())
    return {(x, y) for y in range(min(height, PLOT_ROWS)) for x in range(width)
            if tuple(rows[y][x * bpp:x * bpp + 3]) == CURVE}


def unmatched(a, b):
    for x, y in sorted(a):
        if not any((x + dx, y + dy) in b for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
            return (x, y)
    return None


def main():
    first, second = curve_pixels(sys.argv[1]), curve_pixels(sys.argv[2])
    least = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    for name, pixels in ((sys.argv[1], first), (sys.argv[2], second)):
        if len(pixels) < least:
            print("%s: only %d curve pixels" % (name, len(pixels)))
            return 1
    for a, b, name in ((first, second, sys.argv[1]), (second, first, sys.argv[2])):
        lone = unmatched(a, b)
        if lone:
            print("%s: curve pixel %s has no partner within a pixel" % (name, lone))
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
