# The pixels of a sequence's points on a plot window, from the axis mapping in decimal: U(N) with
# every step rounded to 12 digits, the pixel trunc((offset + scale * v) / 128 - 16) + pan per axis.
# Input: one line "XSCALE XOFFSET XPAN YSCALE YOFFSET YPAN KIND NFIRST NLAST" with KIND "power"
# (U(N) = 0.9^N, as U(N) = 0.9 U(N - 1) from U(0) = 1) or "affine" (U(1) = 0,
# U(N) = 0.5 U(N - 1) + 1). Output per N: "N column row" — (N, U(N)) for power, (U(N), U(N)) for affine.
import sys
from decimal import Decimal, Context, ROUND_DOWN, ROUND_HALF_EVEN

c12 = Context(prec=12, rounding=ROUND_HALF_EVEN)
c = Context(prec=30)
xs, xo, xp, ys, yo, yp, kind, first, last = open(sys.argv[1]).read().split()
xs, xo, ys, yo = Decimal(xs), Decimal(xo), Decimal(ys), Decimal(yo)
xp, yp, first, last = int(xp), int(yp), int(first), int(last)


def pixel(scale, offset, pan, v):
    p = c.subtract(c.divide(c12.add(offset, c12.multiply(scale, v)), Decimal(128)), Decimal(16))
    return int(p.to_integral_value(rounding=ROUND_DOWN)) + pan


u = {}
if kind == "power":
    v = Decimal(1)
    for n in range(1, last + 1):
        v = c12.multiply(Decimal("0.9"), v)
        u[n] = v
else:
    v = Decimal(0)
    u[1] = v
    for n in range(2, last + 1):
        v = c12.add(c12.multiply(Decimal("0.5"), v), Decimal(1))
        u[n] = v
for n in range(first, last + 1):
    x = Decimal(n) if kind == "power" else u[n]
    print(n, pixel(xs, xo, xp, x), pixel(ys, yo, yp, u[n]))
