# The rows of a circle about the origin on a plot window, column by column, from the axis mapping
# in decimal (30 digits): x = ((c - pan) * 128 + k - offset) / scale with k = 2112 at the column's
# centre and 2048, 2176 at its edges, and the row trunc((yoffset + yscale * y) / 128 - 16) + pan.
# Input: one line "XSCALE XOFFSET XPAN YSCALE YOFFSET YPAN WIDTH RADIUS".
# Output per column: the rows of ±√(r² − x²) at the centre ("u u" outside), then the row spans of the
# upper and the lower arc over the column's width (lo hi lo hi; "u u u u" when it misses the circle).
import sys
from decimal import Decimal, Context, ROUND_DOWN

c = Context(prec=30)
xs, xo, xp, ys, yo, yp, width, radius = open(sys.argv[1]).read().split()
xs, xo, ys, yo, radius = Decimal(xs), Decimal(xo), Decimal(ys), Decimal(yo), Decimal(radius)
xp, yp, width = int(xp), int(yp), int(width)


def row(y):
    p = c.subtract(c.divide(c.add(yo, c.multiply(ys, y)), Decimal(128)), Decimal(16))
    return int(p.to_integral_value(rounding=ROUND_DOWN)) + yp


def at(col, k):
    return c.divide(c.subtract(Decimal((col - xp) * 128 + k), xo), xs)


def height(x):
    return c.sqrt(c.subtract(c.multiply(radius, radius), c.multiply(x, x)))


for col in range(width):
    x = at(col, 2112)
    out = []
    if abs(x) > radius:
        out += ["u", "u"]
    else:
        out += [str(row(height(x))), str(row(-height(x)))]
    left, right = sorted([at(col, 2048), at(col, 2176)])
    left, right = max(left, -radius), min(right, radius)
    if left > right:
        out += ["u"] * 4
    else:
        nearest = Decimal(0) if left <= 0 <= right else min(abs(left), abs(right))
        farthest = max(abs(left), abs(right))
        high, low = height(nearest), height(farthest)
        spans = sorted([row(high), row(low)]) + sorted([row(-high), row(-low)])
        out += [str(v) for v in spans]
    print(" ".join(out))
