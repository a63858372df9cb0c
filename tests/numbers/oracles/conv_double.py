#!/usr/bin/python3
"""Checks conversions between decimal reals and IEEE doubles against exact arithmetic.

Usage: conv_double.py CASEFILE MODE [ULPS]
A real is written as three fields: sign (+ or -), 15 mantissa digits d14..d0, decimal exponent;
its value is sign * d14.d13...d0 * 10^exponent. Doubles are 16 hex digits of their bits.

MODE d2b:      line "BITS SIGN DIGITS EXP"    the real made from the double must lie within one
               unit of the 12th significant digit of the double's exact decimal value.
MODE b2d:      line "SIGN DIGITS EXP BITS"    the double must lie within ULPS (default 1.5) units
               in the last place of the exact value (an exact value beyond the largest double must give infinity).
MODE interval: line "SIGN DIGITS EXP LO HI"  LO <= exact value <= HI, both finite, and HI - LO no
               more than 64 units in the last place of the exact value (the powers of ten above
               10^22 carry the rounding of their own computation).
Prints the failing lines (at most 20) and exits 1 when any case fails.
"""
import math
import struct
import sys
from fractions import Fraction


def double_of(hexbits):
    return struct.unpack('<d', struct.pack('<Q', int(hexbits, 16)))[0]


def real_of(sign, digits, exp):
    assert len(digits) == 15 and digits.isdigit(), digits
    v = Fraction(int(digits)) * Fraction(10) ** (int(exp) - 14)
    return -v if sign == '-' else v


def ulp_at(x):
    """Unit in the last place of the double nearest to |x| (subnormal spacing at the bottom)."""
    a = abs(x)
    if a == 0:
        return Fraction(2) ** -1074
    e = a.numerator.bit_length() - a.denominator.bit_length()
    # make 2^e <= a < 2^(e+1)
    if Fraction(2) ** e > a:
        e -= 1
    elif Fraction(2) ** (e + 1) <= a:
        e += 1
    return Fraction(2) ** max(e - 52, -1074)


def twelfth_digit_unit(x):
    a = abs(x)
    e = len(str(a.numerator)) - len(str(a.denominator))
    if Fraction(10) ** e > a:
        e -= 1
    elif Fraction(10) ** (e + 1) <= a:
        e += 1
    return Fraction(10) ** (e - 11)


DBL_MAX = Fraction(double_of('7fefffffffffffff'))


def check(mode, fields, ulps):
    if mode == 'd2b':
        bits, sign, digits, exp = fields
        ref = Fraction(double_of(bits))
        got = real_of(sign, digits, exp)
        if int(digits[12:]) != 0:
            return 'more than 12 digits'
        if abs(got - ref) > twelfth_digit_unit(ref):
            return 'off by %s units' % float(abs(got - ref) / twelfth_digit_unit(ref))
        return None
    if mode == 'b2d':
        sign, digits, exp, bits = fields
        x = real_of(sign, digits, exp)
        d = double_of(bits)
        if abs(x) > DBL_MAX + ulp_at(DBL_MAX) / 2:
            return None if math.isinf(d) and (d < 0) == (x < 0) else 'expected infinity'
        if math.isinf(d) or math.isnan(d):
            return 'not finite'
        err = abs(Fraction(d) - x) / ulp_at(x)
        return None if err <= ulps else 'off by %.3f ulp' % float(err)
    if mode == 'interval':
        sign, digits, exp, lo, hi = fields
        x = real_of(sign, digits, exp)
        dl, dh = double_of(lo), double_of(hi)
        if not (math.isfinite(dl) and math.isfinite(dh)):
            return 'bound not finite'
        fl, fh = Fraction(dl), Fraction(dh)
        if not (fl <= x <= fh):
            return 'does not enclose'
        if fh - fl > 64 * ulp_at(x):
            return 'wider than 64 ulp'
        return None
    raise SystemExit('unknown mode ' + mode)


def main():
    path, mode = sys.argv[1], sys.argv[2]
    ulps = Fraction(sys.argv[3]) if len(sys.argv) > 3 else Fraction(3, 2)
    bad = 0
    n = 0
    with open(path) as f:
        for line in f:
            fields = line.split()
            if not fields:
                continue
            n += 1
            why = check(mode, fields, ulps)
            if why:
                bad += 1
                if bad <= 20:
                    print('FAIL %s: %s' % (line.strip(), why))
    print('%d cases, %d failures' % (n, bad))
    sys.exit(1 if bad or n == 0 else 0)


main()
