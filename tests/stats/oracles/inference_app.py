#!/usr/bin/env python3
"""The Inference app's tests and intervals, written from the textbook formulas with mpmath at 40
digits, printed to 12 significant digits. Mode "table": every method with the app's defaults,
one line per method: its name and its values in the order the app's commands list them. Mode
"sample V1 V2 ...": the mean, sample standard deviation and count of the values."""
import sys
from mpmath import mp, mpf, sqrt, ncdf, betainc, findroot, erfinv, fabs

mp.dps = 40

D = dict(m1=mpf("0.461368"), m2=mpf("0.522851"), n1=mpf(50), n2=mpf(50), g1=mpf("0.2887"), g2=mpf("0.2887"),
         s1=mpf("0.2776"), s2=mpf("0.2943"), x1=mpf(21), x2=mpf(26), pi0=mpf("0.5"), mu0=mpf("0.5"),
         conf=mpf("0.99"), alpha=mpf("0.05"))


def zq(p):  # the standard normal quantile
    return sqrt(2) * erfinv(2 * p - 1)


def tcdf(t, nu):
    x = nu / (nu + t * t)
    tail = betainc(nu / 2, mpf(1) / 2, 0, x, regularized=True) / 2
    return 1 - tail if t > 0 else tail


def tq(p, nu):
    return findroot(lambda t: tcdf(t, nu) - p, zq(p))


def test(score, stat, se, centre, alt, alpha, nu=None):
    cdf = (lambda z: ncdf(z)) if nu is None else (lambda z: tcdf(z, nu))
    q = (lambda p: zq(p)) if nu is None else (lambda p: tq(p, nu))
    if alt == 0:
        p, crit = cdf(score), q(alpha)
    elif alt == 1:
        p, crit = 1 - cdf(score), q(1 - alpha)
    else:
        p, crit = 2 * (1 - cdf(fabs(score))), q(1 - alpha / 2)
    flag = 1 if p >= alpha else 0
    if alt == 2:
        c1, c2 = centre - crit * se, centre + crit * se
    else:
        c1 = c2 = centre + crit * se  # one critical value: the second repeats it
    return flag, score, stat, p, crit, c1, c2


def fmt(x):
    x = mpf(x)
    if x == 0:
        return "0"
    s = mp.nstr(x, 12, min_fixed=-5, max_fixed=13, strip_zeros=True)
    return s[:-2] if s.endswith(".0") else s


def z1mean(alt):
    d = D
    se = d["g1"] / sqrt(d["n1"])
    r = test((d["m1"] - d["mu0"]) / se, d["m1"], se, d["mu0"], alt, d["alpha"])
    return list(r) + [se]


def t1mean(alt):
    d = D
    se = d["s1"] / sqrt(d["n1"])
    nu = d["n1"] - 1
    f, sc, st, p, c, c1, c2 = test((d["m1"] - d["mu0"]) / se, d["m1"], se, d["mu0"], alt, d["alpha"], nu)
    return [f, sc, st, p, nu, c, c1, c2, 1]


def z2mean(alt):
    d = D
    diff = d["m1"] - d["m2"]
    se = sqrt(d["g1"] ** 2 / d["n1"] + d["g2"] ** 2 / d["n2"])
    # The critical values lie about the difference itself, the scale is 1.
    return list(test(diff / se, diff, se, diff, alt, d["alpha"])) + [1]


def z1prop(alt):
    d = D
    ph = d["x1"] / d["n1"]
    se0 = sqrt(d["pi0"] * (1 - d["pi0"]) / d["n1"])
    # The critical values use p-hat's own standard error; the scale is the null one.
    return list(test((ph - d["pi0"]) / se0, ph, sqrt(ph * (1 - ph) / d["n1"]), d["pi0"], alt, d["alpha"])) + [se0]


def z2prop(alt):
    d = D
    p1, p2 = d["x1"] / d["n1"], d["x2"] / d["n2"]
    diff = p1 - p2
    pp = (d["x1"] + d["x2"]) / (d["n1"] + d["n2"])
    z = diff / sqrt(pp * (1 - pp) * (1 / d["n1"] + 1 / d["n2"]))
    se = sqrt(p1 * (1 - p1) / d["n1"] + p2 * (1 - p2) / d["n2"])
    return list(test(z, diff, se, diff, alt, d["alpha"])) + [1]


