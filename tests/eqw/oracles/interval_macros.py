#!/usr/bin/python3
"""Checks the interval macro templates, evaluated in doubles, against their functions.

Usage: interval_macros.py CASEFILE
Lines "V CODE A B RESULT": the template of CODE evaluated with operands A and B (doubles in C's
%a notation) gave RESULT, which must equal the function of CODE to 1e-12 relative (truth values
are 1 and 0). Lines "H CODE LO HI": the hull of the constant macro CODE must contain its constant
exactly, between two adjacent doubles.
Prints the failing lines (at most 20) and exits 1 when any case fails.
"""
import math
import sys

import mpmath

from oracle_cases import report, run_cases

mpmath.mp.prec = 200
mp = mpmath

FUNCTIONS = {
    2002: lambda a, b: a,
    2003: lambda a, b: 1 if a != b else 0,
    2004: lambda a, b: 1 if a > b else 0,
    2005: lambda a, b: 1 if a >= b else 0,
    2006: lambda a, b: 1 if a != b else 0,
    2007: lambda a, b: 1 / a,
    2008: lambda a, b: mp.asin(a),
    2009: lambda a, b: mp.csc(a),
    2010: lambda a, b: mp.acsc(a),
    2011: lambda a, b: mp.acos(a),
    2012: lambda a, b: mp.sec(a),
    2013: lambda a, b: mp.asec(a),
    2014: lambda a, b: mp.tan(a),
    2015: lambda a, b: mp.cot(a),
    2016: lambda a, b: mp.acot(a),
    2017: lambda a, b: mp.sinh(a),
    2018: lambda a, b: mp.asinh(a),
    2019: lambda a, b: mp.cosh(a),
    2020: lambda a, b: mp.acosh(a),
    2021: lambda a, b: mp.tanh(a),
    2022: lambda a, b: mp.atanh(a),
    2023: lambda a, b: mp.power(10, a),
    2024: lambda a, b: a * mp.power(10, b),
    2025: lambda a, b: mp.expm1(a),
    2026: lambda a, b: mp.log1p(a),
    2027: lambda a, b: mp.log(a, b),
    2028: lambda a, b: a * b / 100,
    2029: lambda a, b: 100 * (b - a) / a,
    2030: lambda a, b: 100 * b / a,
    2031: lambda a, b: (a - b) / (a + b),
}

CONSTANTS = {2000: mp.e, 2001: mp.pi}


def check(parts):
    if parts[0] == 'H':
        code, lo, hi = int(parts[1]), float.fromhex(parts[2]), float.fromhex(parts[3])
        c = +CONSTANTS[code]
        if not (mp.mpf(lo) < c < mp.mpf(hi)):
            return 'hull does not contain the constant'
        if math.nextafter(lo, math.inf) != hi:
            return 'hull bounds are not adjacent doubles'
        return None
    code = int(parts[1])
    a, b, got = (mp.mpf(float.fromhex(p)) for p in parts[2:5])
    want = mp.mpf(FUNCTIONS[code](a, b))
    if want == 0:
        return None if got == 0 else f'want 0'
    if abs(got - want) > mp.mpf('1e-12') * abs(want):
        return f'want {mp.nstr(want, 17)}'
    return None


def main():
    seen = set()

    def checked(parts):
        seen.add(int(parts[1]))
        return check(parts)

    code = run_cases(sys.argv[1], checked)
    missing = set(range(2000, 2032)) - seen
    if missing:
        code = report([f'macros never checked: {sorted(missing)}'], len(seen))
    return code


if __name__ == '__main__':
    sys.exit(main())
