"""Checks integer bit command results against Python integers.

Each line: op value width n result-value result-width   (values as unsigned 64-bit hex)
or:        B2R value width - printed-real
Prints one line per mismatch and exits 1 when there is any.
"""
import sys
from decimal import ROUND_HALF_UP, Decimal

M64 = (1 << 64) - 1


def fit(v, w):
    """The value as an integer of width w holds it: masked, sign-extended for signed widths."""
    bits = abs(w)
    v &= (1 << bits) - 1 if bits < 64 else M64
    if w < 0 and v >> (bits - 1) & 1:
        v |= M64 ^ ((1 << bits) - 1)
    return v & M64


def signed(v):
    return v - (1 << 64) if v >> 63 else v


def shift(v, left, arithmetic):
    if left >= 0:
        return 0 if left >= 64 else (v << left) & M64
    right = -left
    if arithmetic:
        s = signed(v)
        return (-1 if s < 0 else 0) & M64 if right >= 64 else (s >> right) & M64
    return 0 if right >= 64 else v >> right


def expect(op, v, w, n):
    x = fit(v, w)
    if op == "SETBITS":
        return fit(v, n), n
    if op == "BITNOT":
        return fit(~x & M64, w), w
    if op == "BITAND":
        return fit(x & fit(n, w), w), w
    if op == "BITOR":
        return fit(x | fit(n, w), w), w
    if op == "BITXOR":
        return fit(x ^ fit(n, w), w), w
    if op == "BITSL":
        return fit(shift(x, n, w < 0), w), w
    if op == "BITSR":
        return fit(shift(x, -n, w < 0), w), w
    raise ValueError(op)


bad = 0
count = 0
for line in open(sys.argv[1], encoding="utf-8"):
    f = line.split()
    if not f:
        continue
    count += 1
    op, v, w = f[0], int(f[1], 16), int(f[2])
    if op == "B2R":
        x = fit(v, w)
        n = signed(x) if w < 0 and signed(x) < 0 else x
        # 12 significant digits of the exact value, ties away from zero.
        want = Decimal(n).quantize(Decimal(1).scaleb(max(len(str(abs(n))) - 12, 0)), rounding=ROUND_HALF_UP)
        got = Decimal(f[4].replace("\u1d07", "E").replace("\u2212", "-"))
        if got != want:
            bad += 1
            print("mismatch", line.strip(), "want", want)
        continue
    n = int(f[3])
    want_v, want_w = expect(op, v, w, n)
    got_v, got_w = int(f[4], 16), int(f[5])
    if (got_v, got_w) != (want_v, want_w):
        bad += 1
        print("mismatch", line.strip(), "want %x %d" % (want_v, want_w))
print("checked", count, "bad", bad)
sys.exit(1 if bad else 0)
