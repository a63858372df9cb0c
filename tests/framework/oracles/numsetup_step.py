#!/usr/bin/env python3
"""Function's Num Setup copy: the step is (Xmax - Xmin) / 318 rounded to 12 significant digits.

argv[1] holds lines "xmin xmax shown": the window's ends and the step as the confirmation showed
it (a minus sign may be U+2212, the exponent mark U+1D07 or E). Prints each line's verdict; the exit
code is 1 when a shown step is not the rounded quotient."""
import sys
from decimal import Decimal, getcontext, ROUND_HALF_UP


def number(text):
    return Decimal(text.replace('\u2212', '-').replace('\u1d07', 'E'))


getcontext().prec = 40
bad = 0
for line in open(sys.argv[1], encoding='utf-8'):
    if not line.strip():
        continue
    xmin, xmax, shown = line.split()
    exact = (number(xmax) - number(xmin)) / 318
    rounded = exact.quantize(Decimal(1).scaleb(exact.adjusted() - 11), rounding=ROUND_HALF_UP)
    ok = number(shown) == rounded
    print('%s %s: %s, expected %s: %s' % (xmin, xmax, shown, rounded, 'ok' if ok else 'wrong'))
    bad += not ok
sys.exit(1 if bad else 0)
