#!/usr/bin/env python3
"""The Spreadsheet's statistics, fit, test, interval and amortisation results, from Python's
statistics and decimal modules and mpmath's regularized incomplete beta (the t distribution).

Input lines, blank-separated numbers after the kind:
  stat1 X... [| F...]          one-variable results: mean, sum, sum of squares, s, s², σ, σ²,
                               serr, Σ(x-mean)², n, min, Q1, median, Q3, max (quartiles by halves)
  linear MODEL X... | Y...     slope, intercept, correlation, r², sample and population covariance
                               of the model's transformed data (1 linear, 2 ln x, 3 ln y,
                               4 ln x and ln y, 5 ln y with b·m^x, 6 1/x)
  hypz1 XBAR N MU0 SIGMA ALPHA ALT     z, P
  hypt1 XBAR S N MU0 ALPHA ALT         t, P, df
  hypt2 X1 X2 S1 S2 N1 N2 ALPHA POOLED ALT   t, P, df
  confz1 XBAR N SIGMA C                z*, lower, upper, SE
  conft2 X1 X2 S1 S2 N1 N2 POOLED C    df, t* (negative), lower, upper, difference
  amort N IYR PV PMT PYR GROUP DIGITS  per group: first, last, balance, principal, interest
Output: one line per case, the values blank-separated (repr of floats).
"""
import math
import statistics
import sys
from decimal import Decimal, ROUND_HALF_UP

import mpmath

mpmath.mp.dps = 30


def halves_median(v, lo, hi):
    m = hi - lo
    if m % 2:
        return v[lo + m // 2]
    return (v[lo + m // 2 - 1] + v[lo + m // 2]) / 2


def stat1(xs, fs):
    v = sorted(x for x, f in zip(xs, fs) for _ in range(int(f)))
    n = len(v)
    mean = statistics.fmean(v)
    sqd = math.fsum((x - mean) ** 2 for x in v)
    s2 = statistics.variance(v)
    lo_end = n // 2
    up_start = n // 2 + (n % 2)
    if n == 1:
        q1 = q3 = v[0]
    else:
        q1 = halves_median(v, 0, lo_end)
        q3 = halves_median(v, up_start, n)
    return [mean, math.fsum(v), math.fsum(x * x for x in v), statistics.stdev(v), s2, statistics.pstdev(v),
            statistics.pvariance(v), statistics.stdev(v) / math.sqrt(n), sqd, n, v[0], q1, halves_median(v, 0, n),
            q3, v[-1]]


def linear(model, xs, ys):
    tx = {2: math.log, 4: math.log, 6: lambda x: 1 / x}.get(model, lambda x: x)
    ty = math.log if model in (3, 4, 5) else (lambda y: y)
    x = [tx(a) for a in xs]
    y = [ty(b) for b in ys]
    slope, intercept = statistics.linear_regression(x, y)
    r = statistics.correlation(x, y)
    n = len(x)
    cov = statistics.covariance(x, y)
    if model == 3:  # y = b·e^(m x)
        intercept = math.exp(intercept)
    elif model == 4:  # y = b·x^m
        intercept = math.exp(intercept)
    elif model == 5:  # y = b·m^x
        slope, intercept = math.exp(slope), math.exp(intercept)
    return [slope, intercept, r, r * r, cov, cov * (n - 1) / n]


def tail(cdf_lower, alt):
    if alt == 1:
        return cdf_lower
    if alt == 2:
        return 1 - cdf_lower
    return 2 * min(cdf_lower, 1 - cdf_lower)


def t_cdf(t, df):
    x = df / (df + t * t)
    half = 0.5 * float(mpmath.betainc(df / 2, 0.5, 0, x, regularized=True))
    return half if t < 0 else 1 - half


def t_inv(p, df):
    return float(mpmath.findroot(lambda t: mpmath.mpf(t_cdf(float(t), df)) - p, 0))


def hypz1(xbar, n, mu0, sigma, alpha, alt):
    z = (xbar - mu0) / (sigma / math.sqrt(n))
    return [z, tail(statistics.NormalDist().cdf(z), int(alt))]


def t2_parts(x1, x2, s1, s2, n1, n2, pooled):
    if pooled:
        df = n1 + n2 - 2
        sp = math.sqrt(((n1 - 1) * s1 * s1 + (n2 - 1) * s2 * s2) / df)
        se = sp * math.sqrt(1 / n1 + 1 / n2)
    else:
        a, b = s1 * s1 / n1, s2 * s2 / n2
        se = math.sqrt(a + b)
        df = (a + b) ** 2 / (a * a / (n1 - 1) + b * b / (n2 - 1))
    return x1 - x2, se, df


def hypt1(xbar, s, n, mu0, alpha, alt):
    t = (xbar - mu0) / (s / math.sqrt(n))
    return [t, tail(t_cdf(t, n - 1), int(alt)), n - 1]


def hypt2(x1, x2, s1, s2, n1, n2, alpha, pooled, alt):
    d, se, df = t2_parts(x1, x2, s1, s2, n1, n2, pooled)
    t = d / se
    return [t, tail(t_cdf(t, df), int(alt)), df]


def confz1(xbar, n, sigma, c):
    z = statistics.NormalDist().inv_cdf(1 - (1 - c) / 2)
    se = sigma / math.sqrt(n)
    return [z, xbar - z * se, xbar + z * se, se]


def conft2(x1, x2, s1, s2, n1, n2, pooled, c):
    d, se, df = t2_parts(x1, x2, s1, s2, n1, n2, pooled)
    t = t_inv((1 - c) / 2, df)  # negative
    return [df, t, d + t * se, d - t * se, d]


def amort(n, iyr, pv, pmt, pyr, group, digits):
    q = Decimal(1).scaleb(-int(digits))
    r = Decimal(repr(iyr)) / 100 / Decimal(int(pyr))
    pmt = Decimal(repr(pmt)).quantize(q, ROUND_HALF_UP)
    balance = Decimal(repr(pv))
    out = []
    first = 1
    n = int(n)
    while first <= n:
        last = min(first + int(group) - 1, n)
        start = balance
        for _ in range(first, last + 1):
            balance = (balance * (1 + r) + pmt).quantize(q, ROUND_HALF_UP)
        principal = balance - start
        interest = pmt * (last - first + 1) - principal
        out += [first, last, float(balance), float(principal), float(interest)]
        first = last + 1
    return out


def main():
    for line in open(sys.argv[1]):
        parts = line.split()
        if not parts:
            continue
        kind, rest = parts[0], parts[1:]
        if kind == 'stat1':
            if '|' in rest:
                k = rest.index('|')
                xs, fs = [float(a) for a in rest[:k]], [float(a) for a in rest[k + 1:]]
            else:
                xs = [float(a) for a in rest]
                fs = [1] * len(xs)
            values = stat1(xs, fs)
        elif kind == 'linear':
            k = rest.index('|')
            values = linear(int(rest[0]), [float(a) for a in rest[1:k]], [float(a) for a in rest[k + 1:]])
        else:
            args = [float(a) for a in rest]
            values = {'hypz1': hypz1, 'hypt1': hypt1, 'hypt2': hypt2, 'confz1': confz1, 'conft2': conft2,
                      'amort': amort}[kind](*args)
        print(' '.join(repr(float(v)) for v in values))


if __name__ == '__main__':
    main()
