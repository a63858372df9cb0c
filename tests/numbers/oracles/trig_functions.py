"""Oracle for the circular, inverse circular and hyperbolic functions and the degree-minute-second
conversions, against mpmath at 60 digits and exact rational arithmetic.

Case lines (records as in bcd_common):
  trig CODE MODE x result status     CODE 0 tan, 1 cot, 2 cos, 3 sin; MODE 0 rad, 1 deg, 2 grad, 3 dms
  arc CODE MODE x result status      CODE 0 atan, 1 acot, 2 acos, 3 asin
  hyp FN x result status             FN sinh | cosh | tanh | asinh | acosh | atanh
  todms x result status              decimal degrees to D.MMSSss
  fromdms x result status            D.MMSSss to decimal degrees
Results are the command-level values (rounded to 12 digits).

Radian arguments are reduced exactly modulo the engine's 31-digit 2π,
6.283185307179586476925286766559, as the engine defines its reduction; degrees, gradians
(x * 9/10 degrees) are converted exactly, and a degree-minute-second value becomes its decimal
degrees cut to 15 digits (the conversion's working width) before the reduction modulo 360.
The 60-digit value is then rounded to 12 digits (half to even); a result may be the other
neighbour only when the true digits beyond the 12th lie within TIE units of a half. Inverse
functions in degree-minute-second mode are read back into degrees and must lie within one unit
of the 12th digit of the D.MMSS value plus one unit of the 11 significant digits of its seconds.

Exact results: status 0 only where the value is exact (zero argument, sin/cos = +-0.5 and
tan/cot = +-1 at whole degrees, asin/acos of +-0.5 outside radians, the exact angles of the
inverse functions outside radians); poles of tan/cot give the infinity with status 31: tan
+inf for a positive angle and -inf for a negative one, cot -inf for an angle of 0 or above and
+inf below.
"""
import sys
from fractions import Fraction
from decimal import Decimal

import mpmath
from mpmath import mp, mpf

sys.path.insert(0, __import__("os").path.dirname(__file__))
from bcd_common import parse_record, to_decimal, show, Report

mp.dps = 60
TIE = Fraction(1, 100)
TWO_PI_31 = Fraction(6283185307179586476925286766559, 10**30)
MAXREAL = Fraction(999999999999, 10**11) * Fraction(10) ** 499
PLUS_INF = (2, None, None)
MINUS_INF = (-2, None, None)


def frac_of(rec):
    kind, exp, m = rec
    v = Fraction(m) * Fraction(10) ** (exp - 14)
    return -v if kind < 0 else v


def mpf_of(q):
    return mpf(q.numerator) / q.denominator


def adjusted(q):
    """Exponent of the leading digit of a nonzero Fraction."""
    q = abs(q)
    e = len(str(q.numerator)) - len(str(q.denominator))
    while Fraction(10) ** e > q:
        e -= 1
    while Fraction(10) ** (e + 1) <= q:
        e += 1
    return e


def round12(q):
    """Half-to-even rounding to 12 significant digits, with the user range applied."""
    if q == 0:
        return Fraction(0), Fraction(0), Fraction(0)
    e = adjusted(q)
    unit = Fraction(10) ** (e - 11)
    n = abs(q) / unit
    low = n.numerator // n.denominator
    rest = n - low
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and low % 2 == 1):
        near, other = low + 1, low
    else:
        near, other = low, low + 1
    sign = -1 if q < 0 else 1
    return sign * near * unit, sign * other * unit, abs(rest - Fraction(1, 2))


def clamp(q):
    if q == 0:
        return q
    if abs(q) > MAXREAL:
        return MAXREAL if q > 0 else -MAXREAL
    if abs(q) < Fraction(1, 10**499):
        return Fraction(0)
    return q


