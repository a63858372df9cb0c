# The exam indicator as every calculator must show it, computed afresh for each time: a line
# "taps BLOCKHEX T1 T2 ..." (taps: 16 comma-separated bit positions, four per generator G0-G3;
# the block: 176 bytes as hex; times: seconds since 1970) prints the indicator device state
# (light 0 = 4, light 1 = 2, light 2 = 1) at each time, space-separated, one line per input line.
# A "crc BLOCKHEX" line prints the factory record for the block as hex.
import binascii
import hashlib
import struct
import sys


class Generator:
    def __init__(self, state, taps):
        self.state = state
        self.taps = taps

    def step(self):
        old = self.state
        fb = 0
        for t in self.taps:
            fb ^= (old >> t) & 1
        self.state = (old >> 1) | (fb << 31)
        return old & 1


def counted_step(g):
    while True:
        m = g[3].step()
        a = g[0].step() ^ m
        b = g[1].step() ^ m
        c = g[2].step() ^ m
        if a or b or c:
            return a, b, c


def lights_at(block, taps, t):
    block = bytearray(block)
    block[88] &= 0xFE  # bit 0 of the bitmap's leading word is cleared at the start
    day, second = divmod(t, 86400)
    digest = hashlib.sha1(bytes(block[16:24]) + struct.pack("<Q", day) + bytes(block[24:88]) + bytes(block[88:172])).digest()
    w = struct.unpack("<5I", digest)
    g = [Generator(w[0], taps[0:4]), Generator(w[2], taps[4:8]), Generator(w[4], taps[8:12]),
         Generator(w[1] ^ w[3], taps[12:16])]
    for _ in range(second // 10):
        counted_step(g)
    a, b, c = counted_step(g)
    return 4 * a + 2 * b + c


with open(sys.argv[1]) as f:
    for line in f:
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "crc":
            block = bytes.fromhex(parts[1])
            print((struct.pack("<H", binascii.crc_hqx(block, 0)) + block).hex())
            continue
        taps = [int(x) for x in parts[0].split(",")]
        block = bytes.fromhex(parts[1])
        print(" ".join(str(lights_at(block, taps, int(t))) for t in parts[2:]))
