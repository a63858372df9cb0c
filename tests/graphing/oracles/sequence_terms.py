#!/usr/bin/env python3
"""Terms of Sequence definitions as the calculator keeps them: every term rounded to 12 significant
digits before the next one is computed. Each line of the case file (argv[1]) is
"name kind first count": kind "halve" is U(1) = first, U(N) = 0.5*U(N-1)+1; "double" is U(1) =
first, U(N) = 2*U(N-1); "fib" is U(1) = U(2) = first, U(N) = U(N-1)+U(N-2); "power" is
U(N) = 0.9^N. Prints "name N value" for N = 1 … count, the value in plain notation as the calculator
prints it."""
import sys
from decimal import Decimal, getcontext, ROUND_HALF_UP

getcontext().prec = 40


def keep(x):
    """The 12 significant digits a cached term keeps."""
    if x == 0:
        return Decimal(0)
    return +x.quantize(Decimal(1).scaleb(x.adjusted() - 11), rounding=ROUND_HALF_UP)


def plain(x):
    s = format(x.normalize(), 'f')
    return s[1:] if s.startswith('0.') else s  # the calculator drops the leading zero


def terms(kind, first, count):
    u = []
    for n in range(1, count + 1):
        if kind == 'power':
            u.append(keep(Decimal('0.9') ** n))
        elif kind == 'fib':
            u.append(keep(Decimal(first) if n <= 2 else u[-1] + u[-2]))
        elif n == 1:
            u.append(keep(Decimal(first)))
        elif kind == 'halve':
            u.append(keep(Decimal('0.5') * u[-1] + 1))
        else:
            u.append(keep(2 * u[-1]))
    return u


for line in open(sys.argv[1]):
    if not line.strip():
        continue
    name, kind, first, count = line.split()
    for n, v in enumerate(terms(kind, first, int(count)), 1):
        print(name, n, plain(v))
