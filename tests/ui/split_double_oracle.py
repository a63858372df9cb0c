# SplitDouble's independent oracle from the IEEE fields (struct): each input line is the double's
# 64 bits in hex, then the sign text, exponent and mantissa under test. Prints "ok N" or the first
# mismatch.
import math
import struct
import sys

checked = 0
for line in open(sys.argv[1]):
    bits_hex, sign, exponent, mantissa = line.split()
    bits = int(bits_hex, 16)
    value = struct.unpack("<d", struct.pack("<Q", bits))[0]
    biased = (bits >> 52) & 0x7FF
    fraction = bits & ((1 << 52) - 1)
    if math.isnan(value):
        want = ("?", 1024, fraction)
    elif math.isinf(value):
        want = ("+" if value > 0 else "-", 1024, 0)
    elif value == 0:
        want = ("+", -1023, 0)
    elif biased == 0:  # subnormal: the leading one moved up to bit 52
        top = fraction.bit_length() - 1
        want = ("-" if value < 0 else "+", top - 1074, fraction << (52 - top))
    else:
        want = ("-" if value < 0 else "+", biased - 1023, (1 << 52) | fraction)
    got = (sign, int(exponent), int(mantissa))
    if got != want:
        print("mismatch", bits_hex, "got", got, "want", want)
        sys.exit(1)
    checked += 1
print("ok", checked)
