"""An own table sorted by the key 1/x, as the numeric view sorts it.

Input: the first line "asc" or "desc", then one entry a line: a decimal x or "e" for an empty entry.
Empty entries and entries whose key cannot be computed (x = 0) come first in both orders; the
others follow by their key, rounded to 12 significant digits (ties to even), smaller first when
ascending. Output: the count of the first group, then the other entries in order, one a line.
"""
import sys
from decimal import Decimal, getcontext, ROUND_HALF_EVEN

getcontext().prec = 60


def round12(x):
    exp = x.adjusted() - 11
    return x.quantize(Decimal(1).scaleb(exp), rounding=ROUND_HALF_EVEN)


lines = [l.strip() for l in open(sys.argv[1], encoding="utf-8") if l.strip()]
ascending = lines[0] == "asc"
first = [e for e in lines[1:] if e == "e" or Decimal(e) == 0]
rest = [e for e in lines[1:] if not (e == "e" or Decimal(e) == 0)]
rest.sort(key=lambda e: round12(Decimal(1) / Decimal(e)), reverse=not ascending)
print(len(first))
for e in rest:
    print(e)
