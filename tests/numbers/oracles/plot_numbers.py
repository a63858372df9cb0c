#!/usr/bin/python3
"""Checks the plot windows' number routines against exact decimal arithmetic.

Usage: plot_numbers.py CASEFILE
Each real is three fields "kind exponent mantissa-hex" (the low 15 nibbles are the digits
d14..d0, value d14.d13...d0 x 10^exponent, kind -1 negative). Lines, by their first word:
  derivex MIN MAX GOT         GOT = MIN + (MAX - MIN) / 319 to 12 digits
  snap MIN MAX PIXELS X GOT   GOT = MIN + n * D, D = (MAX - MIN) / PIXELS, n = (X - MIN) / D rounded
                              half up to a whole number, to 12 digits
  subpixel P PAN OFFSET SCALE GOT   GOT = ((P - PAN) * 128 + 2112 - OFFSET) / SCALE to 15 digits
"To 12 digits" allows one unit in the 12th significant digit of the exact value (the engine keeps
15 digits in between); "to 15 digits" allows two units in the 15th. Prints failing lines (at most
20) and exits 1 when any fails.
"""
import sys
from decimal import Decimal, getcontext, ROUND_HALF_UP

getcontext().prec = 60


def real(fields):
    kind, exp, hexm = int(fields[0]), int(fields[1]), fields[2]
    digits = int(hexm[-15:])  # BCD nibbles read as decimal digits
    v = Decimal(digits) * Decimal(10) ** (exp - 14)
    return -v if kind < 0 else v


def unit(v, digits):
    if v == 0:
        return Decimal(10) ** -499
    return Decimal(10) ** (v.copy_abs().adjusted() - digits + 1)


def close(got, want, digits, units):
    return abs(got - want) <= units * unit(want, digits)


def main():
    failures = 0
    for line in open(sys.argv[1]):
        w = line.split()
        if not w:
            continue
        mode, f = w[0], w[1:]
        if mode == 'derivex':
            lo, hi, got = real(f[0:3]), real(f[3:6]), real(f[6:9])
            ok = close(got, lo + (hi - lo) / 319, 12, 1)
        elif mode == 'snap':
            lo, hi, pixels, x, got = real(f[0:3]), real(f[3:6]), int(f[6]), real(f[7:10]), real(f[10:13])
            d = (hi - lo) / pixels
            n = ((x - lo) / d).quantize(Decimal(1), rounding=ROUND_HALF_UP)
            ok = close(got, lo + n * d, 12, 1)
        elif mode == 'subpixel':
            p, pan, offset, scale, got = int(f[0]), int(f[1]), real(f[2:5]), real(f[5:8]), real(f[8:11])
            ok = close(got, ((p - pan) * 128 + 2112 - offset) / scale, 15, 2)
        else:
            ok = False
        if not ok:
            failures += 1
            if failures <= 20:
                print('FAIL', line.strip())
    sys.exit(1 if failures else 0)


main()
