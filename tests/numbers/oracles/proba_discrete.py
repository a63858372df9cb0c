"""Oracle for the binomial and Poisson distributions: exact sums with fractions, mpmath for the
factor e^-λ and for the large binomial counts.

Case lines (records as in bcd_common):
  bpdf n p k got status      P(K = k), K binomial(n, p): exact; within 1e-10 relative
  bcdf n p k got status      P(K <= k): exact sum; within 1e-10 relative or 2e-12 absolute
  ppdf lam k got status      P(K = k), K Poisson(lam): e^-lam lam^k / k!; within 1e-10 relative
  pcdf lam k got status      P(K <= k): e^-lam times the exact sum; 1e-10 relative or 2e-12 absolute
  bpdfbig n p k got status   P(K = k) for counts far beyond the exact sums, from mpmath's
                             log-gamma at 60 digits; within 1e-9 relative
A density below 1E-499 must come back as 0 (the user range flushes it); status 0 or 1.
"""
import math
import sys
from fractions import Fraction

import mpmath
from mpmath import mpf

sys.path.insert(0, __import__("os").path.dirname(__file__))
from bcd_common import parse_record, to_decimal, show, Report

mpmath.mp.dps = 60
TINY = mpf(10) ** -499


def frac(rec):
    kind, exp, m = rec
    f = Fraction(m) * Fraction(10) ** (exp - 14)
    return -f if kind < 0 else f


def mp(f):
    return mpf(f.numerator) / f.denominator


def expected(fn, a):
    if fn == "bpdf":
        n, p, k = int(a[0]), a[1], int(a[2])
        return mp(Fraction(math.comb(n, k)) * p ** k * (1 - p) ** (n - k))
    if fn == "bcdf":
        n, p, k = int(a[0]), a[1], int(a[2])
        return mp(sum(Fraction(math.comb(n, i)) * p ** i * (1 - p) ** (n - i) for i in range(k + 1)))
    lam_mp = mp(a[0])
    if fn == "ppdf":
        lam, k = a[0], int(a[1])
        return mpmath.exp(-lam_mp) * mp(lam ** k / math.factorial(k))
    if fn == "pcdf":
        lam, k = a[0], int(a[1])
        return mpmath.exp(-lam_mp) * mp(sum(lam ** i / math.factorial(i) for i in range(k + 1)))
    if fn == "bpdfbig":
        n, p, k = (mp(x) for x in a)
        return mpmath.exp(mpmath.loggamma(n + 1) - mpmath.loggamma(k + 1) - mpmath.loggamma(n - k + 1)
                          + k * mpmath.log(p) + (n - k) * mpmath.log(1 - p))
    raise ValueError(fn)


def main(path):
    reps = {}
    with open(path) as f:
        for lineno, line in enumerate(f, 1):
            p = line.split()
            if not p:
                continue
            fn = p[0]
            n = 2 if fn in ("ppdf", "pcdf") else 3
            recs = [parse_record(p[1 + 3 * i:4 + 3 * i]) for i in range(n + 1)]
            status = int(p[4 + 3 * n])
            args = [frac(r) for r in recs[:n]]
            got = mpf(str(to_decimal(recs[n])))
            want = expected(fn, args)
            rep = reps.setdefault(fn, Report(fn))
            err = abs(got - want)
            if fn in ("bcdf", "pcdf"):
                ok = err <= mpf("1e-10") * want or err <= mpf("2e-12")
            elif want < TINY:
                ok = got == 0 or err <= mpf("1e-10") * want
            else:
                ok = err <= (mpf("1e-9") if fn == "bpdfbig" else mpf("1e-10")) * want
            ok = ok and status in (0, 1)
            rep.check(ok, lineno, "%s(%s): got %s status %d, want %s (rel %s)"
                      % (fn, ", ".join(str(to_decimal(r)) for r in recs[:n]), show(recs[n]), status,
                         mpmath.nstr(want, 20), mpmath.nstr(err / want, 3) if want else "-"))
    code = 0
    for rep in reps.values():
        code |= rep.finish()
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
