#!/usr/bin/env python3
"""Time value of money and amortisation tables, written from the closed forms.

    PV*(1+r)^N + PMT*(1 + r*BEG)*((1+r)^N - 1)/r + FV = 0      (PMT*N for r = 0)

with r the periodic rate: I%YR/100/P/YR when P/YR = C/YR, else (1 + I%YR/100/C/YR)^(C/YR/P/YR) - 1.
BEG is 1 for payments at the beginning of each period (the app's timing 0).

  finance_app.py CASES solve       each line "UNKNOWN N I%YR PV PMT FV P/YR C/YR TIMING" (the unknown's
                                 own field is ignored): its value at 30 digits (mpmath), rounded to 12
                                 significant digits with decimal, one per line
  finance_app.py - random SEED K  K problems "N I%YR PV PMT FV P/YR C/YR TIMING", FV solved from the
                                 other four and rounded to 12 digits
  finance_app.py CASES table       each line "N I%YR PV PMT P/YR C/YR TIMING G PLACES": the table's rows
                                 "k principal interest balance", the schedule rounded to PLACES decimal
                                 places payment by payment (the payment rounded once), rows of G
                                 payments, then "end"
"""
import random
import sys
from decimal import Decimal, ROUND_HALF_EVEN, ROUND_HALF_UP, getcontext

import mpmath

getcontext().prec = 40
mpmath.mp.dps = 30


def twelve(x):
    d = Decimal(mpmath.nstr(x, 30, strip_zeros=False)) if not isinstance(x, Decimal) else x
    if d == 0:
        return "0"
    q = Decimal(1).scaleb(d.adjusted() - 11)
    s = d.quantize(q, rounding=ROUND_HALF_EVEN).normalize()
    return format(s, "f") if -6 < s.adjusted() < 12 else format(s, "E")


def mp(x):
    return mpmath.mpf(str(x))


def rate(i, p, c):
    i = mp(i) / 100
    p, c = mp(p), mp(c)
    if p == c:
        return i / p
    return (1 + i / c) ** (c / p) - 1


def parts(n, r, beg):
    g = (1 + r) ** n
    s = n if r == 0 else (g - 1) / r
    return g, s * (1 + r * beg)


def solve(unknown, n, i, pv, pmt, fv, p, c, beg):
    n, pv, pmt, fv = mp(n), mp(pv), mp(pmt), mp(fv)
    if unknown == "IYR":
        f = lambda x: (lambda g_a: pv * g_a[0] + pmt * g_a[1] + fv)(parts(n, rate(x, p, c), beg))
        return mpmath.findroot(f, mp(5))
    r = rate(i, p, c)
    if unknown == "N":
        a = pmt * (1 + r * beg)
        return mpmath.log((a - fv * r) / (a + pv * r)) / mpmath.log(1 + r)
    g, a = parts(n, r, beg)
    if unknown == "PV":
        return -(pmt * a + fv) / g
    if unknown == "PMT":
        return -(pv * g + fv) / a
    return -(pv * g + pmt * a)


def random_problems(seed, count):
    rng = random.Random(seed)
    for _ in range(count):
        p = rng.choice([1, 2, 4, 12, 12, 12, 52])
        c = p if rng.random() < 0.6 else rng.choice([1, 2, 4, 12, 365])
        while True:
            n = rng.randint(6, 480)
            i = Decimal(rng.randint(50, 2500)) / 100
            x = n * mpmath.log(1 + rate(i, p, c))
            # Growth over the term of at most e^3: beyond it the rounding of PMT to twelve digits
            # moves the other quantities by more than 1e-10 of the flows.
            if mpmath.mpf("0.3") <= x <= 3:
                break
        beg = rng.randint(0, 1)
        if rng.random() < 0.5:  # a loan, perhaps with a balloon still owed
            pv = Decimal(rng.randint(1000, 500000))
            fv = Decimal(0) if rng.random() < 0.3 else -Decimal(rng.randint(0, int(pv) // 2))
        else:  # saving towards a goal from a first deposit, or from nothing
            pv = Decimal(0) if rng.random() < 0.3 else -Decimal(rng.randint(100, 10000))
            fv = Decimal(rng.randint(10000, 1000000))
        pmt = Decimal(twelve(solve("PMT", n, i, pv, 0, fv, p, c, beg)))
        print(n, i, pv, pmt, fv, p, c, 1 - beg)


def table(n, i, pv, pmt, p, c, beg, g, places):
    q = Decimal(1).scaleb(-places)
    rnd = lambda x: x.quantize(q, rounding=ROUND_HALF_UP)
    r = Decimal(mpmath.nstr(rate(i, p, c), 30))
    pay = rnd(pmt)
    b = pv
    k = 0
    for first in range(1, n + 1, g):
        before = b
        for m in range(first, min(first + g - 1, n) + 1):
            if not (m == 1 and beg):
                b = rnd(b * (1 + r))
            b = rnd(b + pay)
        principal = b - before
        interest = pay * (min(first + g - 1, n) - first + 1) - principal
        print(k, twelve(principal), twelve(interest), twelve(b))
        k += 1
    print("end")


def main():
    mode = sys.argv[2]
    if mode == "random":
        random_problems(int(sys.argv[3]), int(sys.argv[4]))
        return
    with open(sys.argv[1]) as f:
        for line in f:
            w = line.split()
            if not w:
                continue
            if mode == "solve":
                unknown, values = w[0], [Decimal(x) for x in w[1:]]
                n, i, pv, pmt, fv, p, c, timing = values
                print(twelve(solve(unknown, n, i, pv, pmt, fv, p, c, 1 if timing == 0 else 0)))
            else:
                n, i, pv, pmt, p, c, timing, g, places = (Decimal(x) for x in w)
                table(int(n), i, pv, pmt, p, c, 1 if timing == 0 else 0, int(g), int(places))


if __name__ == "__main__":
    main()
