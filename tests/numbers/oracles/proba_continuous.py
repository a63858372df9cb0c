"""Oracle for the normal, Student t, chi-square and F distributions, computed with mpmath.

Case lines (records as in bcd_common):
  npdf x mu sigma got status     normal density; within 2 units of the 12th digit
  ncdf mu v y got status         upper tail P(X > y), X normal with mean mu and variance v
  nicdf mu v p got status        mu + z sqrt(v) with Phi(z) = p
  tpdf nu x got status           Student t density
  tcdf nu t got status           P(T <= t)
  ticdf nu p got status          t with P(T <= t) = p (root of the cdf by findroot)
  cpdf nu x got status           chi-square density
  ccdf nu x got status           P(X <= x)
  cicdf nu p got status          x with P(X <= x) = p
  fpdf d1 d2 x got status        F density
  fcdf d1 d2 x got status        P(F <= x)
  ficdf d1 d2 p got status       x with P(F <= x) = p
  gam x got status               Γ(x); within 1e-11 relative
  lgam x got status              ln |Γ(x)|; within 1e-11 relative or 1e-13 absolute
The normal lines are held to 2 units of the 12th digit; the same lines with the suffix "_far"
(points 10 to 38 deviations out) to 20 units: there e^(-z²/2) has an exponent of up to 700 whose
15-digit form is worth up to 3E-14 relative, and each unit of it in the exponent is one in the result.
The others to a relative 1e-10, or an
absolute 2e-12 for the probabilities that are formed as 1 - x (the incomplete beta and gamma
functions saturate at 1 - 1E-12 there).
"""
import sys
from decimal import Decimal

import mpmath
from mpmath import mpf

sys.path.insert(0, __import__("os").path.dirname(__file__))
from bcd_common import parse_record, to_decimal, show, Report

mpmath.mp.dps = 50
ARGS = {"npdf": 3, "ncdf": 3, "nicdf": 3, "tpdf": 2, "tcdf": 2, "ticdf": 2, "cpdf": 2, "ccdf": 2,
        "cicdf": 2, "fpdf": 3, "fcdf": 3, "ficdf": 3, "gam": 1, "lgam": 1}
# Probabilities the engine forms as 1 - x.
ONE_MINUS = {"tcdf", "ccdf", "fcdf"}


def val(rec):
    return mpf(str(to_decimal(rec)))


def t_cdf(nu, t):
    if t == 0:
        return mpf("0.5")
    tail = mpmath.betainc(nu / 2, mpf("0.5"), 0, nu / (nu + t * t), regularized=True) / 2
    return tail if t < 0 else 1 - tail


def chi_cdf(nu, x):
    return mpmath.gammainc(nu / 2, 0, x / 2, regularized=True)


def f_cdf(d1, d2, x):
    return mpmath.betainc(d1 / 2, d2 / 2, 0, d1 * x / (d1 * x + d2), regularized=True)


def root(cdf, p, lo, hi):
    """The x in (lo, hi) with cdf(x) = p, for an increasing cdf; the bracket is widened first."""
    while cdf(lo) > p:
        lo = lo * 2 if lo < 0 else lo / 2
    while cdf(hi) < p:
        hi = hi * 2
    for _ in range(30):  # narrow the bracket, then let the secant steps finish
        mid = (lo + hi) / 2
        if cdf(mid) < p:
            lo = mid
        else:
            hi = mid
    x = mpmath.findroot(lambda x: cdf(x) - p, (lo, hi), solver="anderson", tol=mpf(10) ** -60, verify=False)
    if not lo <= x <= hi:
        raise ValueError("root left its bracket")
    return x


def normal_quantile(p):
    if not 0 < p < 1:
        raise ValueError("no quantile at %s" % p)
    with mpmath.workdps(60 + int(-mpmath.log10(min(p, 1 - p)))):
        return mpmath.sqrt(2) * mpmath.erfinv(2 * p - 1)


