# The Function app's analysis commands from mpmath at 30 digits, rounded to 12 significant digits
# (decimal, ROUND_HALF_EVEN). Input: lines "ID PRINTED" as the firmware printed them. A root may
# differ by one unit in the 12th digit (the finder's last step); every other case is exact.
# Prints one line per mismatch; exit code 1 when there is one.
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN
import mpmath

mpmath.mp.dps = 30
c12 = Context(prec=12, rounding=ROUND_HALF_EVEN)
deg = mpmath.pi / 180


def r12(v):
    return c12.plus(Decimal(mpmath.nstr(v, 30, strip_zeros=False)))


# id: (value, ±1 in the 12th digit allowed)
CASES = {
    "root+": (mpmath.findroot(lambda x: x**2 - 4, 1), True),
    "root-": (mpmath.findroot(lambda x: x**2 - 4, -1), True),
    "rootF1": (mpmath.findroot(lambda x: x**2 - 4, 3), True),
    "extremum": (mpmath.findroot(lambda x: mpmath.diff(lambda t: t**2 - 2 * t, x), 5), True),
    "isect+": (mpmath.findroot(lambda x: x**2 - (2 * x + 3), 2), True),
    "isect-": (mpmath.findroot(lambda x: x**2 - (2 * x + 3), -2), True),
    "slope": (mpmath.diff(mpmath.sin, 0), False),
    # SIN of an angle in degrees: d/dx sin(x·π/180) at 0.
    "slopedeg": (mpmath.diff(lambda x: mpmath.sin(x * deg), 0), False),
    "area": (mpmath.quad(lambda x: x, [0, 2]), False),
    "area2": (mpmath.quad(lambda x: x - x**2, [0, 1]), False),
    "arearev": (mpmath.quad(lambda x: x, [2, 0]), False),
    "areaB": (mpmath.quad(lambda x: x, [0, 2]), False),
    "isectG": (mpmath.findroot(lambda x: x**2 - (2 * x + 3), 2), True),
    # The pole of 1/(x^2-2) at -sqrt(2): the finder ends on one of its two 12-digit neighbours.
    "pole": (-mpmath.sqrt(2), True),
}

# The degree slope agrees with a central difference of SIN in degrees (h = 1E-6 degrees).
h = mpmath.mpf("1e-6")
central = (mpmath.sin(h * deg) - mpmath.sin(-h * deg)) / (2 * h)
assert abs(central - CASES["slopedeg"][0]) < mpmath.mpf("1e-15")

bad = 0
for line in open(sys.argv[1]).read().splitlines():
    if not line.strip():
        continue
    ident, printed = line.split(" ", 1)
    value, loose = CASES[ident]
    want = r12(value)
    try:
        got = Decimal(printed.replace("\u2212", "-"))
    except Exception:
        print(f"{ident}: printed {printed!r}, want {want}")
        bad += 1
        continue
    ulp = Decimal(1).scaleb(want.adjusted() - 11) if want != 0 else Decimal("1e-12")
    if got != want and not (loose and abs(got - want) <= ulp):
        print(f"{ident}: printed {printed}, want {want}")
        bad += 1
sys.exit(1 if bad else 0)
