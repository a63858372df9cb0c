#!/usr/bin/python3
"""Checks the plot windows' number routines against exact decimal arithmetic.

Usage: plot_numbers.py CASEFILE
Each real is three fields "kind exponent mantissa-hex" (the low 15 nibbles are the digits
d14..d0, value d14.d13...d0 x 10^exponent, kind -1 negative). Lines, by their first word:
  derivex MIN MAX GOT         GOT = MIN + (MAX - MIN) / 319 to 12 digits
  snap MIN MAX PIXELS X GOT   GOT = MIN + n * D, D = (MAX - MIN) / PIXELS, n = (X - MIN) / D rounded
                              half up to a whole number, to 12 digits
  subpixel P PAN OFFSET SCALE GOT   GOT = ((P - PAN) * 128 + 2112 - OFFSET) / SCALE to 15 digits
The mapping of a plot axis, every intermediate rounded to 12 digits (half to even, then the user
range) exactly as the axis does it; an axis is given as FIRST LAST DIRFLAGS MIN MAX PAN (DIRFLAGS
bit 0 doubled, 0x400 vertical, 0x800 skip-first-pixel) and must match exactly:
  axis   AXIS SCALE OFFSET LIMIT FLAGS   the scale, offset, limit and flags of the initialised axis
  map    AXIS V CODE PIXEL               ValueToCode and ValueToPixel of V
  zero   AXIS PIXEL                      ZeroPixel
  eff    AXIS SKIP EMIN EMAX             EffectiveRange
  cur    AXIS CMIN CMAX                  CurrentWindow
  centre AXIS N V RMIN RMAX              RecentreRange (the steps rounded half away from zero)
  pixval AXIS P GOT                      PixelToValue, to 15 digits as subpixel
"To 12 digits" allows one unit in the 12th significant digit of the exact value (the engine keeps
15 digits in between); "to 15 digits" allows two units in the 15th. Prints failing lines (at most
20) and exits 1 when any fails.
"""
import sys
from decimal import Decimal, Context, getcontext, ROUND_HALF_UP, ROUND_HALF_EVEN

getcontext().prec = 60


def real(fields):
    kind, exp, hexm = int(fields[0]), int(fields[1]), fields[2]
    if kind == 0:
        return Decimal('NaN')
    if kind == 2 or kind == -2:
        return Decimal('Infinity') if kind > 0 else Decimal('-Infinity')
    digits = int(hexm[-15:])  # BCD nibbles read as decimal digits
    v = Decimal(digits) * Decimal(10) ** (exp - 14)
    return -v if kind < 0 else v


def unit(v, digits):
    if v == 0:
        return Decimal(10) ** -499
    return Decimal(10) ** (v.copy_abs().adjusted() - digits + 1)


def close(got, want, digits, units):
    return abs(got - want) <= units * unit(want, digits)


C12 = Context(prec=12, rounding=ROUND_HALF_EVEN, Emax=10**7, Emin=-10**7, traps=[])
MAX_USER = Decimal('9.99999999999E499')
INT_MIN, INT_MAX = -2**31, 2**31 - 1


def user(v):
    """The user range after each 12-digit rounding: clamped at 9.99999999999E499, flushed below 1E-499."""
    if not v.is_finite() or v == 0:
        return v if not v.is_zero() else Decimal(0)
    if v.adjusted() > 499:
        return MAX_USER.copy_sign(v)
    if v.adjusted() < -499:
        return Decimal(0)
    return v


def add(a, b):
    return user(C12.add(a, b))


def sub(a, b):
    return user(C12.subtract(a, b))


def mul(a, b):
    return user(C12.multiply(a, b))


def div(a, b):
    return user(C12.divide(a, b))


def trunc_sat(v):
    if v.is_nan():
        return INT_MIN
    if v.is_infinite():
        return INT_MAX if v > 0 else INT_MIN
    n = int(v)
    return max(INT_MIN, min(INT_MAX, n))


def sat(n):
    return max(INT_MIN, min(INT_MAX, n))


