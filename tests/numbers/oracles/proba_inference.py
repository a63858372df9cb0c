"""Oracle for the twelve tests and intervals: the result records computed afresh with mpmath.

Case lines: fn status alternative pooled n_args args... n_entries entries...
(records as in bcd_common; alternative 0 less than, 1 greater than, 2 not equal; pooled 0 or 1).
An invalid input must give status 24 and no record (0 entries); the proportion intervals give 59
with the record when a bound leaves (0, 1) or (-1, 1). Every entry agrees within 1e-9 relative or
1e-12 times the case's scale; the sign of z* and t* and the result flag are compared exactly.
"""
import sys

import mpmath
from mpmath import mpf

sys.path.insert(0, __import__("os").path.dirname(__file__))
from bcd_common import parse_record, to_decimal, show, Report
from proba_continuous import t_cdf, root, normal_quantile

mpmath.mp.dps = 40
UNDEF = None


def upper(y):
    return mpmath.erfc(y / mpmath.sqrt(2)) / 2


def t_quantile(nu, p):
    if nu < 1:
        return UNDEF
    return root(lambda t: t_cdf(nu, t), p, mpf(-1), mpf(1))


def is_count(x, least):
    return x == int(x) and x >= least


def level(alpha, alt):
    return alpha if alt == 0 else (1 - alpha if alt == 1 else alpha / 2)


def z_core(z, alpha, alt):
    p = upper(-z) if alt == 0 else (upper(z) if alt == 1 else 2 * upper(abs(z)))
    return p, normal_quantile(level(alpha, alt)), 1 if p >= alpha else 0


def t_core(nu, t, alpha, alt):
    p = t_cdf(nu, t) if alt == 0 else (t_cdf(nu, -t) if alt == 1 else 2 * t_cdf(nu, -abs(t)))
    return p, t_quantile(nu, level(alpha, alt)), 1 if p >= alpha else 0


def spread(s1, s2, n1, n2, pooled):
    if pooled:
        df = n1 + n2 - 2
        sp = mpmath.sqrt(((n1 - 1) * s1 ** 2 + (n2 - 1) * s2 ** 2) / df)
        return sp * mpmath.sqrt(1 / n1 + 1 / n2), df
    a, b = s1 ** 2 / n1, s2 ** 2 / n2
    return mpmath.sqrt(a + b), (a + b) ** 2 / (a ** 2 / (n1 - 1) + b ** 2 / (n2 - 1))


def z_test(z, stat, centre, width, last, alpha, alt):
    p, zs, flag = z_core(z, alpha, alt)
    c1 = centre + zs * width
    return 0, [flag, z, stat, p, zs, c1, centre - zs * width if alt == 2 else c1, last]


def t_test(t, stat, nu, centre, se, alpha, alt):
    p, ts, flag = t_core(nu, t, alpha, alt)
    c1 = centre + ts * se
    return 0, [flag, t, stat, p, nu, ts, c1, centre - ts * se if alt == 2 else c1, 1]


def prop_ok(x, n):
    return is_count(n, 1) and x == int(x) and 0 <= x <= n


def zconf(conf):
    return abs(normal_quantile((1 - conf) / 2))


