"""Oracle for the factorial, gamma, COMB, PERM and MOD against math, fractions and mpmath.

Case lines (records as in bcd_common; every result is the 12-digit command-level value):
  fact x result status      x an integer 0 ... 253: math.factorial(x) rounded to 12 digits,
                            half to even; status 1 unless the factorial has at most 12 significant digits
  gamma x result status     x not an integer: within one unit of the 12th digit of
                            mpmath's gamma(x + 1) (40 digits); status 1
  comb n k result status    math.comb(n, k) rounded to 12 digits, half to even, into the user
  perm n k result status    range (9.99999999999E499 for larger values)
  mod x y result status     x - y*floor(x/y) computed exactly with fractions, rounded to 12 digits
"""
import math
import sys
from decimal import Decimal
from fractions import Fraction

import mpmath

sys.path.insert(0, __import__("os").path.dirname(__file__))
from bcd_common import parse_record, to_decimal, clamp_user, show, Report, wide_context

CTX12 = wide_context(12)
mpmath.mp.dps = 40


def rounded(value):
    """An exact int, Fraction or Decimal rounded to 12 digits into the user range."""
    if isinstance(value, Fraction):
        d = wide_context(60).divide(Decimal(value.numerator), Decimal(value.denominator))
    else:
        d = Decimal(value)
    return clamp_user(CTX12.plus(d))


def to_fraction(rec):
    kind, exp, m = rec
    f = Fraction(m) * Fraction(10) ** (exp - 14)
    return -f if kind < 0 else f


def units_apart(got, want_value):
    """|got - want| in units of the 12th digit of want (a Decimal, nonzero)."""
    g = to_decimal(got)
    unit = Decimal(1).scaleb(want_value.adjusted() - 11)
    return abs(wide_context(60).subtract(g, want_value)) / unit


def main(path):
    reps = {}
    worst = Decimal(0)
    with open(path) as f:
        for lineno, line in enumerate(f, 1):
            p = line.split()
            if not p:
                continue
            fn = p[0]
            rep = reps.setdefault(fn, Report(fn))
            if fn in ("fact", "gamma"):
                a = parse_record(p[1:4])
                got = parse_record(p[4:7])
                status = int(p[7])
                x = to_fraction(a)
                if fn == "fact":
                    n = int(x)
                    exact = math.factorial(n)
                    want = rounded(exact)
                    want_status = 0 if len(str(exact).rstrip("0")) <= 12 else 1
                    rep.check(got == want and status == want_status, lineno,
                              "fact %d: got %s status %d, want %s status %d"
                              % (n, show(got), status, show(want), want_status))
                else:
                    true = Decimal(mpmath.nstr(mpmath.gamma(mpmath.mpf(str(to_decimal(a))) + 1), 40,
                                               min_fixed=1, max_fixed=0))
                    apart = units_apart(got, true)
                    worst = max(worst, apart)
                    rep.check(apart <= 1 and status == 1, lineno,
                              "gamma(%s + 1): got %s status %d, true %s (%s units)"
                              % (to_decimal(a), show(got), status, true, apart))
            elif fn in ("comb", "perm"):
                n = int(to_fraction(parse_record(p[1:4])))
                k = int(to_fraction(parse_record(p[4:7])))
                got = parse_record(p[7:10])
                status = int(p[10])
                exact = math.comb(n, k) if fn == "comb" else math.perm(n, k)
                want = rounded(exact)
                ok = got == want
                rep.check(ok and status in (0, 1), lineno,
                          "%s(%d, %d): got %s status %d, want %s" % (fn, n, k, show(got), status, show(want)))
            elif fn == "mod":
                a = parse_record(p[1:4])
                b = parse_record(p[4:7])
                got = parse_record(p[7:10])
                status = int(p[10])
                x, y = to_fraction(a), to_fraction(b)
                r = x - y * math.floor(x / y)
                want = rounded(r)
                rep.check(got == want and status in (0, 1), lineno,
                          "mod %s %s: got %s status %d, want %s" % (show(a), show(b), show(got), status, show(want)))
            else:
                raise ValueError(fn)
    code = 0
    for fn, rep in sorted(reps.items()):
        code |= rep.finish()
        if fn == "gamma":
            print("gamma: largest difference %.3f units of the 12th digit" % worst)
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
