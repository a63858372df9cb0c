"""Enclosures: each line is 'op [p q] | operand ends | points | records'. The exact image of every
point (mpmath, 60 digits) where the function is defined must lie in one of the records."""
import math
import sys
from fractions import Fraction

import mpmath

mpmath.mp.dps = 60
mpf = mpmath.mpf


def trunc(x):
    return mpmath.floor(x) if x >= 0 else mpmath.ceil(x)


def mod(a, b):
    if b == 0:
        return None
    return a - b * mpmath.floor(a / b)


def gcd(a, b):
    return mpf(math.gcd(int(abs(trunc(a))), int(abs(trunc(b)))))


def power(x, e):
    if x > 0:
        return mpmath.power(x, e)
    if x == 0:
        return mpf(0) if e > 0 else mpf(1) if e == 0 else None
    if e == mpmath.floor(e):
        return mpmath.power(x, e)
    return None


def kind_power(kind, p, q):
    ex = mpf(p) / q
    def f(x, e=None):
        if x > 0:
            return mpmath.power(x, ex)
        if x == 0:
            return mpf(0) if p > 0 else mpf(1) if p == 0 else None
        if kind == 'oddodd':
            return -mpmath.power(-x, ex)
        if kind == 'evenodd':
            return mpmath.power(-x, ex)
        return None
    return f


def nthroot(n, x):
    if n == 0:
        return None
    if x >= 0:
        return mpmath.power(x, 1 / n) if x > 0 or n > 0 else None
    if n == mpmath.floor(n):
        if int(n) % 2 == 0:
            return None
        return -mpmath.power(-x, 1 / n)
    return mpmath.power(-x, 1 / n)


UNARY = {
    'exp': mpmath.exp,
    'ln': lambda x: mpmath.ln(x) if x > 0 else None,
    'log10': lambda x: mpmath.log10(x) if x > 0 else None,
    'atan': mpmath.atan,
    'sin': mpmath.sin,
    'cos': mpmath.cos,
    'floor': mpmath.floor,
    'ceil': mpmath.ceil,
    'ip': trunc,
    'sign': lambda x: mpf(mpmath.sign(x)),
}
BINARY = {
    'min': min,
    'max': max,
    'mod': mod,
    'gcd': gcd,
    'logb': lambda b, x: mpmath.ln(x) / mpmath.ln(b) if b > 0 and b != 1 and x > 0 else None,
    'pow': power,
    'nthroot': nthroot,
}


def main():
    bad = cases = points = 0
    for line in open(sys.argv[1]):
        head, _, pts, recs = line.rstrip('\n').split('|')
        head = head.split()
        op = head[0]
        records = []
        for r in recs.split(';'):
            if r.strip():
                lo, hi = r.split()[:2]
                records.append((mpf(float.fromhex(lo)), mpf(float.fromhex(hi))))
        if op in UNARY:
            f = UNARY[op]
        elif op in BINARY:
            g = BINARY[op]
            f = lambda x, y, g=g: g(x, y)
        else:
            f = kind_power(op, int(head[1]), int(head[2]))
        cases += 1
        for p in pts.split(';'):
            if not p.strip():
                continue
            args = [mpf(float.fromhex(v)) for v in p.split()]
            try:
                y = f(*args)
            except (ValueError, ZeroDivisionError):
                y = None
            if y is None:
                continue
            points += 1
            if not any(lo <= y <= hi for lo, hi in records):
                bad += 1
                if bad <= 12:
                    print('outside', op, ' '.join(head[1:]), 'point', p.strip(), 'value', mpmath.nstr(y, 20),
                          'records', recs.strip())
    print('ok' if bad == 0 else 'bad', cases, 'points' if points > cases else 'few points')


main()
