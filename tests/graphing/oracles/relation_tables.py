#!/usr/bin/env python3
"""The relation tables' expected values, computed apart from the firmware.

Edge of X^2+Y^2=4 on x = 0, 1, 3 (y = ±sqrt(4 - x^2)), the intercepts of Y=X^2-1, the
intersections of X^2+Y^2=4 with Y=X, the Off table of X^2+Y^2<4 on the diagonal (r, r), and the
number of horizontal extrema of Y=SIN(10X) in the default window (more than the table's 30).
"""
import math
from decimal import Decimal, getcontext

getcontext().prec = 30

for x in (0, 1, 3):
    r = Decimal(4) - Decimal(x) ** 2
    print(f"edge x={x}:", [] if r < 0 else [-r.sqrt(), r.sqrt()])
print("x-intercepts:", [-1, 1], "y-intercept:", -1)
print("intersections:", [(-Decimal(2).sqrt(),) * 2, (Decimal(2).sqrt(),) * 2])
print("off table:", [2 * r * r < 4 for r in range(4)])
# cos(10x) = 0 at x = (k + 1/2) * pi / 10 inside [-15.9, 15.9].
k = [n for n in range(-100, 100) if abs((n + 0.5) * math.pi / 10) <= 15.9]
print("extrema of sin(10x):", len(k))
print("sorted own points by x:", sorted([(3, 1), (1, 0)]))
