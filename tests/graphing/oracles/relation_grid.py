#!/usr/bin/env python3
"""The relation finders' grid mapping with the same IEEE roundings, in exact arithmetic.

c = hi/2 + lo/2 rounded to nearest; u = max(hi - c, c - lo) rounded down, divided by 2^53.
Prints one C++ table row per window: lo, hi, c, u as hexadecimal doubles.
"""
import math
from fractions import Fraction

WINDOWS = [(-15.9, 15.9), (-10.9, 10.9), (0.1, 0.7), (1.0, 1.0 + 2**-40),
           (-1e300, 1e300), (3.0, 1e16), (-7.25, -7.0)]


def nearest(x: Fraction) -> float:
    return float(x)  # Fraction to float rounds to nearest, ties to even


def down(x: Fraction) -> float:
    d = float(x)
    if Fraction(d) > x:
        d = math.nextafter(d, -math.inf)
    return d


for lo, hi in WINDOWS:
    c = nearest(Fraction(hi) / 2 + Fraction(lo) / 2)
    right = down(Fraction(hi) - Fraction(c))
    left = down(Fraction(c) - Fraction(lo))
    u = max(right, left) / 2**53  # a power of two: exact
    print(f"      {{{lo.hex()}, {hi.hex()}, {c.hex()}, {u.hex()}}},")