class Axis:
    def __init__(self, f):
        self.first, self.last, self.dirflags = int(f[0]), int(f[1]), int(f[2])
        self.min, self.max = real(f[3:6]), real(f[6:9])
        self.pan = 0
        self.vertical = bool(self.dirflags & 0x400)
        self.doubled = bool(self.dirflags & 1)
        self.skip = 1 if self.dirflags & 0x800 else 0
        self.span = self.last - self.first
        self.limit = (self.last * 128 + 4093) & 0xFFFF
        self.flags = (self.dirflags & 0xC01) | ((self.span << 1) & 0x3FE)
        lo, hi = self.effective(0)
        code = lambda px: mul(add(Decimal(px), Decimal('16.5')), Decimal(128))
        low = code(self.first + (0 if self.vertical else self.skip))
        high = code(self.last)
        cmin, cmax = (high, low) if self.vertical else (low, high)
        self.scale = div(sub(cmax, cmin), sub(hi, lo))
        self.offset = sub(cmin, mul(self.scale, lo))
        self.pan = int(f[9])

    def current(self):
        if self.pan == 0:
            return self.min, self.max
        pan = self.pan * (-1 if self.vertical else 1) * (2 if self.doubled else 1)
        shift = div(mul(Decimal(sat(pan)), sub(self.max, self.min)), Decimal(self.span - self.skip))
        return sub(self.min, shift), sub(self.max, shift)

    def effective(self, skip):
        lo, hi = self.current()
        if skip == 1:
            step = div(sub(hi, lo), Decimal(self.span - 1))
            if self.vertical:
                hi = add(hi, step)
            else:
                lo = sub(lo, step)
        if self.doubled:
            half = sub(hi, lo) / 2  # exact
            hi, lo = add(hi, half), sub(lo, half)
        return lo, hi

    def code(self, v):
        s = add(self.offset, mul(self.scale, v))
        if s.is_nan():
            return 2
        c = trunc_sat(s) + self.pan * 128
        if 2 < c <= self.limit:
            return c
        return 0 if c <= 2 else 1

    def code_to_pixel(self, code):
        return sat(trunc_sat(sub(div(code, Decimal(128)), Decimal(16))) + self.pan)

    def pixel(self, v):
        return self.code_to_pixel(add(self.offset, mul(self.scale, v)))

    def centre(self, n, v):
        lo, hi = self.effective(self.skip)
        step = div(sub(hi, lo), Decimal(self.span))
        steps = div(sub(v, lo), step)
        whole = steps if not steps.is_finite() or steps.adjusted() >= 15 else steps.quantize(Decimal(1), rounding=ROUND_HALF_UP)
        shift = mul(sub(whole, Decimal(n)), step)
        return add(lo, shift), add(hi, shift)


def same(a, b):
    return (a.is_nan() and b.is_nan()) or a == b


def axis_case(mode, f):
    a = Axis(f[0:10])
    g = f[10:]
    if mode == 'axis':
        return (same(real(g[0:3]), a.scale) and same(real(g[3:6]), a.offset) and int(g[6]) == a.limit
                and int(g[7]) == a.flags), 'want %s %s %d %d' % (a.scale, a.offset, a.limit, a.flags)
    if mode == 'map':
        v = real(g[0:3])
        return int(g[3]) == a.code(v) and int(g[4]) == a.pixel(v), 'want %d %d' % (a.code(v), a.pixel(v))
    if mode == 'zero':
        want = a.code_to_pixel(a.offset)
        return int(g[0]) == want, 'want %d' % want
    if mode == 'eff':
        lo, hi = a.effective(int(g[0]))
        return same(real(g[1:4]), lo) and same(real(g[4:7]), hi), 'want %s %s' % (lo, hi)
    if mode == 'cur':
        lo, hi = a.current()
        return same(real(g[0:3]), lo) and same(real(g[3:6]), hi), 'want %s %s' % (lo, hi)
    if mode == 'centre':
        lo, hi = a.centre(int(g[0]), real(g[1:4]))
        return same(real(g[4:7]), lo) and same(real(g[7:10]), hi), 'want %s %s' % (lo, hi)
    if mode == 'pixval':
        p, got = int(g[0]), real(g[1:4])
        want = ((p - a.pan) * 128 + 2112 - a.offset) / a.scale
        return close(got, want, 15, 2), 'want %s' % want
    return False, 'unknown mode'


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
        elif mode in ('axis', 'map', 'zero', 'eff', 'cur', 'centre', 'pixval'):
            ok, why = axis_case(mode, f)
            if not ok:
                line = line.strip() + ' ' + why
        else:
            ok = False
        if not ok:
            failures += 1
            if failures <= 20:
                print('FAIL', line.strip())
    sys.exit(1 if failures else 0)


main()
