#!/usr/bin/env python3
"""Nearest palette colour by brute force: each line of the case file holds a 5-5-5 colour in hex;
prints the index of the palette colour at the smallest squared component distance, the higher
index on a tie, one per line."""
import sys

PALETTE = [0x0000, 0x7FFF, 0x6318, 0x4210, 0x294A, 0x7C00, 0x7E80, 0x7FE0, 0x7F40, 0x03E0,
           0x03FF, 0x001F, 0x7C1F, 0x4000, 0x4200, 0x0200, 0x0210, 0x0010, 0x4010, 0x027A]


def parts(c):
    return ((c >> 10) & 31, (c >> 5) & 31, c & 31)


def nearest(c):
    distances = [sum((a - b) ** 2 for a, b in zip(parts(c), parts(p))) for p in PALETTE]
    best = min(distances)
    return max(i for i, d in enumerate(distances) if d == best)


for line in open(sys.argv[1]):
    if line.strip():
        print(nearest(int(line, 16)))
