#!/usr/bin/env python3
"""Autoscale bounds of the one-variable plots, transcribed from their description: the points each
kind feeds, then each range widened by its width over the kind's divisor on each side.

usage: autoscale_bounds.py HWIDTH HMIN HMAX V1,V2,... (the values of one analysis, no frequencies)
Prints one line per plot type 1-6 except 3: "TYPE XMIN..XMAX YMIN..YMAX", each number to 12
significant digits as the calculator writes it in Standard format, and for type 3 the x range only
(its z values are checked elsewhere).
"""
import sys
from decimal import Decimal, getcontext, ROUND_HALF_EVEN, ROUND_FLOOR
from statistics import NormalDist

getcontext().prec = 12
getcontext().rounding = ROUND_HALF_EVEN


def text(d):
    d = +d
    return "0" if d == 0 else format(d.normalize(), "f")


def bins(values, width, hmin, hmax):
    count = {}
    for x in values:
        if x < hmin or x > hmax:
            continue
        k = int(((x - hmin) / width).to_integral_value(rounding=ROUND_FLOOR)) + 1
        last = int(((hmax - hmin) / width).to_integral_value(rounding=ROUND_FLOOR))
        if (hmax - hmin) % width:
            last += 1
        k = min(k, last)
        count[k] = count.get(k, 0) + 1
    return [(hmin + k * width, Decimal(c)) for k, c in sorted(count.items())]


def widen(points, xl, xh, yl, yh):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    out = []
    for lo, hi, a, b in ((min(xs), max(xs), xl, xh), (min(ys), max(ys), yl, yh)):
        w = hi - lo
        out.append((lo - w / a, hi + w / b))
    return out


def main():
    width, hmin, hmax = (Decimal(a) for a in sys.argv[1:4])
    values = [Decimal(v) for v in sys.argv[4].split(",")]
    n = len(values)
    kinds = {}
    hist = []
    for edge, total in bins(values, width, hmin, hmax):
        hist += [(edge, total), (edge - width, Decimal(0))]
    kinds[1] = widen(hist, 20, 20, 10, 10)
    kinds[2] = widen([(min(values), Decimal(0)), (max(values), Decimal(3))], 20, 20, 20, 10)
    z = [Decimal(format(NormalDist().inv_cdf((i + 0.5) / n), ".12g")) for i in range(n)]
    kinds[3] = widen(list(zip(sorted(values), z)), 30, 30, 30, 30)
    rows = [(Decimal(0), Decimal(0))] + [(Decimal(0), v) for v in values] + [(Decimal(n), Decimal(0))]
    kinds[4] = kinds[5] = widen(rows, 20, 20, 10, 10)
    kinds[6] = widen([(Decimal(0), Decimal(0)), (Decimal(n), sum(values))], 20, 20, 10, 10)
    for t in range(1, 7):
        (x0, x1), (y0, y1) = kinds[t]
        if t == 3:
            print("%d %s..%s" % (t, text(x0), text(x1)))
        else:
            print("%d %s..%s %s..%s" % (t, text(x0), text(x1), text(y0), text(y1)))


main()
