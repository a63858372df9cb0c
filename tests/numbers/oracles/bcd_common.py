"""Shared reading and writing of BcdReal records for the decimal oracles.

A record on a case line is three fields: kind, exponent and the mantissa word in hex (16 nibbles:
a carry nibble, then digits d14 ... d0). Its value is d14.d13...d0 x 10^exponent.
"""
from decimal import Decimal, Context, ROUND_HALF_EVEN

FINITE = (1, -1, 3)
MAX_REAL = (1, 499, 999999999999000)  # 9.99999999999E499 as (kind, exponent, 15-digit integer)


def parse_record(fields):
    kind = int(fields[0])
    exp = int(fields[1])
    word = fields[2]
    if len(word) != 16 or any(c not in "0123456789" for c in word):
        raise ValueError("not a BCD mantissa word: " + word)
    return kind, exp, int(word)  # the carry nibble is the 16th decimal digit


def to_decimal(rec):
    kind, exp, m = rec
    v = Decimal(m).scaleb(exp - 14)
    return -v if kind < 0 else v


def from_decimal(v):
    """A finite nonzero or zero Decimal with at most 15 significant digits, as a record."""
    if v == 0:
        return (1, 0, 0)
    sign, digits, _ = v.as_tuple()
    text = "".join(map(str, digits)).lstrip("0").rstrip("0") or "0"
    if len(text) > 15:
        raise ValueError("more than 15 digits: %s" % v)
    m = int(text.ljust(15, "0"))
    return (-1 if sign else 1, v.adjusted(), m)


def show(rec):
    kind, exp, m = rec
    return "{kind %d, exp %d, %016d}" % (kind, exp, m)


def wide_context(prec):
    return Context(prec=prec, rounding=ROUND_HALF_EVEN, Emax=10**7, Emin=-10**7)


def clamp_user(v):
    """The user range: results above 9.99999999999E499 clamp to it, below 1E-499 flush to +0."""
    if v == 0:
        return (1, 0, 0)
    if v.adjusted() > 499:
        return (-1 if v < 0 else 1, 499, 999999999999000)
    if v.adjusted() < -499:
        return (1, 0, 0)
    return from_decimal(v)


class Report:
    def __init__(self, name):
        self.name = name
        self.cases = 0
        self.bad = 0

    def check(self, ok, lineno, text):
        self.cases += 1
        if not ok:
            self.bad += 1
            if self.bad <= 20:
                print("%s line %d: %s" % (self.name, lineno, text))

    def finish(self):
        print("%s: %d cases, %d mismatches" % (self.name, self.cases, self.bad))
        if self.cases == 0:
            print("no cases read")
            return 1
        return 1 if self.bad else 0
