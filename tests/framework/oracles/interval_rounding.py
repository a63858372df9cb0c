"""Checks directed rounding: each line is 'op a.lo a.hi b.lo b.hi r.lo r.hi' in hex floats; the
lower end must be the exact result rounded down, the upper end the exact result rounded up.
Three more kinds of line: 'int n lo hi' (n in decimal: lo and hi are n rounded down and up),
'point x lo hi' (both ends x itself, its sign included) and 'midrad lo hi scale m r' (m the
midpoint to nearest of 0.5 lo + 0.5 hi, or of 0.5 (lo + hi) when that is not between the ends;
r the larger distance from m to an end rounded up, divided by scale rounded up; and the exact
[m - r scale, m + r scale] holds [lo, hi])."""
import math
import sys
from fractions import Fraction

INF = math.inf


def rd(x):
    """Largest double <= x (x a Fraction or +-inf)."""
    if x in (INF, -INF):
        return x
    try:
        d = float(x)
    except OverflowError:
        return sys.float_info.max if x > 0 else -INF
    if d == INF:
        return sys.float_info.max
    if d == -INF:
        return -INF
    if Fraction(d) > x:
        d = math.nextafter(d, -INF)
    return d


def ru(x):
    return -rd(-x) if x not in (INF, -INF) else x


def exact(v):
    return v if math.isinf(v) else Fraction(v)


def mul(x, y):
    if x == 0 or y == 0:
        return Fraction(0)
    if math.isinf(x) or math.isinf(y):
        return INF if (x > 0) == (y > 0) else -INF
    return x * y


def div(x, y):
    if math.isinf(y):
        if math.isinf(x):
            return None
        return Fraction(0)
    if math.isinf(x):
        return INF if (x > 0) == (y > 0) else -INF
    return x / y


def hull(values):
    values = [v for v in values if v is not None]
    return min(values), max(values)


def add(x, y):
    if math.isinf(x) or math.isinf(y):
        return x if math.isinf(x) else y
    return x + y


def expected(op, al, ah, bl, bh):
    A = (exact(al), exact(ah))
    B = (exact(bl), exact(bh))
    if op == 'add':
        if (ah == INF and bl == -INF) or (bh == INF and al == -INF):
            return -INF, INF
        return rd(add(A[0], B[0])), ru(add(A[1], B[1]))
    if op == 'sub':
        if (ah == INF and bh == INF) or (al == -INF and bl == -INF):
            return -INF, INF
        return rd(add(A[0], -B[1])), ru(add(A[1], -B[0]))
    if op == 'mul':
        lo, hi = hull([mul(x, y) for x in A for y in B])
        return rd(lo), ru(hi)
    if op == 'div':
        lo, hi = hull([div(x, y) for x in A for y in B])
        return rd(lo), ru(hi)
    if op == 'sqr':
        sq = [mul(x, x) for x in A]
        lo = Fraction(0) if al < 0 < ah else min(sq)
        return rd(lo), ru(max(sq))
    raise ValueError(op)


def sqrt_ok(x, lower, upper):
    """lower = RD(sqrt(max(x.lo, 0))), upper = RU(sqrt(x.hi))."""
    lo, hi = x
    lo = max(lo, 0.0)
    def is_rd(r, v):
        if v == INF:
            return r == INF
        if r < 0:
            return False
        return Fraction(r) ** 2 <= Fraction(v) and Fraction(math.nextafter(r, INF)) ** 2 > Fraction(v)
    def is_ru(r, v):
        if v == INF:
            return r == INF
        if v == 0:
            return r == 0
        return Fraction(r) ** 2 >= Fraction(v) and Fraction(math.nextafter(r, -INF)) ** 2 < Fraction(v)
    return is_rd(lower, lo) and is_ru(upper, hi)


def rn(x):
    """x rounded to the nearest double, ties to even (inf past the largest)."""
    try:
        return float(x)
    except OverflowError:
        return INF if x > 0 else -INF


def same(a, b):
    return a == b and math.copysign(1.0, a) == math.copysign(1.0, b)


def midpoint(lo, hi):
    m = rn(Fraction(rn(Fraction(lo) / 2)) + Fraction(rn(Fraction(hi) / 2)))
    if min(lo, hi) <= m <= max(lo, hi):
        return m
    s = rn(Fraction(lo) + Fraction(hi))
    return s / 2 if math.isinf(s) else rn(Fraction(s) / 2)


def midrad_ok(lo, hi, scale, m, r):
    if not same(m, midpoint(lo, hi)) or not lo <= m <= hi:
        return False
    dist = max(Fraction(m) - Fraction(lo), Fraction(hi) - Fraction(m))
    if r != ru(Fraction(ru(dist)) / Fraction(scale)):
        return False
    if math.isinf(r):
        return r > 0
    reach = Fraction(r) * Fraction(scale)
    return Fraction(m) - reach <= Fraction(lo) and Fraction(m) + reach >= Fraction(hi)


def other_ok(op, parts):
    if op == 'int':
        n = Fraction(int(parts[1]))
        lo, hi = (float.fromhex(p) for p in parts[2:4])
        return lo == rd(n) and hi == ru(n)
    if op == 'point':
        x, lo, hi = (float.fromhex(p) for p in parts[1:4])
        return same(lo, x) and same(hi, x)
    lo, hi, scale, m, r = (float.fromhex(p) for p in parts[1:6])
    return midrad_ok(lo, hi, scale, m, r)


def main():
    bad = 0
    n = 0
    with open(sys.argv[1]) as f:
        for line in f:
            parts = line.split()
            op = parts[0]
            n += 1
            if op in ('int', 'point', 'midrad'):
                ok = not any(math.isnan(float.fromhex(p)) for p in parts[2:]) and other_ok(op, parts)
                if not ok:
                    bad += 1
                    if bad <= 10:
                        print('mismatch', line.strip(), file=sys.stdout)
                continue
            al, ah, bl, bh, rl, rh = (float.fromhex(p) for p in parts[1:7])
            if math.isnan(rl) or math.isnan(rh):
                ok = False
            elif op == 'sqrt':
                ok = sqrt_ok((al, ah), rl, rh)
            else:
                el, eh = expected(op, al, ah, bl, bh)
                ok = (el, eh) == (rl, rh)
            if not ok:
                bad += 1
                if bad <= 10:
                    print('mismatch', line.strip(), file=sys.stdout)
    print('ok' if bad == 0 else 'bad', n)


main()
