"""Samsung BCH codes as GF(2) polynomial remainders: the sector's bits (most significant bit of each byte
first) times x^n modulo g(x). Case lines "N HEX"; the reply is the code in hex: for n = 53 the remainder
shifted left by 3 in 7 bytes, for n = 104 the remainder in 13 bytes, big-endian, no mask.
"""
from oracle_cases import cases, reply

GENERATORS = {53: 0x3CF650C4FC8BFD, 104: 0x115F914E07B0C138741C5C4FB23}


def remainder(value, g):
    deg = g.bit_length() - 1
    while value.bit_length() - 1 >= deg:
        value ^= g << (value.bit_length() - 1 - deg)
    return value


def main():
    out = []
    for f in cases():
        n, sector = int(f[0]), bytes.fromhex(f[1])
        g = GENERATORS[n]
        assert g.bit_length() - 1 == n
        r = remainder(int.from_bytes(sector, "big") << n, g)
        out.append((r << 3).to_bytes(7, "big").hex() if n == 53 else r.to_bytes(13, "big").hex())
    reply(out)


main()
