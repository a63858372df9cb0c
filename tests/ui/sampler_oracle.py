# Transcriptions of the curve samplers' ladder order and of the tick placement, in 12-digit decimal.
# Each input line is one case; one output line per case.
#   ladder N SKIPALL       -> the sample positions in evaluation order (ends, coarse to fine, then the
#                             odd positions; with SKIPALL=1 every odd position lies between off-band
#                             neighbours and is not evaluated)
#   ticks N SCALE OFFSET LOW SPACING VERTICAL -> the tick pixels of one axis (mapping given as the
#                             axis's scale and offset), or "dense" when more than N + 4 are walked
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN, ROUND_DOWN, ROUND_FLOOR

ctx = Context(prec=12, rounding=ROUND_HALF_EVEN)


def ladder(n, skip_all):
    order = [0, n - 1]
    e = 1
    while e < n - 1:
        e *= 2
    while e > 2:
        m = e // 2
        while m < n - 1:
            order.append(m)
            m += e
        e //= 2
    if not skip_all:
        order += list(range(1, n - 1, 2))
    return order


def pixel(scale, offset, t):
    code = ctx.add(offset, ctx.multiply(scale, t))
    p = ctx.subtract(ctx.divide(code, Decimal(128)), Decimal(16))
    return int(p.to_integral_value(rounding=ROUND_DOWN))


def ticks(n, scale, offset, low, spacing, vertical):
    spacing = abs(spacing)
    q = ctx.divide(low, spacing).to_integral_value(rounding=ROUND_FLOOR)
    t0 = ctx.multiply(q, spacing)
    out, walked, t = set(), 0, t0
    while True:
        p = pixel(scale, offset, t)
        if p < 0 or p >= n:
            break
        walked += 1
        if walked > n + 4:
            return "dense"
        out.add(p)
        t = ctx.subtract(t, spacing)
    t = ctx.add(t0, spacing)
    while True:
        p = pixel(scale, offset, t)
        if (p < 0) if vertical else (p >= n):
            break
        walked += 1
        if walked > n + 4:
            return "dense"
        if 0 <= p < n:
            out.add(p)
        t = ctx.add(t, spacing)
    return " ".join(str(p) for p in sorted(out))


for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    if f[0] == "ladder":
        print(" ".join(str(p) for p in ladder(int(f[1]), f[2] == "1")))
    elif f[0] == "ticks":
        print(ticks(int(f[1]), Decimal(f[2]), Decimal(f[3]), Decimal(f[4]), Decimal(f[5]), f[6] == "1"))
