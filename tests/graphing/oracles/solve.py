# The Solve app's Numeric view and solutions, written from the app's rules. Input: lines
#   layout n i x y w   the place of field i of n on a 320-pixel screen
#   two X Y            fsolve of X+Y=3, X-Y=1 from (0, 0)
#   three X Y Z        fsolve of X+Y+Z=6, X-Y=0, Z=3 from (0, 0, 0)
#   root R             the root of X^2-2 from 1
# Numbers are compared after rounding mpmath's answer to 12 significant digits. Prints one line per
# mismatch; exit code 1 when there is one.
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN
import mpmath

mpmath.mp.dps = 30
c12 = Context(prec=12, rounding=ROUND_HALF_EVEN)
W = 320


def r12(v):
    return c12.plus(Decimal(mpmath.nstr(v, 30, strip_zeros=False)))


def place(i, n):
    # Up to 6 variables one column, else two; 12 fields a page.
    if n <= 6:
        return 60, 24 + 26 * i, W - 85
    return 40 + (W // 2) * (i % 2), 24 + 26 * ((i // 2) % 6), W // 2 - 55


two = mpmath.findroot(lambda x, y: [x + y - 3, x - y - 1], (0, 0))
three = mpmath.findroot(lambda x, y, z: [x + y + z - 6, x - y, z - 3], (0, 0, 0))
root = mpmath.findroot(lambda x: x**2 - 2, 1)

bad = 0
layouts = set()
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    kind = f[0]
    if kind == "layout":
        n, i, x, y, w = map(int, f[1:])
        layouts.add((n, i))
        if (x, y, w) != place(i, n):
            print("layout", n, i, (x, y, w), "expected", place(i, n))
            bad = 1
        continue
    expected = {"two": list(two), "three": list(three), "root": [root]}[kind]
    got = [Decimal(v.replace("\u2212", "-")) for v in f[1:]]
    want = [r12(v) for v in expected]
    if got != want:
        print(kind, got, "expected", want)
        bad = 1
if layouts and layouts != {(n, i) for n in range(1, 14) for i in range(n)}:
    print("layout cases missing")
    bad = 1
sys.exit(bad)
