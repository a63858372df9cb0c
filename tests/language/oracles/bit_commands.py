"""Checks integer bit command results against Python integers.

Each line: op value width n result-value result-width   (values as unsigned 64-bit hex)
or:        B2R value width - printed-real
Prints one line per mismatch and exits 1 when there is any.
"""
import sys
from decimal import Decimal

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


def reduce_digits(n, keep):
    e = 0
    while n >= 10 ** keep:
        q, r = divmod(n, 10)
        n = q + (1 if r >= 5 else 0)
        e += 1
    return n, e


def to_real(n, keep):
    neg = n < 0
    n, e = reduce_digits(abs(n), keep)
    d = len(str(n))
    if d > 12:
        q, r = divmod(n, 10 ** (d - 12))
        half = 10 ** (d - 12)
        # The engine's 12-digit rounding: half to even.
        n = q + (1 if r * 2 > half or (r * 2 == half and q % 2) else 0)
        e += d - 12
    v = Decimal(n).scaleb(e)
    return -v if neg else v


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
        want = to_real(signed(x), 15) if w < 0 and signed(x) < 0 else to_real(x, 14)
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
