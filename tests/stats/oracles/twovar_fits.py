#!/usr/bin/env python3
"""The two-variable app's fits, recomputed exactly.

"gen SEED COUNT" prints COUNT cases "case|TYPE|x1,...|y1,..." (TYPE 0-10 in turn; 8 to 25 noisy
points of six significant digits, positive, near the model of the type).
"check FILE": FILE holds a line "mode|ANGLE" (0 radians, 1 degrees), then per case its "case|…"
line, then "res|INDEX|VALUE" for the results 13-22 (VALUE the 12-digit text, "undef" when
undefined) and, for types 6 and 10, "pred|X|VALUE" for PredY at every data x.
- Types 0-5: M, B, Corr, CoefDet, sCov, σCov from the least squares of the transformed points
  (statistics.linear_regression and statistics.correlation recomputed in decimal at 30 digits),
  each within three units of the 12th digit (the engine's logarithms and sums keep 15 digits; the
  intercept's unit is that of the larger of the two terms it is the difference of), and CoefDet
  the square of the Corr given.
- Types 7-9: the coefficients (18 + k for X^k) and R² (16) against the exact solution of the
  normal equations in fractions; 13-15 undefined.
- Types 6 and 10: 13-16 undefined; PredY at each x equals the model evaluated here with the
  cached coefficients (L/(1+A·e^(B·x)); A·sin(B·x+C)+D in the angle mode).
Prints "ok" or the differences.
"""
import random
import sys
from decimal import Decimal, getcontext
from fractions import Fraction

import mpmath

getcontext().prec = 30
mpmath.mp.dps = 30


def six_digits(v):
    return Decimal(format(v, ".6g"))


def model(t, x, rng):
    if t == 0:
        return 2.5 * x + 3
    if t == 1:
        return 4 * mpmath.log(x) + 2
    if t == 2:
        return 1.5 * mpmath.exp(0.2 * x)
    if t == 3:
        return 2 * x ** 1.3
    if t == 4:
        return 3 * 1.15 ** x
    if t == 5:
        return 6 / x + 1
    if t == 6:
        return 50 / (1 + 8 * mpmath.exp(-0.6 * x))
    if t == 7:
        return 0.5 * x * x - 2 * x + 7
    if t == 8:
        return 0.1 * x ** 3 - x * x + 2 * x + 9
    if t == 9:
        return 0.01 * x ** 4 - 0.2 * x ** 3 + x * x + x + 5
    return 3 * mpmath.sin(0.8 * x + 0.5) + 5


def gen(seed, count):
    rng = random.Random(seed)
    for k in range(count):
        t = k % 11
        n = rng.randint(8, 25)
        xs = sorted({six_digits(rng.uniform(0.5, 12)) for _ in range(n)})
        ys = []
        for x in xs:
            y = model(t, float(x), rng) * (1 + rng.gauss(0, 0.03))
            ys.append(six_digits(max(float(y), 0.5)))
        print("case|%d|%s|%s" % (t, ",".join(str(x) for x in xs), ",".join(str(y) for y in ys)))


def transformed(t, xs, ys):
    ln = lambda d: d.ln()
    tx = {1: ln, 3: ln, 5: lambda d: 1 / d}.get(t, lambda d: d)
    ty = {2: ln, 3: ln, 4: ln}.get(t, lambda d: d)
    return [tx(x) for x in xs], [ty(y) for y in ys]


def linear(t, xs, ys):
    px, py = transformed(t, xs, ys)
    k = len(px)
    mx, my = sum(px) / k, sum(py) / k
    sxx = sum((a - mx) ** 2 for a in px)
    syy = sum((b - my) ** 2 for b in py)
    sxy = sum((a - mx) * (b - my) for a, b in zip(px, py))
    m = sxy / sxx
    b = my - m * mx
    if t in (2, 3):
        b = b.exp()
    if t == 4:
        m, b = m.exp(), b.exp()
    corr = sxy / (sxx * syy).sqrt()
    scov = sxy / (k - 1)
    # CoefDet is the square of the rounded Corr; the intercept is a difference of my' and M·mx'.
    scale = {19: max(abs(my), abs(m * mx)) * (b / (my - m * mx) if t in (2, 3, 4) else 1)}
    return {18: m, 19: b, 15: corr, 13: scov, 14: scov * (k - 1) / k}, scale


