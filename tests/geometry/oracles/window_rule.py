#!/usr/bin/env python3
"""The window variables' width rule, transcribed: storing a field keeps the width of its axis
between 0.001 and 10000 by moving the other end. Each case line: 'xmin xmax ymin ymax field value';
prints the four fields after the store (repr of the doubles), one line per case."""
import sys


def store(window, field, value):
    w = list(window)
    other = field ^ 1
    w[field] = value
    width = abs(w[other] - w[field])
    minimum = field % 2 == 0
    if width > 10000:
        w[other] = w[field] + 10000 if minimum else w[field] - 10000
    elif width < 0.001:
        w[other] = w[field] + 0.001 if minimum else w[field] - 0.001
    return w


for line in open(sys.argv[1]):
    parts = line.split()
    if not parts:
        continue
    window = [float(v) for v in parts[:4]]
    print(" ".join(repr(v) for v in store(window, int(parts[4]), float(parts[5]))))