class Checker:
    def __init__(self):
        self.reports = {}
        self.ties = {}
        self.worst = {}

    def report(self, name):
        return self.reports.setdefault(name, Report(name))

    def compare(self, name, lineno, label, got_rec, status, true, want_status, strict=True, exact_value=True):
        """true: an mpf (or Fraction), the mathematically exact result."""
        rep = self.report(name)
        if got_rec[0] not in (1, -1, 3):
            rep.check(False, lineno, "%s: got %s status %d, want a finite value" % (label, show(got_rec), status))
            return
        got = frac_of(got_rec)
        tq = true if isinstance(true, Fraction) else Fraction(mpmath.nstr(true, 70))
        tq = clamp(tq)
        near, other, dist = round12(tq)
        near, other = clamp(near), clamp(other)
        ok_status = status == want_status
        if want_status == 0 and exact_value:
            ok_value = got == tq
        elif tq == 0:
            ok_value = got == 0
        else:
            unit = Fraction(10) ** (adjusted(tq) - 11)
            err = abs(got - tq) / unit
            self.worst[name] = max(self.worst.get(name, 0), float(err))
            if strict:
                ok_value = got == near or (dist < TIE and got == other)
                if ok_value and got != near:
                    self.ties[name] = self.ties.get(name, 0) + 1
            else:
                ok_value = err <= 1
        rep.check(ok_status and ok_value, lineno, "%s: got %s status %d, want %s status %d (true %s)"
                  % (label, show(got_rec), status, mpmath.nstr(mpf_of(near), 15), want_status, mpmath.nstr(mpf_of(tq), 20)))

    def expect_kind(self, name, lineno, label, got_rec, status, kind, want_status):
        ok = got_rec[0] == kind and status == want_status
        self.report(name).check(ok, lineno, "%s: got %s status %d, want kind %d status %d"
                                % (label, show(got_rec), status, kind, want_status))

    def finish(self):
        code = 0
        for name, rep in sorted(self.reports.items()):
            code |= rep.finish()
            extra = ""
            if name in self.worst:
                extra = " worst %.4f units" % self.worst[name]
            if name in self.ties:
                extra += ", %d near-tie results on the other neighbour" % self.ties[name]
            if extra:
                print("%s:%s" % (name, extra))
        return code


