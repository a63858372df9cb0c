# The rows of function curves on a plot window, from the axis mapping in decimal: for each column
# c, x = ((c - pan) * 128 + 2112 - offset) / scale (15 digits, then 12), y = f(x) rounded to 12
# digits (sin through mpmath), and the row trunc((yoffset + yscale * y) / 128 - 16) + pan.
# Input: one line "XSCALE XOFFSET XPAN YSCALE YOFFSET YPAN WIDTH" then one line per function name
# (square, sine, inverse, shifted, cube). Output: per function a line of WIDTH rows ("u" undefined).
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN, ROUND_DOWN
import mpmath

c12 = Context(prec=12, rounding=ROUND_HALF_EVEN)
c15 = Context(prec=15, rounding=ROUND_HALF_EVEN)
mpmath.mp.dps = 40


def f(name, x):
    if name == "square":
        return c12.multiply(x, x)
    if name == "cube":
        return c12.multiply(c12.multiply(x, x), x)
    if name == "sine":
        return c12.create_decimal(str(mpmath.sin(mpmath.mpf(str(x)))))
    if name == "inverse":
        return None if x == 0 else c12.divide(Decimal(1), x)
    if name == "shifted":
        return c12.add(x, Decimal(100))
    raise SystemExit("unknown " + name)


lines = open(sys.argv[1]).read().split("\n")
xs, xo, xp, ys, yo, yp, width = lines[0].split()
xs, xo, ys, yo = Decimal(xs), Decimal(xo), Decimal(ys), Decimal(yo)
xp, yp, width = int(xp), int(yp), int(width)
for name in lines[1:]:
    if not name.strip():
        continue
    out = []
    for c in range(width):
        pos = Decimal((c - xp) * 128 + 2112)
        x = c12.plus(c15.divide(c15.subtract(pos, xo), xs))
        y = f(name.strip(), x)
        if y is None:
            out.append("u")
            continue
        code = c12.add(yo, c12.multiply(ys, y))
        p = c12.subtract(c12.divide(code, Decimal(128)), Decimal(16))
        out.append(str(int(p.to_integral_value(rounding=ROUND_DOWN)) + yp))
    print(" ".join(out))
