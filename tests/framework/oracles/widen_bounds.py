"""Widening of a bounds box: min - (max - min)/p, max + (max - min)/q, every step at 12 digits.

Each line: min max p q engine_min engine_max. Prints each mismatch; exit 1 when there is one."""
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN

C = Context(prec=12, rounding=ROUND_HALF_EVEN, Emax=999, Emin=-999)

bad = 0
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) != 6:
        continue
    lo, hi, p, q, got_lo, got_hi = (Decimal(t) for t in f)
    width = C.subtract(hi, lo)
    want_lo = C.subtract(lo, C.divide(width, p))
    want_hi = C.add(hi, C.divide(width, q))
    if want_lo != got_lo or want_hi != got_hi:
        bad += 1
        print("widen", line.strip(), "want", want_lo, want_hi)
sys.exit(1 if bad else 0)
