#!/usr/bin/env python3
"""Clamps the CAS settings' page-2 values to their ranges with Python's decimal module.

Each input line is "field value"; each output line is "clamped within": the clamped value as
"%.12g" prints it (integer fields take the integer part) and 1 when the value was in range."""
import sys
from decimal import Decimal, ROUND_DOWN, getcontext

getcontext().prec = 30
RANGES = [  # low, high, integer
    ("1", "100", True), ("1", "100", True), ("0", "100", True),
    ("0", "0.01", False), ("0", "0.0001", False), ("10", "100", True),
]

for line in open(sys.argv[1]):
    parts = line.split()
    if len(parts) != 2:
        continue
    field, value = int(parts[0]), Decimal(parts[1])
    low, high, integer = Decimal(RANGES[field][0]), Decimal(RANGES[field][1]), RANGES[field][2]
    clamped = min(max(value, low), high)
    within = 1 if clamped == value else 0
    if integer:
        clamped = clamped.quantize(Decimal(1), rounding=ROUND_DOWN)
    print("%s %d" % (format(float(clamped), ".12g"), within))
