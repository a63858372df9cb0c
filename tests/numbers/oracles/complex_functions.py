"""Oracle for the complex arithmetic and elementary functions against mpmath at 60 digits.

Case lines (records as in bcd_common):
  FN MODE z.re z.im w.re w.im out.re out.im status
FN is one of the names in FUNCTIONS; w is the second operand of the binary operations (zero
otherwise). The outputs are rounded to 12 digits part by part, as a caller does. An argument (arg, the imaginary part of ln, the real part of the
inverse circular functions) is an angle in MODE's unit (0 radians, 1 degrees, 2 gradians); exp,
sin and cos read the real angle part of their argument in that unit.

mpmath's principal branches are the reference (its cuts: asin/acos on the real axis beyond +-1
with asin(2) = π/2 - 1.317i, atan on the imaginary axis beyond +-i, ln and sqrt on the negative
real axis with the upper side). Each part of the rounded result must lie within one unit of the
12th digit of the true part, or within 1E-12 of the modulus of the true result (a part that is
tiny beside the other carries no more absolute precision than the other); for z^w and 10^z the
second bound widens by 4E-14 |L|, L = w ln z or z ln 10, the precision of the 15-digit exponent
they pass through.
Statuses: 2 or more only where the case expects one (0/0 and x/0 parts of a division by zero).
"""
import sys
from fractions import Fraction

import mpmath
from mpmath import mp, mpf, mpc

sys.path.insert(0, __import__("os").path.dirname(__file__))
from bcd_common import parse_record, show, Report

mp.dps = 60


def frac_of(rec):
    kind, exp, m = rec
    v = Fraction(m) * Fraction(10) ** (exp - 14)
    return -v if kind < 0 else v


def mpf_of(q):
    return mpf(q.numerator) / q.denominator


def adjusted(q):
    q = abs(q)
    e = len(str(q.numerator)) - len(str(q.denominator))
    while Fraction(10) ** e > q:
        e -= 1
    while Fraction(10) ** (e + 1) <= q:
        e += 1
    return e


def sincos(mode, x):
    """sin x and cos x of a real angle in the mode's unit; exact at the quarter turns."""
    if mode == 0:
        return mpmath.sin(x), mpmath.cos(x)
    h = x / [1, 180, 200][mode]
    return mpmath.sinpi(h), mpmath.cospi(h)


def cis(mode, x):
    s, c = sincos(mode, x)
    return mpc(c, s)


def sin_of(mode, z):
    s, c = sincos(mode, z.real)
    return mpc(s * mpmath.cosh(z.imag), c * mpmath.sinh(z.imag))


def cos_of(mode, z):
    s, c = sincos(mode, z.real)
    return mpc(c * mpmath.cosh(z.imag), -s * mpmath.sinh(z.imag))


def unit_factor(mode):
    return [mpf(1), 180 / mp.pi, 200 / mp.pi][mode]


FUNCTIONS = {
    "add": lambda z, w, m: z + w,
    "sub": lambda z, w, m: z - w,
    "mul": lambda z, w, m: z * w,
    "div": lambda z, w, m: z / w,
    "recip": lambda z, w, m: 1 / z,
    "abs": lambda z, w, m: mpc(abs(z), 0),
    "arg": lambda z, w, m: mpc(mpmath.arg(z) * unit_factor(m), 0),
    "exp": lambda z, w, m: mpmath.exp(z.real) * cis(m, z.imag),
    "ln": lambda z, w, m: mpc(mpmath.log(abs(z)), mpmath.arg(z) * unit_factor(m)),
    "log10": lambda z, w, m: mpmath.log(z) / mpmath.log(10),
    "alog": lambda z, w, m: mpmath.power(10, z),
    "pow": lambda z, w, m: mpmath.power(z, w) if z != 0 else mpc(0),
    "sqrt": lambda z, w, m: mpmath.sqrt(z),
    "sin": lambda z, w, m: sin_of(m, z),
    "cos": lambda z, w, m: cos_of(m, z),
    "tan": lambda z, w, m: mpmath.tan(z),
    "cot": lambda z, w, m: mpmath.cot(z),
    "sinh": lambda z, w, m: mpmath.sinh(z),
    "cosh": lambda z, w, m: mpmath.cosh(z),
    "tanh": lambda z, w, m: mpmath.tanh(z),
    "asin": lambda z, w, m: with_real_angle(mpmath.asin(z), m),
    "acos": lambda z, w, m: with_real_angle(mpmath.acos(z), m),
    "atan": lambda z, w, m: with_real_angle(mpmath.atan(z), m),
    "acot": lambda z, w, m: mpmath.acot(z),
    "atanh": lambda z, w, m: mpmath.atanh(z),
    "acosh": lambda z, w, m: mpmath.acosh(z),
    "asinh": lambda z, w, m: mpmath.asinh(z),
}


def with_real_angle(v, mode):
    return mpc(v.real * unit_factor(mode), v.imag)


def main(path):
    reports = {}
    worst = {}
    with open(path) as f:
        for lineno, line in enumerate(f, 1):
            p = line.split()
            if not p:
                continue
            fn, mode = p[0], int(p[1])
            recs = [parse_record(p[2 + 3 * i: 5 + 3 * i]) for i in range(6)]
            status = int(p[20])
            rep = reports.setdefault(fn, Report(fn))
            z = mpc(mpf_of(frac_of(recs[0])), mpf_of(frac_of(recs[1])))
            w = mpc(mpf_of(frac_of(recs[2])), mpf_of(frac_of(recs[3])))
            label = "%s mode %d of (%s, %s)%s" % (fn, mode, show(recs[0]), show(recs[1]),
                                                  " and (%s, %s)" % (show(recs[2]), show(recs[3]))
                                                  if fn in ("add", "sub", "mul", "div", "pow") else "")
            got = recs[4:6]
            if any(r[0] not in (1, -1, 3) for r in got):
                rep.check(False, lineno, "%s: got (%s, %s) status %d, want finite parts" % (label, show(got[0]), show(got[1]), status))
                continue
            true = FUNCTIONS[fn](z, w, mode)
            modulus = abs(true)
            # z^w and 10^z are e^L with L = w ln z or z ln 10 held at 15 digits (each part of L
            # and its factors rounded once): a few units of L's 15th digit, 4E-14 |L| relative.
            spread = mpf(10) ** -12
            if fn == "pow":
                spread += abs(w * mpmath.log(z)) * 4 * mpf(10) ** -14
            if fn == "alog":
                spread += abs(z) * mpmath.log(10) * 4 * mpf(10) ** -14
            ok = status in (0, 1)
            err_norm = 0.0
            for part, t in zip(got, (true.real, true.imag)):
                e = abs(mpf_of(frac_of(part)) - t)
                own = mpf(10) ** (int(mpmath.floor(mpmath.log10(abs(t)))) - 11) if t != 0 else mpf(0)
                # Guard the floor of log10 against binary noise at exact powers of ten.
                own *= 1 + mpf(10) ** -40
                if not (e <= own or e <= modulus * spread):
                    ok = False
                if modulus:
                    err_norm = max(err_norm, float(e / modulus))
            worst[fn] = max(worst.get(fn, 0.0), err_norm)
            rep.check(ok, lineno, "%s: got (%s, %s) status %d, true %s"
                      % (label, show(got[0]), show(got[1]), status, mpmath.nstr(true, 15)))
    code = 0
    for fn, rep in sorted(reports.items()):
        code |= rep.finish()
        print("%s: worst error %.2e of the modulus" % (fn, worst.get(fn, 0.0)))
    return code


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
