# Pixels to plot coordinates and back, in 12-digit decimal arithmetic (ties to even): PX->C gives
# Xmin + (Xmax - Xmin) * p / 318 and Ymax - (Ymax - Ymin) * q / 218, each step rounded; C->PX maps
# that back by (v - low) * span / (high - low), truncated. Each input line: xmin xmax ymin ymax p q,
# the two printed plot coordinates and the two pixels C->PX gave. Prints "ok N" or the first mismatch.
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN, ROUND_DOWN

ctx = Context(prec=12, rounding=ROUND_HALF_EVEN)


def to_pixel(v, low, high, span):
    offset = ctx.subtract(v, low)
    width = ctx.subtract(high, low)
    return int(ctx.divide(ctx.multiply(offset, Decimal(span)), width).to_integral_value(rounding=ROUND_DOWN))


checked = 0
neighbours = 0
for line in open(sys.argv[1]):
    f = line.split()
    xmin, xmax, ymin, ymax = (Decimal(v) for v in f[0:4])
    p, q = int(f[4]), int(f[5])
    gx, gy = Decimal(f[6]), Decimal(f[7])
    bx, by = int(f[8]), int(f[9])
    wx = ctx.add(xmin, ctx.divide(ctx.multiply(ctx.subtract(xmax, xmin), Decimal(p)), Decimal(318)))
    wy = ctx.subtract(ymax, ctx.divide(ctx.multiply(ctx.subtract(ymax, ymin), Decimal(q)), Decimal(218)))
    want_bx, want_by = to_pixel(wx, xmin, xmax, 318), to_pixel(wy, ymax, ymin, 218)
    if gx != wx or gy != wy or bx != want_bx or by != want_by or abs(bx - p) > 1 or abs(by - q) > 1:
        print("mismatch", line.strip(), "want", wx, wy, want_bx, want_by)
        sys.exit(1)
    checked += 1
    neighbours += (bx, by) != (p, q)
print("ok", checked)
