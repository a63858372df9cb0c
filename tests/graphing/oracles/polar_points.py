"""The points of polar curves: r at θ turned into (r·cos θ, r·sin θ), each product rounded to 12
significant digits (ties to even), cosine and sine through mpmath at 40 digits.

Input: one case a line, "R THETA MODE" with MODE rad or deg.
Output: one line a case, "X Y" as Python decimals (0 for zero).
"""
import sys
from decimal import Decimal, ROUND_HALF_EVEN

import mpmath

mpmath.mp.dps = 40


def round12(x):
    if x == 0:
        return Decimal(0)
    return x.quantize(Decimal(1).scaleb(x.adjusted() - 11), rounding=ROUND_HALF_EVEN)


for line in open(sys.argv[1]):
    if not line.strip():
        continue
    r, theta, mode = line.split()
    angle = mpmath.mpf(theta)
    if mode == "deg":
        angle = angle * mpmath.pi / 180
    c = Decimal(mpmath.nstr(mpmath.cos(angle), 40, strip_zeros=False))
    s = Decimal(mpmath.nstr(mpmath.sin(angle), 40, strip_zeros=False))
    # A cosine or sine below 1e-30 is the zero of an exact angle.
    c = Decimal(0) if abs(c) < Decimal("1e-30") else c
    s = Decimal(0) if abs(s) < Decimal("1e-30") else s
    x, y = round12(Decimal(r) * c), round12(Decimal(r) * s)
    print(f"{x.normalize() if x else 0} {y.normalize() if y else 0}")
