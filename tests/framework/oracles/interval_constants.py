"""Each enclosure must be the two adjacent doubles around the exact constant (mpmath, 60 digits);
the thresholds the nearest double of the constant."""
import math
import struct
import sys

import mpmath

mpmath.mp.dps = 60
EXACT = {
    'pi': mpmath.pi, 'pi/2': mpmath.pi / 2, '2*pi': 2 * mpmath.pi, 'pi/180': mpmath.pi / 180,
    '180/pi': 180 / mpmath.pi, 'e': mpmath.e, '3*pi/2': 3 * mpmath.pi / 2, '5*pi/2': 5 * mpmath.pi / 2,
    '7*pi/2': 7 * mpmath.pi / 2,
}


def double(hexbits):
    return struct.unpack('<d', struct.pack('<Q', int(hexbits, 16)))[0]


bad = n = 0
for line in open(sys.argv[1]):
    name, *bits = line.split()
    x = EXACT[name]
    n += 1
    if len(bits) == 2:
        lo, hi = double(bits[0]), double(bits[1])
        ok = mpmath.mpf(lo) < x < mpmath.mpf(hi) and math.nextafter(lo, math.inf) == hi
    else:
        d = double(bits[0])
        ok = d == float(x)
    if not ok:
        bad += 1
        print('mismatch', line.strip())
print('ok' if bad == 0 else 'bad', n)
