"""Hamming codes of the NAND controllers, bit by bit from the line and column parity definitions.

Each case line is "KIND HEX" (KIND sm, samsung, wb22 or slot16; HEX the block); the reply is the code in hex.
A line "flip KIND CODE FLIPPED" gives the codes of a block before and after one bit changed: the reply is
"BYTE BIT" of that bit, found from the two codes, or "bad" when the change is not exactly the parities
that cover one bit.
"""
from oracle_cases import cases, reply

COLUMNS = [(0, 2, 4, 6), (1, 3, 5, 7), (0, 1, 4, 5), (2, 3, 6, 7), (0, 1, 2, 3), (4, 5, 6, 7)]
SIZES = {"sm": 256, "samsung": 512, "wb22": 256, "slot16": 16}


def bit(byte, i):
    return (byte >> i) & 1


def parities(block):
    index_bits = (len(block) - 1).bit_length()
    odd = [sum(bit(b, j) for j in range(8)) & 1 for b in block]  # each byte's own parity
    lp = []
    for k in range(index_bits):
        set_ = sum(odd[i] for i in range(len(block)) if (i >> k) & 1) & 1
        clear = sum(odd[i] for i in range(len(block)) if not (i >> k) & 1) & 1
        lp += [clear, set_]  # LP(2k), LP(2k+1)
    column = [sum(bit(b, j) for b in block) & 1 for j in range(8)]  # parity of bit j over the block
    cp = [sum(column[j] for j in cols) & 1 for cols in COLUMNS]
    return lp, cp


def pack(bits):
    return sum(b << i for i, b in enumerate(bits))


def code(kind, block):
    lp, cp = parities(block)
    inv = lambda bits: [1 - b for b in bits]
    if kind == "sm":
        return bytes([pack(inv(lp[0:8])), pack(inv(lp[8:16])), pack([1, 1] + inv(cp))])
    if kind == "samsung":
        return bytes([pack(inv(lp[0:8])), pack(inv(lp[8:16])), pack(inv(lp[16:18]) + inv(cp))])
    if kind == "wb22":
        low = pack(cp + lp[0:10])
        return bytes([low & 0xFF, low >> 8, pack(lp[10:16] + [0, 0])])
    if kind == "slot16":
        return bytes([pack([1, 1] + inv(cp)), pack(inv(lp[0:8]))])
    raise ValueError(kind)


def unpack(kind, c):
    """The code's LP and CP bits (inversion does not matter for differences) and its fixed bits."""
    bits = [bit(c[i // 8], i % 8) for i in range(8 * len(c))]
    if kind == "sm":
        return bits[0:16], bits[18:24], bits[16:18]
    if kind == "samsung":
        return bits[0:18], bits[18:24], []
    if kind == "wb22":
        return bits[6:16] + bits[16:22], bits[0:6], bits[22:24]
    if kind == "slot16":
        return bits[8:16], bits[2:8], bits[0:2]
    raise ValueError(kind)


def locate(kind, before, after):
    lp0, cp0, fixed0 = unpack(kind, before)
    lp1, cp1, fixed1 = unpack(kind, after)
    dlp = [a ^ b for a, b in zip(lp0, lp1)]
    dcp = [a ^ b for a, b in zip(cp0, cp1)]
    if fixed0 != fixed1:
        return None
    # One bit flips exactly one of each LP pair and one of each CP pair; the odd ones spell its position.
    if any(dlp[2 * k] + dlp[2 * k + 1] != 1 for k in range(len(dlp) // 2)):
        return None
    if any(dcp[2 * k] + dcp[2 * k + 1] != 1 for k in range(3)):
        return None
    byte = sum(dlp[2 * k + 1] << k for k in range(len(dlp) // 2))
    col = sum(dcp[2 * k + 1] << k for k in range(3))
    if byte >= SIZES[kind]:
        return None
    return byte, col


def main():
    out = []
    for f in cases():
        if f[0] == "flip":
            where = locate(f[1], bytes.fromhex(f[2]), bytes.fromhex(f[3]))
            out.append("bad" if where is None else "%d %d" % where)
        else:
            block = bytes.fromhex(f[1])
            assert len(block) == SIZES[f[0]], f[0]
            out.append(code(f[0], block).hex())
    reply(out)


main()
