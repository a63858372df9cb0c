"""The zoom that keeps its centre on the middle pixel, every step at 12 digits (half to even).

Each line: W H SPLIT MODE XZOOM YZOOM MX MY RX RXSTORED RY  GOT_XMIN GOT_XMAX GOT_YMIN GOT_YMAX
(W, H the window's size; MX, MY the centre values; RX, RY the widths of the stored ranges; CURX
and CURY are not needed: an axis the mode leaves alone is not checked, its GOT fields are '-').
Prints each mismatch; exit 1 when there is one."""
import sys
from decimal import Decimal, Context, ROUND_HALF_EVEN

C = Context(prec=12, rounding=ROUND_HALF_EVEN, Emax=10**6, Emin=-10**6)
MAX = Decimal('9.99999999999E499')


def clamp(v):
    if abs(v) >= MAX:
        return Decimal('Infinity') if v > 0 else Decimal('-Infinity')
    return v


def value(t):
    if t in ('inf', '+inf'):
        return Decimal('Infinity')
    if t == '-inf':
        return Decimal('-Infinity')
    return Decimal(t)


bad = 0
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) != 15:
        continue
    w, h, split, mode = int(f[0]), int(f[1]), int(f[2]), int(f[3], 16)
    xz, yz, mx, my, rx, ry = (Decimal(t) for t in f[4:10])
    ry = Decimal(f[10])
    got = f[11:15]
    W, H, b = Decimal(w - 1), Decimal(h - 1), Decimal(0 if split else 1)
    span = C.subtract(W, b)
    want = ['-'] * 4
    centre = mode & 0x04
    if mode & 0x01 or centre:
        cx = Decimal(w >> 1)
        r = rx
        if mode & 0x01:
            if mode & 0x08:
                r = C.divide(r, xz)
            if mode & 0x10:
                r = C.multiply(r, xz)
        want[0] = clamp(C.subtract(mx, C.divide(C.multiply(r, C.subtract(cx, b)), span)))
        want[1] = clamp(C.add(mx, C.divide(C.multiply(r, C.subtract(W, cx)), span)))
    if mode & 0x02 or centre:
        cy = Decimal(h >> 1)
        r = ry
        if mode & 0x20:
            r = C.divide(C.multiply(rx, H), span)
            if split:
                r = C.divide(r, Decimal(2))
        if mode & 0x02:
            if mode & 0x08:
                r = C.divide(r, yz)
            if mode & 0x10:
                r = C.multiply(r, yz)
        want[2] = clamp(C.subtract(my, C.divide(C.multiply(r, cy), H)))
        want[3] = clamp(C.add(my, C.divide(C.multiply(r, C.subtract(H, cy)), H)))
    for g, wv in zip(got, want):
        if wv == '-':
            continue
        if value(g) != wv:
            bad += 1
            print('zoom', line.strip(), 'want', want)
            break
sys.exit(1 if bad else 0)