def spread(pooled):
    d = D
    if pooled:
        nu = d["n1"] + d["n2"] - 2
        sp = sqrt(((d["n1"] - 1) * d["s1"] ** 2 + (d["n2"] - 1) * d["s2"] ** 2) / nu)
        return sp * sqrt(1 / d["n1"] + 1 / d["n2"]), nu
    a, b = d["s1"] ** 2 / d["n1"], d["s2"] ** 2 / d["n2"]
    # Welch's degrees of freedom, not rounded.
    return sqrt(a + b), (a + b) ** 2 / (a ** 2 / (d["n1"] - 1) + b ** 2 / (d["n2"] - 1))


def t2mean(alt, pooled):
    d = D
    se, nu = spread(pooled)
    diff = d["m1"] - d["m2"]
    f, sc, st, p, c, c1, c2 = test(diff / se, diff, se, diff, alt, d["alpha"], nu)
    return [f, sc, st, p, nu, c, c1, c2, 1]


def main():
    mode = " ".join(sys.argv[2:]) or "table"
    if mode.startswith("sample"):
        # A column's import: mean, sample standard deviation and count, Python's statistics.
        import statistics
        from decimal import Decimal, getcontext
        getcontext().prec = 40
        data = [Decimal(v) for v in mode.split()[1:]]
        print(fmt(mpf(str(statistics.mean(data)))), fmt(mpf(str(statistics.stdev(data)))), len(data))
        return
    rows = []
    for alt in (0, 1, 2):
        rows.append(("HypZ1mean%d" % alt, z1mean(alt)))
        rows.append(("HypT1mean%d" % alt, t1mean(alt)))
    for alt in (0, 1, 2):
        rows.append(("HypZ2mean%d" % alt, z2mean(alt)))
        rows.append(("HypZ1prop%d" % alt, z1prop(alt)))
        rows.append(("HypZ2prop%d" % alt, z2prop(alt)))
        for pooled in (0, 1):
            rows.append(("HypT2mean%dp%d" % (alt, pooled), t2mean(alt, pooled)))
    d = D
    # One-mean Z interval: z*, lower, upper, SE (the app keeps the bounds by role).
    se = d["g1"] / sqrt(d["n1"])
    z = zq((1 + d["conf"]) / 2)
    rows.append(("ConfZ1mean", [z, d["m1"] - z * se, d["m1"] + z * se, se]))
    # One-mean T interval: ν, t* (< 0), x̄ + t*SE, x̄ - t*SE, 1.
    se = d["s1"] / sqrt(d["n1"])
    nu = d["n1"] - 1
    t = tq((1 - d["conf"]) / 2, nu)
    rows.append(("ConfT1mean", [nu, t, d["m1"] + t * se, d["m1"] - t * se, 1]))
    # The one-proportion Z interval: z*, lower, upper, p̂, SE.
    ph = d["x1"] / d["n1"]
    se = sqrt(ph * (1 - ph) / d["n1"])
    rows.append(("ConfZ1prop", [z, ph - z * se, ph + z * se, ph, se]))
    # Two means, known deviations: z*, lower, upper, the difference, its standard error.
    diff = d["m1"] - d["m2"]
    se = sqrt(d["g1"] ** 2 / d["n1"] + d["g2"] ** 2 / d["n2"])
    rows.append(("ConfZ2mean", [z, diff - z * se, diff + z * se, diff, se]))
    # Two proportions: the same with the unpooled standard error of the difference.
    p1, p2 = d["x1"] / d["n1"], d["x2"] / d["n2"]
    diff = p1 - p2
    se = sqrt(p1 * (1 - p1) / d["n1"] + p2 * (1 - p2) / d["n2"])
    rows.append(("ConfZ2prop", [z, diff - z * se, diff + z * se, diff, se]))
    # Two means, sample deviations: DF, t* (< 0), lower, upper, the difference, 1.
    for pooled in (0, 1):
        se, nu = spread(pooled)
        t = tq((1 - d["conf"]) / 2, nu)
        diff = d["m1"] - d["m2"]
        rows.append(("ConfT2meanp%d" % pooled, [nu, t, diff + t * se, diff - t * se, diff, 1]))
    for name, values in rows:
        print(name, " ".join(fmt(v) for v in values))


if __name__ == "__main__":
    main()
