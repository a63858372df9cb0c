#!/usr/bin/env python3
"""The trace plot's arithmetic, transcribed from the rules: one answer line per case line.

  hzoom L CAP S      -> L' (window length) and the buffer width in columns
  vzoom D S          -> the new span, or D when the zoom is refused
  row V MIN MAX OFF  -> the pixel row of raw value V
"""
import sys


def hzoom(length, cap, s):
    h = length // 12
    new = min(cap, max(320, length + s * h))
    return new, max(320, cap * 320 // new)


def vzoom(d, s):
    q = abs(s * d) // 12
    new = d + (q if s * d >= 0 else -q)  # div truncates toward zero
    return d if new <= 217 else new


def row(v, lo, hi, off):
    span = hi - lo or 1
    t = (v - lo) * 218
    q = abs(t) // span
    return off + 218 - (q if t >= 0 else -q)


for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    a = [int(x) for x in f[1:]]
    if f[0] == "hzoom":
        print(*hzoom(*a))
    elif f[0] == "vzoom":
        print(vzoom(*a))
    elif f[0] == "row":
        print(row(*a))
