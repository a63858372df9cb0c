#!/usr/bin/env python3
"""Grid positions of the relation tables mapped to values, in IEEE doubles as the firmware does:
value = origin + scale * (position - 2^53); clamped = min(max(value, lower), upper); a span is
(clamped(p), value(p + offset) kept in the clamped ends, clamped(p + size)). Prints hex floats.
"""
H = 2 ** 53

def value(m, p):
    return m[0] + m[1] * float(p - H)

def clamped(m, p):
    return min(max(value(m, p), m[2]), m[3])

def span(m, p, size, offset):
    lo, hi = clamped(m, p), clamped(m, p + size)
    return lo, min(max(value(m, p + offset), lo), hi), hi

# (origin, scale, lower, upper): the default x range, a narrow y range, an offset one.
maps = [(0.0, 15.9 / H, -15.9, 15.9), (0.25, 1e-3 / H, 0.249, 0.251), (-3.5, 7.25 / H, -10.75, 3.75)]
cases = [(0, 2 ** 54, 2 ** 53), (H, 2 ** 20, 2 ** 19), (H - 12345, 1, 0), (2 ** 54 - 1, 2, 1), (3 * 2 ** 51, 2 ** 51, 3 * 2 ** 50)]
for m in maps:
    for p, size, offset in cases:
        print(f"{{{m[0].hex()}, {m[1].hex()}, {m[2].hex()}, {m[3].hex()}}}, {p}u, {size}u, {offset}u,",
              f"{value(m, p).hex()}, {clamped(m, p + size).hex()}, {{{', '.join(v.hex() for v in span(m, p, size, offset))}}}")
