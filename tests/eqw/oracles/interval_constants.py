#!/usr/bin/python3
"""Checks compiled interval constants against exact rational arithmetic.

Usage: interval_constants.py CASEFILE
Each line is "R TEXT TREE" for a decimal real (TEXT as 1.5E-30) or "I VALUE TREE" for a 64-bit
integer. TREE is the compiled tree: a double in C's %a notation, 15(LO,HI) for a hull, or
9(M,2007(P)) for the exact decimal form M / P.
A real or integer that is a double must give that double alone. A real below 2^32 in magnitude
whose last digit lies at 10^-21 or above must give the exact form. Anything else must give the
hull of the two doubles next to the value, which must lie strictly between them.
Prints the failing lines (at most 20) and exits 1 when any case fails.
"""
import math
import sys
from fractions import Fraction

from oracle_cases import run_cases


def parse_tree(text):
    """(code, operands) for an operation, a float for a constant."""
    pos = 0

    def node():
        nonlocal pos
        start = pos
        while pos < len(text) and text[pos] not in '(),':
            pos += 1
        token = text[start:pos]
        if pos < len(text) and text[pos] == '(':
            pos += 1
            operands = []
            while True:
                operands.append(node())
                sep = text[pos]
                pos += 1
                if sep == ')':
                    return (int(token), operands)
        return float.fromhex(token)

    tree = node()
    assert pos == len(text), text
    return tree


def exact_double(v):
    try:
        d = float(v)
    except OverflowError:
        return None
    return d if math.isfinite(d) and Fraction(d) == v else None


def check(kind, text, tree_text):
    v = Fraction(text) if kind == 'R' else Fraction(int(text))
    tree = parse_tree(tree_text)
    d = exact_double(v)
    if d is not None:
        if tree != d:
            return 'the double itself expected'
        return None
    if kind == 'R' and abs(v) < 2 ** 32 and (v * 10 ** 21).denominator == 1:
        if not (isinstance(tree, tuple) and tree[0] == 9 and len(tree[1]) == 2):
            return 'exact form expected'
        m, scale = tree[1]
        if not (isinstance(m, float) and isinstance(scale, tuple) and scale[0] == 2007 and len(scale[1]) == 1):
            return 'exact form expected'
        p = scale[1][0]
        if not isinstance(p, float) or m != int(m) or abs(m) >= 2 ** 53 or Fraction(m) / Fraction(p) != v:
            return 'exact form has the wrong value'
        if Fraction(p).denominator != 1 or not str(int(p)).startswith('1') or set(str(int(p))[1:]) - {'0'}:
            return 'scale is no power of ten'
        return None
    if not (isinstance(tree, tuple) and tree[0] == 15 and len(tree[1]) == 2):
        return 'hull expected'
    lo, hi = tree[1]
    if not (isinstance(lo, float) and isinstance(hi, float)):
        return 'hull bounds must be constants'
    # Beyond the largest double one bound is infinite.
    if not ((lo == -math.inf or Fraction(lo) < v) and (hi == math.inf or v < Fraction(hi))):
        return 'hull does not contain the value'
    if math.nextafter(lo, math.inf) != hi:
        return 'hull bounds are not adjacent doubles'
    return None


def main():
    return run_cases(sys.argv[1], lambda fields: check(*fields))


if __name__ == '__main__':
    sys.exit(main())
