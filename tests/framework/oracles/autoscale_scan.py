"""The autoscale scan of SIN(X): x0, x1, then x0 + k*h (h = 5 * step, the running x kept at 15
digits, each evaluation at x rounded to 12 digits) below x1 for at most 300 further points; each y
is sin rounded to 12 digits. Prints the extremes: xmin xmax ymin ymax.

Input: one line "x0 x1 step"."""
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN
import mpmath

mpmath.mp.dps = 40
C12 = Context(prec=12, rounding=ROUND_HALF_EVEN)
C15 = Context(prec=15, rounding=ROUND_HALF_EVEN)

x0, x1, step = (Decimal(t) for t in open(sys.argv[1]).read().split())
h = C12.multiply(step, Decimal(5))


def sin12(x):
    return C12.create_decimal(str(mpmath.sin(mpmath.mpf(str(x)))))


xs = [x0, x1]
t = x0
for n in range(300):
    t = C15.add(t, h)
    at = C12.plus(t)
    if not at < x1:
        break
    xs.append(at)
ys = [sin12(x) for x in xs]
print(min(xs), max(xs), min(ys), max(ys))
