# The curve evaluators' points against decimal arithmetic. Each line: KIND T X Y, where X and Y are
# what the evaluator answered for the parameter T. Kinds: parametric (X = T^2, Y = sin T radians),
# polar-rad and polar-deg (R = T^2; X = R cos T, Y = R sin T, each factor and product rounded to 12
# digits), stairs (T, T^2 + 1), cobweb (T^2 + 1, T^2 + 1). Prints "ok N" or the first mismatch.
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN
import mpmath

c12 = Context(prec=12, rounding=ROUND_HALF_EVEN)
mpmath.mp.dps = 40


def r12(v):
    return c12.create_decimal(str(v))


n = 0
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    kind, t, x, y = f[0], Decimal(f[1]), Decimal(f[2]), Decimal(f[3])
    sq = c12.multiply(t, t)
    if kind == "parametric":
        want = (sq, r12(mpmath.sin(mpmath.mpf(str(t)))))
    elif kind.startswith("polar"):
        a = mpmath.mpf(str(t))
        if kind == "polar-deg":
            a = a * mpmath.pi / 180
        want = (c12.multiply(sq, r12(mpmath.cos(a))), c12.multiply(sq, r12(mpmath.sin(a))))
    elif kind == "stairs":
        want = (t, c12.add(sq, Decimal(1)))
    elif kind == "cobweb":
        u = c12.add(sq, Decimal(1))
        want = (u, u)
    else:
        raise SystemExit("unknown " + kind)
    if x != want[0] or y != want[1]:
        print("mismatch", line.strip(), "want", want[0], want[1])
        sys.exit(1)
    n += 1
print("ok", n)