def polynomial(t, xs, ys):
    d = t - 5
    fx = [Fraction(x) for x in xs]
    fy = [Fraction(y) for y in ys]
    a = [[sum(x ** (i + j) for x in fx) for j in range(d + 1)] for i in range(d + 1)]
    v = [sum(y * x ** i for x, y in zip(fx, fy)) for i in range(d + 1)]
    # Gauss-Jordan in fractions.
    for c in range(d + 1):
        p = next(r for r in range(c, d + 1) if a[r][c] != 0)
        a[c], a[p] = a[p], a[c]
        v[c], v[p] = v[p], v[c]
        for r in range(d + 1):
            if r != c and a[r][c] != 0:
                f = a[r][c] / a[c][c]
                a[r] = [x - f * y for x, y in zip(a[r], a[c])]
                v[r] -= f * v[c]
    coeffs = [v[i] / a[i][i] for i in range(d + 1)]
    my = sum(fy) / len(fy)
    fit = [sum(c * x ** i for i, c in enumerate(coeffs)) for x in fx]
    r2 = 1 - sum((y - f) ** 2 for y, f in zip(fy, fit)) / sum((y - my) ** 2 for y in fy)
    out = {18 + i: Decimal(c.numerator) / Decimal(c.denominator) for i, c in enumerate(coeffs)}
    out[16] = Decimal(r2.numerator) / Decimal(r2.denominator)
    return out


def round12(d):
    q = Decimal(1).scaleb(d.adjusted() - 11)
    return d.quantize(q)


def unit12(d):
    return Decimal(1).scaleb(d.adjusted() - 11) if d != 0 else Decimal(0)


def close(got, want, units, scale=None):
    return abs(got - want) <= units * unit12(abs(scale) if scale is not None else want) + Decimal("1e-30")


def check(path):
    lines = open(path).read().split("\n")
    angle = 0
    problems = []
    case = None
    cases = []
    for line in lines:
        parts = line.split("|")
        if parts[0] == "mode":
            angle = int(parts[1])
        elif parts[0] == "case":
            case = {"t": int(parts[1]), "xs": [Decimal(v) for v in parts[2].split(",")],
                    "ys": [Decimal(v) for v in parts[3].split(",")], "res": {}, "pred": []}
            cases.append(case)
        elif parts[0] == "res":
            case["res"][int(parts[1])] = None if parts[2] == "undef" else Decimal(parts[2])
        elif parts[0] == "pred":
            case["pred"].append((Decimal(parts[1]), Decimal(parts[2])))
    for c in cases:
        t, res = c["t"], c["res"]
        name = "type %d %s" % (t, ",".join(str(x) for x in c["xs"][:3]))
        if t <= 5:
            exact, scale = linear(t, c["xs"], c["ys"])
            for i, want in exact.items():
                got = res.get(i)
                # The engine's transforms and sums keep 15 digits: three units of the 12th.
                if got is None or not close(got, want, 3, scale.get(i)):
                    problems.append("%s: result %d %s, exact %s" % (name, i, got, want))
            corr, det = res.get(15), res.get(16)
            if corr is None or det is None or not close(det, round12(corr * corr), 1):
                problems.append("%s: CoefDet %s is not Corr %s squared" % (name, det, corr))
        elif t in (7, 8, 9):
            want = polynomial(t, c["xs"], c["ys"])
            scale = max(abs(v) for i, v in want.items() if i >= 18)
            for i, w in want.items():
                got = res.get(i)
                # The engine solves the normal equations at 15 digits: their condition costs digits.
                tol = Decimal("1e-9") * (1 if i == 16 else scale)
                if got is None or abs(got - w) > tol:
                    problems.append("%s: result %d %s, exact %s" % (name, i, got, w))
            for i in (13, 14, 15):
                if res.get(i) is not None:
                    problems.append("%s: result %d should be undefined" % (name, i))
        else:
            for i in (13, 14, 15, 16):
                if res.get(i) is not None:
                    problems.append("%s: result %d should be undefined" % (name, i))
            k = [mpmath.mpf(str(res[18 + j])) for j in range(4 if t == 10 else 3)]
            if len(c["pred"]) != len(c["xs"]):
                problems.append("%s: %d predictions" % (name, len(c["pred"])))
            for x, got in c["pred"]:
                xm = mpmath.mpf(str(x))
                if t == 6:
                    want = k[0] / (1 + k[1] * mpmath.exp(k[2] * xm))
                else:
                    arg = k[1] * xm + k[2]
                    if angle == 1:
                        arg = arg * mpmath.pi / 180
                    want = k[0] * mpmath.sin(arg) + k[3]
                want = Decimal(mpmath.nstr(want, 25))
                if not close(got, want, 1):
                    problems.append("%s: PredY(%s) %s, model %s" % (name, x, got, want))
    print("\n".join(problems[:30]) if problems else "ok")
    return 1 if problems else 0


if __name__ == "__main__":
    if sys.argv[1] == "gen":
        gen(int(sys.argv[2]), int(sys.argv[3]))
    else:
        sys.exit(check(sys.argv[2]))
