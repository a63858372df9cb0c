#!/usr/bin/env python3
"""The trace plot's arithmetic, transcribed from the rules: one answer line per case line.

  hzoom L CAP S      -> L' (window length) and the buffer width in columns
  vzoom D S          -> the new span, or D when the zoom is refused
  row V MIN MAX OFF  -> the pixel row of raw value V
  pan START LEN COLUMNS S CURSOR STORED -> the window start and the cursor after a pan step
  trace CURSOR START LEN S STORED       -> the cursor and the window start after a trace step
  tcol COL S                            -> the trigger column after a step
  tlevel LEVEL S MIN MAX                -> the trigger level after a step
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


def div(a, b):  # C's division, toward zero
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def pan(start, length, columns, s, cursor, stored):
    col = min(max(start * 320 // length - s, 0), max(0, columns - 320))
    start = col * length // 320
    if not start <= cursor < start + length:  # the window left the cursor: it moves -s columns
        cursor = min(max(cursor - div(s * length, 320), 0), stored - 1)
    return start, cursor


def trace(cursor, start, length, s, stored):
    column = (cursor - start) * 320 // length  # the cursor's column (floor)
    first = lambda x: start + length * x // 320  # the first sample shown in column x
    to = first(column + s)
    if to == cursor:
        to = first(column + s + (1 if s > 0 else -1))
    to = min(max(to, 0), stored - 1)
    scroll = 10 * length // 320
    if to < start:
        start = max(0, start - scroll)
    elif to >= start + length:
        start += scroll
    return to, start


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
    elif f[0] == "pan":
        print(*pan(*a))
    elif f[0] == "trace":
        print(*trace(*a))
    elif f[0] == "tcol":
        print(min(max(a[0] + a[1], 0), 319))
    elif f[0] == "tlevel":
        level, s, lo, hi = a
        print(min(max(level + div(s * (hi - lo), 218), lo), hi))
