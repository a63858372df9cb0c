#!/usr/bin/env python3
"""The integer editor's row texts from a payload and a size: the payload masked to |size| bits
(0 reads as 64); hexadecimal digits from the least significant end with a space after every 4,
no leading zeros; the unsigned decimal with a space after every 6; bits 63..32 and 31..0 as four
groups of 8 binary digits.

argv[1] holds one case a line: the payload in hexadecimal and the signed size. Prints for each case
four lines: the hexadecimal, decimal, high binary and low binary rows.
"""
import sys


def grouped(digits, every):
    out = ""
    for i, d in enumerate(digits):
        if i and (len(digits) - i) % every == 0:
            out += " "
        out += d
    return out


def rows(bits, size):
    magnitude = 64 if size == 0 else min(abs(size), 64)
    bits &= (1 << magnitude) - 1
    hexa = grouped("%X" % bits, 4)
    deci = grouped("%d" % bits, 6)
    high = " ".join(format(bits >> 32, "032b")[i:i + 8] for i in range(0, 32, 8))
    low = " ".join(format(bits & 0xFFFFFFFF, "032b")[i:i + 8] for i in range(0, 32, 8))
    return [hexa, deci, high, low]


for line in open(sys.argv[1]):
    if line.strip():
        payload, size = line.split()
        print("\n".join(rows(int(payload, 16), int(size))))
