#!/usr/bin/python3
"""Checks number texts against Python's decimal module.

Usage: text_format.py CASEFILE MODE
A real is three fields: sign (+ or -), 15 digits d14..d0, exponent (value d14.d13...d0 * 10^exp).
Texts use '-' for the minus sign and 'E' for the exponent mark.

MODE parse: line "TEXT STATUS SIGN DIGITS EXP": TEXT (digits, '.', an optional leading '-' and an
            optional exponent) must read with status 0 as its leading 15 significant digits,
            truncated; a text without a nonzero digit reads as +0.
MODE sci:   line "SIGN DIGITS EXP N TEXT": TEXT is the value rounded half away from zero to N + 1
            significant digits, one digit before the point, N after it, and "E" with the exponent
            unless it is 0.
MODE eng:   as sci, with 1 to 3 digits before the point so that the exponent is a multiple of 3.
MODE fixed: line "SIGN DIGITS EXP N TEXT": a value of at least 0.5 rounded half away from zero to N
            decimals; a smaller one to N significant digits, written with its leading zeros
            (with N = 0 it is "0").
Prints failing lines (at most 20) and exits 1 when any case fails.
"""
import sys
from decimal import Decimal, getcontext, ROUND_HALF_UP, ROUND_DOWN

getcontext().prec = 1200
getcontext().Emax = 999999
getcontext().Emin = -999999


def value(sign, digits, exp):
    v = Decimal(int(digits)).scaleb(int(exp) - 14)
    return -v if sign == '-' else v


def round_sig(v, sig, mode=ROUND_HALF_UP):
    """v rounded to sig significant digits; returns (digit string of length sig, exponent)."""
    if v == 0:
        return '0' * sig, 0
    e = v.adjusted()
    q = v.scaleb(-(e - sig + 1)).quantize(Decimal(1), rounding=mode)
    s = str(abs(int(q)))
    if len(s) > sig:  # carried into a new digit
        e += 1
        s = s[:sig]
    return s, e


def sci_text(v, n, engineering):
    neg = v < 0
    a = abs(v)
    e = a.adjusted() if a != 0 else 0
    k = 1
    if engineering:
        k = e % 3 + 1 if e >= 1 else 3 - (2 - e) % 3
    digits, e2 = round_sig(a, n + k)
    if e2 != e and engineering:
        k = e2 % 3 + 1 if e2 >= 1 else 3 - (2 - e2) % 3
        digits = (digits + '0' * 3)[:n + k]
    shown = e2 - k + 1
    text = digits[:k] + ('.' + digits[k:] if n > 0 else '')
    if shown != 0:
        text += 'E' + str(shown)
    return ('-' if neg else '') + text


def fixed_text(v, n):
    neg = v < 0
    a = abs(v)
    if a >= Decimal('0.5'):
        q = a.quantize(Decimal(1).scaleb(-n), rounding=ROUND_HALF_UP)
        text = '{:f}'.format(q)
    else:
        if a == 0:
            return '0' + ('.' + '0' * n if n > 0 else '')
        if n == 0:  # no significant digit to keep
            return '0'
        digits, e = round_sig(a, n)
        if e >= 0:
            text = digits[:e + 1]  # rounded up to 1 or more
        else:
            text = '0.' + '0' * (-e - 1) + digits
    return ('-' if neg and text.strip('0.') else '') + text


def parse_expect(text):
    t = text
    neg = t.startswith('-')
    if neg:
        t = t[1:]
    mant, _, ex = t.partition('E')
    whole, _, frac = mant.partition('.')
    allDigits = (whole + frac).lstrip('0')
    if not allDigits.strip('0'):
        return '+', '0' * 15, 0
    # exponent of the leading nonzero digit
    lead = len(whole.lstrip('0')) - 1 if whole.lstrip('0') else -(len(frac) - len(frac.lstrip('0'))) - 1
    e = lead + (int(ex) if ex else 0)
    kept = (allDigits + '0' * 15)[:15]
    return ('-' if neg else '+'), kept, e


def check(mode, f):
    if mode == 'parse':
        text, status, sign, digits, exp = f
        if status != '0':
            return 'status ' + status
        exp_sign, exp_digits, exp_e = parse_expect(text)
        if (sign, digits, int(exp)) != (exp_sign, exp_digits, exp_e):
            return 'expected %s %s %d' % (exp_sign, exp_digits, exp_e)
        return None
    sign, digits, exp, n, text = f
    v = value(sign, digits, exp)
    if mode == 'sci':
        want = sci_text(v, int(n), False)
    elif mode == 'eng':
        want = sci_text(v, int(n), True)
    elif mode == 'fixed':
        want = fixed_text(v, int(n))
    else:
        raise SystemExit('unknown mode ' + mode)
    return None if text == want else 'expected ' + want


def main():
    path, mode = sys.argv[1], sys.argv[2]
    bad = n = 0
    with open(path) as fh:
        for line in fh:
            f = line.split()
            if not f:
                continue
            n += 1
            why = check(mode, f)
            if why:
                bad += 1
                if bad <= 20:
                    print('FAIL %s: %s' % (line.strip(), why))
    print('%d cases, %d failures' % (n, bad))
    sys.exit(1 if bad or n == 0 else 0)


main()