def truncate15(q):
    if q == 0:
        return q
    unit = Fraction(10) ** (adjusted(q) - 14)
    n = abs(q) / unit
    return (n.numerator // n.denominator) * unit * (1 if q > 0 else -1)


def dms_to_degrees(q):
    """D.MMSSss as exact decimal degrees (D = IP, MM = IP(100 FP), S = 100 FP(100 FP))."""
    sign = -1 if q < 0 else 1
    a = abs(q)
    d = a.numerator // a.denominator
    f100 = (a - d) * 100
    mm = f100.numerator // f100.denominator
    s = (f100 - mm) * 100
    return sign * (d + Fraction(mm, 60) + s / 3600)


TRIG_NAMES = ["tan", "cot", "cos", "sin"]
ARC_NAMES = ["atan", "acot", "acos", "asin"]


def check_trig(chk, lineno, code, mode, xrec, got, status):
    name = "%s/mode%d" % (TRIG_NAMES[code], mode)
    label = "%s mode %d of %s" % (TRIG_NAMES[code], mode, show(xrec))
    x = frac_of(xrec)
    negative = x < 0
    a = abs(x)
    odd = code != 2
    if mode == 0:
        if a < TWO_PI_31:
            r = a
        else:
            # a >= 2π has no digits below 10^-14, so a 10^30 is an integer.
            n = int(a * 10**30)
            r = Fraction(n % TWO_PI_31.numerator, 10**30)
        y = mpf_of(r)
        degrees = None
    else:
        # The degree-minute-second value reaches the reduction as its 15-digit quotient.
        d = a if mode == 1 else a * Fraction(9, 10) if mode == 2 else truncate15(abs(dms_to_degrees(x)))
        degrees = d % 360
        y = None
    # Poles and exact values in the degree modes.
    if x == 0:
        if code == 1:
            chk.expect_kind(name, lineno, label, got, status, -2, 31)
            return
        chk.compare(name, lineno, label, got, status, Fraction(1 if code == 2 else 0), 0)
        return
    if degrees is not None:
        if (code == 0 and degrees % 180 == 90) or (code == 1 and degrees % 180 == 0):
            # tan at 90 + 180k: the sign of the angle; cot at 180k: minus for an angle above 0.
            kind = (-2 if negative else 2) if code == 0 else (2 if negative else -2)
            chk.expect_kind(name, lineno, label, got, status, kind, 31)
            return
    if degrees is None:
        f = [mpmath.tan, mpmath.cot, mpmath.cos, mpmath.sin][code]
        v = f(y) if y != 0 else (mpf(0) if code in (0, 3) else mpf(1))
    else:
        # sinpi and cospi are exact at the multiples of a quarter turn.
        h = mpf_of(degrees / 180)
        sp, cp = mpmath.sinpi(h), mpmath.cospi(h)
        v = [sp / cp if cp else None, cp / sp if sp else None, cp, sp][code]
    if odd and negative:
        v = -v
    want_status = 1
    if degrees is not None:
        m180 = degrees % 180
        if code in (0, 1) and degrees % 90 == 45:
            want_status = 0
            v = Fraction(1 if (m180 == 45) else -1) * (-1 if negative else 1)
        if code == 3 and m180 in (30, 150):
            want_status = 0
        if code == 2 and m180 in (60, 120):
            want_status = 0
        if want_status == 0 and not isinstance(v, Fraction):
            v = Fraction(mpmath.nstr(v, 30))  # +-0.5 exactly
    chk.compare(name, lineno, label, got, status, v, want_status)


def arc_exact(code, x):
    """The exact angle in degrees for the cases the engine decides in whole degrees, else None."""
    if x in ("inf", "-inf"):
        if code == 0:
            return 90 if x == "inf" else -90
        if code == 1:
            return 0
        return None
    if abs(x) == 1:
        s = 1 if x > 0 else -1
        return [45 * s, 45 * s, 0 if s > 0 else 180, 90 * s][code]
    if x == 0:
        return [0, 90, 90, 0][code]
    return None


def check_arc(chk, lineno, code, mode, xrec, got, status):
    name = "%s/mode%d" % (ARC_NAMES[code], mode)
    label = "%s mode %d of %s" % (ARC_NAMES[code], mode, show(xrec))
    kind = xrec[0]
    if kind == 0:
        chk.expect_kind(name, lineno, label, got, status, 0, 0)
        return
    x = "inf" if kind == 2 else "-inf" if kind == -2 else frac_of(xrec)
    if code >= 2 and (isinstance(x, str) or abs(x) > 1):
        chk.expect_kind(name, lineno, label, got, status, 0, 12)
        return
    exact = arc_exact(code, x)
    if exact is not None:
        if mode == 0:
            v = mpf(exact) * mp.pi / 180
            chk.compare(name, lineno, label, got, status, v, 0 if exact == 0 else 1)
        else:
            unit = Fraction(exact) * (Fraction(10, 9) if mode == 2 else 1)
            chk.compare(name, lineno, label, got, status, unit, 0)
        return
    xm = mpf_of(x)
    v = [mpmath.atan(xm), mpmath.atan(1 / xm), mpmath.acos(xm), mpmath.asin(xm)][code]
    half = abs(x) == Fraction(1, 2) and code >= 2
    if mode == 0:
        chk.compare(name, lineno, label, got, status, v, 1)
        return
    deg = v * 180 / mp.pi
    if mode == 1:
        if half:
            deg = Fraction(int(mpmath.nint(deg)))
        chk.compare(name, lineno, label, got, status, deg, 0 if half else 1)
    elif mode == 2:
        g = v * 200 / mp.pi
        if half:
            g = Fraction(int(mpmath.nint(deg))) * Fraction(10, 9)
            # 33.3333333333 and 66.6666666667: the rounded value with status 0
            near, _, _ = round12(g)
            chk.compare(name, lineno, label, got, status, near, 0)
        else:
            chk.compare(name, lineno, label, got, status, g, 1)
    else:
        if half:
            chk.compare(name, lineno, label, got, status, Fraction(int(mpmath.nint(deg))), 0)
            return
        # Compare in degrees: the D.MMSS result read back, within one unit of its 12th digit.
        rep = chk.report(name)
        gq = frac_of(got) if got[0] in (1, -1, 3) else None
        ok = gq is not None and status == 1
        if ok:
            back = dms_to_degrees(gq)
            true_deg = Fraction(mpmath.nstr(deg, 60))
            # One unit of the 12th digit of the D.MMSS value plus one unit of the 11 significant
            # digits the seconds are rounded to, both read in degrees.
            seconds = (abs(true_deg) - int(abs(true_deg))) * 3600
            tol = Fraction(0)
            if gq != 0:
                tol += Fraction(10) ** (adjusted(gq) - 11) * Fraction(10000, 3600)
            if seconds != 0:
                tol += Fraction(10) ** (adjusted(seconds) - 10) / 3600
            # A fraction of the seconds below 1E-8 is dropped, one of 0.9999999 or more carries.
            fs = seconds - int(seconds)
            if fs < Fraction(1, 10**8):
                tol += fs / 3600
            elif fs >= Fraction(9999999, 10**7) - Fraction(1, 10**10):
                tol += (1 - fs) / 3600
            err = abs(back - true_deg)
            ok = err <= tol
            if tol:
                chk.worst[name] = max(chk.worst.get(name, 0), float(err / tol))
        rep.check(ok, lineno, "%s: got %s status %d, true %s degrees" % (label, show(got), status, mpmath.nstr(deg, 20)))


HYP = {
    "sinh": mpmath.sinh, "cosh": mpmath.cosh, "tanh": mpmath.tanh,
    "asinh": mpmath.asinh, "acosh": mpmath.acosh, "atanh": mpmath.atanh,
}


def check_hyp(chk, lineno, fn, xrec, got, status):
    label = "%s of %s" % (fn, show(xrec))
    x = frac_of(xrec)
    if fn == "acosh" and x < 1:
        chk.expect_kind(fn, lineno, label, got, status, 0, 18)
        return
    if fn == "atanh" and abs(x) >= 1:
        if abs(x) == 1:
            chk.expect_kind(fn, lineno, label, got, status, 2 if x > 0 else -2, 31)
        else:
            chk.expect_kind(fn, lineno, label, got, status, 0, 18)
        return
    xm = mpf_of(x)
    if fn in ("sinh", "cosh") and abs(xm) > 1200:
        v = Fraction(MAXREAL) * (-1 if (fn == "sinh" and x < 0) else 1)
    else:
        v = HYP[fn](xm)
    exact = (fn in ("asinh", "atanh", "acosh") and v == 0)
    chk.compare(fn, lineno, label, got, status, Fraction(0) if exact else v, 0 if exact else 1)


def to_dms(x):
    """The engine's D.MMSSss value of decimal degrees x (exact rational before the last rounding):
    seconds = FP * 3600 rounded to 12 and then 11 significant digits (half up); a fraction of the
    seconds below 1E-8 is dropped, one of 0.9999999 or more carries a whole second; 60 seconds and
    60 minutes carry."""
    def round_sig(q, n, even):
        if q == 0:
            return q
        unit = Fraction(10) ** (adjusted(q) - n + 1)
        v = q / unit
        low = v.numerator // v.denominator
        rest = v - low
        up = rest > Fraction(1, 2) or (rest == Fraction(1, 2) and (not even or low % 2 == 1))
        return (low + (1 if up else 0)) * unit
    sign = -1 if x < 0 else 1
    a = abs(x)
    d = a.numerator // a.denominator
    s = round_sig((a - d) * 3600, 12, True)
    s = round_sig(s, 11, False)
    whole = s.numerator // s.denominator
    fs = s - whole
    if fs < Fraction(1, 10**8):
        s = Fraction(whole)
    elif fs >= Fraction(9999999, 10**7):
        s = Fraction(whole + 1)
    mm = int(s // 60)
    ss = s - 60 * mm
    if ss >= 60:
        ss -= 60
        mm += 1
    if mm >= 60:
        mm -= 60
        d += 1
    return sign * (d + Fraction(mm, 100) + ss / 10000)


def main(path):
    chk = Checker()
    with open(path) as f:
        for lineno, line in enumerate(f, 1):
            p = line.split()
            if not p:
                continue
            kind = p[0]
            if kind in ("trig", "arc"):
                code, mode = int(p[1]), int(p[2])
                xrec = parse_record(p[3:6])
                got = parse_record(p[6:9])
                status = int(p[9])
                (check_trig if kind == "trig" else check_arc)(chk, lineno, code, mode, xrec, got, status)
            elif kind == "hyp":
                xrec = parse_record(p[2:5])
                got = parse_record(p[5:8])
                check_hyp(chk, lineno, p[1], xrec, got, int(p[8]))
            elif kind in ("todms", "fromdms"):
                xrec = parse_record(p[1:4])
                got = parse_record(p[4:7])
                status = int(p[7])
                x = frac_of(xrec)
                label = "%s of %s" % (kind, show(xrec))
                if kind == "todms":
                    want, _, _ = round12(to_dms(x))
                    chk.report(kind).check(got[0] in (1, -1, 3) and frac_of(got) == want, lineno,
                                           "%s: got %s, want %s" % (label, show(got), want))
                else:
                    v = dms_to_degrees(x)
                    # Status 0 only for a quotient that fits 15 digits and was not rounded up.
                    near, _, _ = round12(v)
                    exact = truncate15(v) == v and abs(near) <= abs(v)
                    chk.compare(kind, lineno, label, got, status, v, 0 if exact else 1, exact_value=False)
            else:
                raise ValueError("line %d: %s" % (lineno, line))
    return chk.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
