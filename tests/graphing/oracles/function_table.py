"""The Function app's table of X^2-4 and SIN(X) (radians) as the Numeric view shows it.

Input: one line "START STEP ROWS". Each value is computed with decimal (SIN through mpmath at 30
digits), rounded to 12 significant digits (ties to even) and written in the Home Standard format:
no exponent while it fits, no trailing zeros, a leading 0 before the mark, "-" for negatives.
Output: one line per row, "x|F1|F2".
"""
import sys
from decimal import Decimal, ROUND_HALF_EVEN
import mpmath

mpmath.mp.dps = 30


def round12(x):
    if x == 0:
        return Decimal(0)
    return x.quantize(Decimal(1).scaleb(x.adjusted() - 11), rounding=ROUND_HALF_EVEN)


def standard(x):
    x = round12(x)
    if x == 0:
        return "0"
    t = format(x.normalize(), "f")
    if "." in t:
        t = t.rstrip("0").rstrip(".")
    return t


start, step, rows = open(sys.argv[1]).read().split()
start, step = Decimal(start), Decimal(step)
for r in range(int(rows)):
    x = round12(start + step * r)
    f1 = x * x - 4
    f2 = Decimal(mpmath.nstr(mpmath.sin(mpmath.mpf(str(x))), 30, strip_zeros=False))
    print(f"{standard(x)}|{standard(f1)}|{standard(f2)}")
