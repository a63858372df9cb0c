#!/usr/bin/env python3
"""The text of a decimal entry in display form 0 (as typed, standard), 1 (improper fraction) and
2 (whole part, "+", fraction), from Python's fractions. Input lines: "ENTRY FORM"."""
import sys
from fractions import Fraction


def text(entry, form):
    q = Fraction(entry)
    if form == 0:
        s = format(q.numerator / q.denominator, "g")
        return s[1:] if s.startswith("0.") else s  # the calculator drops the leading zero
    if q.denominator == 1:
        return str(q.numerator)
    if form == 1:
        return f"{q.numerator}/{q.denominator}"
    whole = int(q)
    rest = abs(q - whole)
    sign = "-" if q < 0 else ""
    return f"{sign}{abs(whole)}+{rest.numerator}/{rest.denominator}" if whole else f"{sign}{rest.numerator}/{rest.denominator}"


for line in open(sys.argv[1]):
    entry, form = line.split()
    print(text(entry, int(form)))
