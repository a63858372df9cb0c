#!/usr/bin/env python3
"""The axis search ranges, transcribed with decimal arithmetic.

Each line: OP MIN0 MAX0 MIN MAX SPAN SKIP V ARG  RESULT... where MIN0/MAX0 is the effective range
taken without the skip flag and MIN/MAX with it; OP is snap (ARG = n pixels, one result), band
(ARG = width in pixels), beyond, before or around (ARG unused), each with two results. Every step
is rounded to 12 digits, half to even. Exit 1 on any mismatch."""
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN, ROUND_HALF_UP

W = Context(prec=12, rounding=ROUND_HALF_EVEN)
R = Context(prec=12, rounding=ROUND_HALF_EVEN)


def snap(min0, max0, span, skip, v, n):
    step = W.divide(W.subtract(max0, min0), Decimal(span - 1 if skip else span))
    k = W.divide(W.subtract(v, min0), step).quantize(Decimal(1), rounding=ROUND_HALF_UP)
    return [R.plus(W.add(min0, W.multiply(W.add(k, Decimal(n)), step)))]


def band(lo, hi, span, v, w):
    step = W.divide(W.subtract(hi, lo), Decimal(span))
    width = W.multiply(Decimal(w), step)
    low = W.subtract(v, W.divide(width, Decimal(2)))
    return [R.plus(low), R.plus(W.add(low, width))]


def beyond(lo, hi, span, v):
    low = W.add(v, W.divide(W.subtract(hi, lo), Decimal(span)))
    return [R.plus(low), R.plus(W.add(low, W.subtract(hi, lo)))]


def before(lo, hi, span, v):
    high = W.subtract(v, W.divide(W.subtract(hi, lo), Decimal(span)))
    return [R.plus(W.subtract(high, W.subtract(hi, lo))), R.plus(high)]


def around(lo, hi, v):
    width = W.subtract(hi, lo)
    low = W.subtract(v, width)
    return [R.plus(low), R.plus(W.add(low, W.add(width, width)))]


bad = 0
count = 0
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    op = f[0]
    min0, max0, lo, hi = (Decimal(t) for t in f[1:5])
    span, skip = int(f[5]), int(f[6])
    v, arg = Decimal(f[7]), int(f[8])
    got = [Decimal(t) for t in f[9:]]
    if op == 'snap':
        want = snap(min0, max0, span, skip, v, arg)
    elif op == 'band':
        want = band(lo, hi, span, v, arg)
    elif op == 'beyond':
        want = beyond(lo, hi, span, v)
    elif op == 'before':
        want = before(lo, hi, span, v)
    else:
        want = around(lo, hi, v)
    count += 1
    if got != want:
        bad += 1
        print('%s: got %s, expected %s' % (line.strip(), [str(g) for g in got], [str(w) for w in want]))
print('%d of %d wrong' % (bad, count))
sys.exit(1 if bad else 0)
