"""Oracle for the numeric integral: mpmath.quad at 40 digits.

Case lines (records as in bcd_common):
  NAME a b got status
NAME is sq (x²), sin (radians), rsqrt (1/√x) or ln. The integral and ∫|f| are taken over [a, b]
(split at the sign changes of the integrand); got must lie within 1e-10 of ∫|f| of the exact
integral and the status must be 0 or 1.
"""
import sys

import mpmath
from mpmath import mp, mpf

sys.path.insert(0, __import__("os").path.dirname(__file__))
from bcd_common import Report, parse_record, to_decimal  # noqa: E402

mp.dps = 40

FUNCTIONS = {
    "sq": lambda x: x * x,
    "sin": mpmath.sin,
    "rsqrt": lambda x: 1 / mpmath.sqrt(x),
    "ln": mpmath.log,
}


def breaks(name, a, b):
    lo, hi = min(a, b), max(a, b)
    pts = [lo]
    if name == "sin":
        k = mpmath.ceil(lo / mp.pi)
        while k * mp.pi < hi:
            if k * mp.pi > lo:
                pts.append(k * mp.pi)
            k += 1
    if name in ("sq", "ln"):
        z = 0 if name == "sq" else 1
        if lo < z < hi:
            pts.append(mpf(z))
    pts.append(hi)
    return pts


def main(path):
    rep = Report("integrate")
    with open(path) as fh:
        for lineno, line in enumerate(fh, 1):
            f = line.split()
            if not f:
                continue
            name = f[0]
            a = mpf(str(to_decimal(parse_record(f[1:4]))))
            b = mpf(str(to_decimal(parse_record(f[4:7]))))
            got = mpf(str(to_decimal(parse_record(f[7:10]))))
            status = int(f[10])
            fn = FUNCTIONS[name]
            pts = breaks(name, a, b)
            exact = mpmath.quad(fn, pts)
            absolute = mpmath.quad(lambda x: abs(fn(x)), pts)
            if b < a:
                exact = -exact
            ok = status in (0, 1) and abs(got - exact) <= mpf("1e-10") * absolute
            rep.check(ok, lineno, "%s [%s, %s]: got %s, want %s (status %d)" %
                      (name, mpmath.nstr(a, 15), mpmath.nstr(b, 15), mpmath.nstr(got, 15),
                       mpmath.nstr(exact, 15), status))
    return rep.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
