"""The glyph blend, written from its formula: each line "old colour coverage" (decimal) gives the
pixel after a glyph pixel of that 8-bit coverage in that colour is drawn over it.

usage: glyph_blend_oracle.py IN.txt
"""
import sys


def blend(old, colour, a):
    if a <= 8:
        return old
    out = 0
    for shift in (0, 5, 10):
        o, c = (old >> shift) & 31, (colour >> shift) & 31
        out |= ((o * (256 - a) + c * a) // 256) << shift
    return out


for line in open(sys.argv[1]):
    old, colour, a = map(int, line.split())
    print(blend(old, colour, a))
