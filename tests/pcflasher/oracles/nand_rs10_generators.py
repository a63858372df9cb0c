"""The two GF(2^10) Reed-Solomon generators (x^10 + x^3 + 1) as listed for the controllers, checked against
the products of (x - α^i) over their roots, and the codes they predict for a sector whose only non-zero
byte is the last: that byte's symbol s times x^8 mod g(x), i.e. s times g's lower coefficients.

Case lines "toshiba B" or "winbond B"; the reply is the 10 code bytes in hex. Exits 1 when a list
disagrees with its roots.
"""
import sys

from oracle_cases import cases, reply

N = 1023
exp = [0] * N
sr = 1
for i in range(N):
    exp[i] = sr
    sr <<= 1
    if sr & 0x400:
        sr ^= 0x409
log = {v: i for i, v in enumerate(exp)}


def mul(a, b):
    return 0 if a == 0 or b == 0 else exp[(log[a] + log[b]) % N]


def product(first_root):
    g = [1]  # g[i] = coefficient of x^i
    for r in range(first_root, first_root + 8):
        root = exp[r % N]
        g = [(g[i - 1] if i > 0 else 0) ^ (mul(g[i], root) if i < len(g) else 0) for i in range(len(g) + 1)]
    return g


# Highest first after the leading 1.
TOSHIBA_LOG = [540, 385, 398, 607, 407, 403, 567, 36]
WINBOND = [0x019, 0x2D3, 0x292, 0x235, 0x292, 0x2D3, 0x019, 0x001]
WINBOND_LOG = [24, 376, 896, 589, 896, 376, 24, 0]

toshiba = [exp[e] for e in TOSHIBA_LOG]
ok = product(1)[::-1] == [1] + toshiba
ok = ok and product(508)[::-1] == [1] + WINBOND and [exp[e] for e in WINBOND_LOG] == WINBOND
if not ok:
    print("generator lists disagree with their roots")
    sys.exit(1)


def cell(u):
    return u ^ (u >> 7)


out = []
for f in cases():
    b = int(f[1])
    if f[0] == "toshiba":
        parity = [mul(b, c) for c in toshiba]  # p7 .. p0
        bits = 0
        for p in parity:
            bits = (bits << 10) | p
        out.append(bits.to_bytes(10, "big").hex())
    else:
        s = (b << 2) ^ (b >> 5)
        parity = [mul(s, c) for c in WINBOND[::-1]]  # coefficient of x^0 .. x^7
        bits = sum(cell(p) << (10 * j) for j, p in enumerate(parity))
        out.append(bits.to_bytes(10, "little").hex())
reply(out)
