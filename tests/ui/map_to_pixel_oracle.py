# MapToPixel's independent oracle: (value - low) x span / (high - low), each step in 12-digit
# decimal arithmetic (ties to even), truncated toward zero. Each input line: value low high span
# got; prints "ok N" or the first mismatch.
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN, ROUND_DOWN

ctx = Context(prec=12, rounding=ROUND_HALF_EVEN)
checked = 0
for line in open(sys.argv[1]):
    v, lo, hi, span, got = line.split()
    offset = ctx.subtract(Decimal(v), Decimal(lo))
    width = ctx.subtract(Decimal(hi), Decimal(lo))
    scaled = ctx.multiply(offset, Decimal(span))
    want = int(ctx.divide(scaled, width).to_integral_value(rounding=ROUND_DOWN))
    if want != int(got):
        print("mismatch", line.strip(), "want", want)
        sys.exit(1)
    checked += 1
print("ok", checked)