def expected(fn, a):
    if fn == "npdf":
        x, mu, s = a
        return mpmath.exp(-(x - mu) ** 2 / (2 * s * s)) / (s * mpmath.sqrt(2 * mpmath.pi))
    if fn == "ncdf":
        mu, v, y = a
        return mpmath.erfc((y - mu) / mpmath.sqrt(2 * v)) / 2
    if fn == "nicdf":
        mu, v, p = a
        return mu + mpmath.sqrt(v) * normal_quantile(p)
    if fn == "tpdf":
        nu, x = a
        return (mpmath.gamma((nu + 1) / 2) / (mpmath.sqrt(nu * mpmath.pi) * mpmath.gamma(nu / 2))
                * (1 + x * x / nu) ** (-(nu + 1) / 2))
    if fn == "tcdf":
        return t_cdf(*a)
    if fn == "ticdf":
        nu, p = a
        return root(lambda t: t_cdf(nu, t), p, mpf(-1), mpf(1))
    if fn == "cpdf":
        nu, x = a
        k = nu / 2
        return mpmath.exp((k - 1) * mpmath.log(x) - x / 2 - k * mpmath.log(2) - mpmath.loggamma(k))
    if fn == "ccdf":
        return chi_cdf(*a)
    if fn == "cicdf":
        nu, p = a
        return root(lambda x: chi_cdf(nu, x), p, nu / 4, nu * 2)
    if fn == "fpdf":
        d1, d2, x = a
        return mpmath.exp(mpmath.loggamma((d1 + d2) / 2) - mpmath.loggamma(d1 / 2) - mpmath.loggamma(d2 / 2)
                          + (d1 / 2) * mpmath.log(d1 / d2) + (d1 / 2 - 1) * mpmath.log(x)
                          - ((d1 + d2) / 2) * mpmath.log(1 + d1 * x / d2))
    if fn == "fcdf":
        return f_cdf(*a)
    if fn == "ficdf":
        d1, d2, p = a
        return root(lambda x: f_cdf(d1, d2, x), p, mpf("0.25"), mpf(4))
    if fn == "gam":
        return mpmath.gamma(a[0])
    if fn == "lgam":
        return mpmath.log(abs(mpmath.gamma(a[0])))
    raise ValueError(fn)


def main(path):
    reps = {}
    with open(path) as f:
        for lineno, line in enumerate(f, 1):
            p = line.split()
            if not p:
                continue
            fn = p[0]
            far = fn.endswith("_far")
            fn = fn[:-4] if far else fn
            n = ARGS[fn]
            recs = [parse_record(p[1 + 3 * i:4 + 3 * i]) for i in range(n + 1)]
            status = int(p[4 + 3 * n])
            args = [val(r) for r in recs[:n]]
            got = val(recs[n])
            rep = reps.setdefault(p[0], Report(p[0]))
            try:
                want = expected(fn, args)
            except (ValueError, ZeroDivisionError) as e:
                rep.check(False, lineno, "%s: the oracle failed: %s" % (fn, e))
                continue
            err = abs(got - want)
            if fn.startswith("n"):
                unit = mpf(10) ** (int(mpmath.floor(mpmath.log10(abs(want)))) - 11) if want != 0 else mpf(0)
                ok = err <= (20 if far else 2) * unit
                note = "%s units" % mpmath.nstr(err / unit, 3) if unit else ""
            elif fn in ("gam", "lgam"):
                ok = err <= mpf("1e-11") * abs(want) or (fn == "lgam" and err <= mpf("1e-13"))
                note = "rel %s" % mpmath.nstr(err / abs(want), 3) if want != 0 else ""
            else:
                ok = err <= mpf("1e-10") * abs(want) or (fn in ONE_MINUS and err <= mpf("2e-12"))
                note = "rel %s" % mpmath.nstr(err / abs(want), 3) if want != 0 else ""
            ok = ok and status in (0, 1)
            rep.check(ok, lineno, "%s(%s): got %s status %d, want %s (%s)"
                      % (fn, ", ".join(str(to_decimal(r)) for r in recs[:n]), show(recs[n]), status,
                         mpmath.nstr(want, 20), note))
    code = 0
    for rep in reps.values():
        code |= rep.finish()
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