def expected(fn, a, alt, pooled):
    """(status, record) as the tests and intervals define them."""
    prob = lambda v: 0 < v < 1
    bad = (24, [])
    if fn == "tz1m":
        xb, n, mu0, s, alpha = a
        if not (is_count(n, 1) and s > 0 and prob(alpha) and 0 <= alt <= 2):
            return bad
        se = s / mpmath.sqrt(n)
        return z_test((xb - mu0) / se, xb, mu0, se, se, alpha, alt)
    if fn == "tz1p":
        x, n, pi0, alpha = a
        if not (prop_ok(x, n) and prob(pi0) and prob(alpha) and 0 <= alt <= 2):
            return bad
        p = x / n
        se0 = mpmath.sqrt(pi0 * (1 - pi0) / n)
        return z_test((p - pi0) / se0, p, pi0, mpmath.sqrt(p * (1 - p) / n), se0, alpha, alt)
    if fn == "tz2m":
        x1, x2, n1, n2, s1, s2, alpha = a
        if not (is_count(n1, 1) and is_count(n2, 1) and s1 > 0 and s2 > 0 and prob(alpha) and 0 <= alt <= 2):
            return bad
        d = x1 - x2
        se = mpmath.sqrt(s1 ** 2 / n1 + s2 ** 2 / n2)
        return z_test(d / se, d, d, se, 1, alpha, alt)
    if fn == "tz2p":
        x1, x2, n1, n2, alpha = a
        if not (prop_ok(x1, n1) and prop_ok(x2, n2) and prob(alpha) and 0 <= alt <= 2):
            return bad
        p1, p2 = x1 / n1, x2 / n2
        d = p1 - p2
        pp = (x1 + x2) / (n1 + n2)
        z = d / mpmath.sqrt(pp * (1 - pp) * (1 / n1 + 1 / n2))
        se2 = mpmath.sqrt(p1 * (1 - p1) / n1 + p2 * (1 - p2) / n2)
        return z_test(z, d, d, se2, 1, alpha, alt)
    if fn == "tt1m":
        xb, s, n, mu0, alpha = a
        if not (is_count(n, 2) and s > 0 and prob(alpha) and 0 <= alt <= 2):
            return bad
        se = s / mpmath.sqrt(n)
        return t_test((xb - mu0) / se, xb, n - 1, mu0, se, alpha, alt)
    if fn == "tt2m":
        x1, x2, s1, s2, n1, n2, alpha = a
        if not (is_count(n1, 2) and is_count(n2, 2) and s1 > 0 and s2 > 0 and prob(alpha) and 0 <= alt <= 2):
            return bad
        se, nu = spread(s1, s2, n1, n2, pooled)
        d = x1 - x2
        return t_test(d / se, d, nu, d, se, alpha, alt)
    if fn == "iz1m":
        xb, n, s, conf = a
        if not (is_count(n, 1) and s > 0 and prob(conf)):
            return bad
        zs, se = zconf(conf), s / mpmath.sqrt(n)
        return 0, [zs, xb + zs * se, xb - zs * se, se]
    if fn == "iz1p":
        x, n, conf = a
        if not (prop_ok(x, n) and prob(conf)):
            return bad
        zs, p = zconf(conf), x / n
        se = mpmath.sqrt(p * (1 - p) / n)
        hi, lo = p + zs * se, p - zs * se
        return (0 if prob(hi) and prob(lo) else 59), [zs, hi, lo, p, se]
    if fn == "iz2m":
        x1, x2, n1, n2, s1, s2, conf = a
        if not (is_count(n1, 1) and is_count(n2, 1) and s1 > 0 and s2 > 0 and prob(conf)):
            return bad
        zs, d = zconf(conf), x1 - x2
        se = mpmath.sqrt(s1 ** 2 / n1 + s2 ** 2 / n2)
        return 0, [zs, d + zs * se, d - zs * se, d, se]
    if fn == "iz2p":
        x1, x2, n1, n2, conf = a
        if not (prop_ok(x1, n1) and prop_ok(x2, n2) and prob(conf)):
            return bad
        zs = zconf(conf)
        p1, p2 = x1 / n1, x2 / n2
        d = p1 - p2
        se = mpmath.sqrt(p1 * (1 - p1) / n1 + p2 * (1 - p2) / n2)
        hi, lo = d + zs * se, d - zs * se
        return (0 if -1 < hi < 1 and -1 < lo < 1 else 59), [zs, hi, lo, d, se]
    if fn == "it1m":
        xb, s, n, conf = a
        if not (is_count(n, 1) and s > 0 and prob(conf)):
            return bad
        nu = n - 1
        ts, se = t_quantile(nu, (1 - conf) / 2), s / mpmath.sqrt(n)
        if ts is UNDEF:
            return 0, [nu, UNDEF, UNDEF, UNDEF, 1]
        return 0, [nu, ts, xb + ts * se, xb - ts * se, 1]
    if fn == "it2m":
        x1, x2, s1, s2, n1, n2, conf = a
        if not (is_count(n1, 2) and is_count(n2, 2) and s1 > 0 and s2 > 0 and prob(conf)):
            return bad
        se, nu = spread(s1, s2, n1, n2, pooled)
        ts, d = t_quantile(nu, (1 - conf) / 2), x1 - x2
        return 0, [nu, ts, d + ts * se, d - ts * se, d, 1]
    raise ValueError(fn)


# Entry index of the critical score and its sign: z* of the intervals positive, t* negative.
STAR_SIGN = {"iz1m": (0, 1), "iz1p": (0, 1), "iz2m": (0, 1), "iz2p": (0, 1), "it1m": (1, -1), "it2m": (1, -1)}


def main(path):
    rep = Report("inference")
    with open(path) as f:
        for lineno, line in enumerate(f, 1):
            p = line.split()
            if not p:
                continue
            fn, status, alt, pooled, nargs = p[0], int(p[1]), int(p[2]), int(p[3]), int(p[4])
            pos = 5
            args = []
            for _ in range(nargs):
                args.append(parse_record(p[pos:pos + 3]))
                pos += 3
            nrec = int(p[pos])
            pos += 1
            got = [parse_record(p[pos + 3 * i:pos + 3 * i + 3]) for i in range(nrec)]
            vals = [mpf(str(to_decimal(r))) for r in args]
            want_status, want = expected(fn, vals, alt, pooled)
            where = "%s(%s; alt %d pooled %d)" % (fn, ", ".join(str(to_decimal(r)) for r in args), alt, pooled)
            if status != want_status or len(got) != len(want):
                rep.check(False, lineno, "%s: status %d with %d entries, want status %d with %d"
                          % (where, status, len(got), want_status, len(want)))
                continue
            scale = 1 + max(abs(v) for v in vals)
            bad = []
            for i, (g, w) in enumerate(zip(got, want)):
                if w is UNDEF:
                    if g[0] != 0:
                        bad.append("entry %d: %s, want undefined" % (i, show(g)))
                    continue
                if g[0] not in (1, -1, 3):
                    bad.append("entry %d: %s, want %s" % (i, show(g), mpmath.nstr(w, 15)))
                    continue
                gv = mpf(str(to_decimal(g)))
                if abs(gv - w) > mpf("1e-9") * abs(w) and abs(gv - w) > mpf("1e-12") * scale:
                    bad.append("entry %d: %s, want %s" % (i, mpmath.nstr(gv, 15), mpmath.nstr(w, 15)))
            if fn in STAR_SIGN and want:
                i, sign = STAR_SIGN[fn]
                if want[i] is not UNDEF and (got[i][0] > 0) != (sign > 0):
                    bad.append("entry %d has the wrong sign" % i)
            if fn.startswith("t") and got and want and int(to_decimal(got[0])) != want[0]:
                bad.append("flag %s, want %d" % (to_decimal(got[0]), want[0]))
            rep.check(not bad, lineno, where + ": " + "; ".join(bad))
    return rep.finish()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
