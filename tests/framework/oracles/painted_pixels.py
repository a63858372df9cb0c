#!/usr/bin/env python3
"""Every pixel an implicit plot leaves painted meets its relation's enclosure.

The case file holds planes as implicit_plot.py reads them ("plane REL ROWS COLS", the rows of
0/1, the plane's axis tables "xt"/"yt" as hex doubles, a "pixel" line). A painted pixel's box runs
from the table's low end of its first edge to the high end of its last; the relation evaluated
over that box in outward-rounded interval arithmetic (mpmath.iv, 120 bits) must not be false:
an equation's difference contains 0, X*Y>1 has an upper end above 1.
Relations: unit-circle (X^2+Y^2=1), sincos (SIN(X)=COS(Y)), hyperbola (X*Y>1).
Prints "ok" and the painted count of each plane, or the first failures.
"""
import sys

from mpmath import iv

from implicit_plot import read_plane

iv.prec = 120


def meets(name, x, y):
    if name == "unit-circle":
        d = x**2 + y**2 - 1
        return d.a <= 0 <= d.b
    if name == "sincos":
        d = iv.sin(x) - iv.cos(y)
        return d.a <= 0 <= d.b
    if name == "hyperbola":
        return (x * y).b > 1
    raise ValueError(name)


def main():
    lines = open(sys.argv[1]).read().split("\n")
    failures, counts = [], []
    i = 0
    while i < len(lines):
        t = lines[i].split()
        i += 1
        if not t or t[0] != "plane":
            continue
        (name, bits, xt, yt, _, _), i = read_plane(t, lines, i)
        painted = 0
        for r, row in enumerate(bits):
            for c, ch in enumerate(row):
                if ch != "1":
                    continue
                painted += 1
                # Rows run downwards: row r lies between table entries r + 1 (below) and r.
                x = iv.mpf([xt[c][0], xt[c + 1][1]])
                y = iv.mpf([yt[r + 1][0], yt[r][1]])
                if not meets(name, x, y) and len(failures) < 6:
                    failures.append(f"{name}: painted pixel {c},{r} misses the relation over {x} x {y}")
        if painted == 0:
            failures.append(f"{name}: nothing painted")
        counts.append(f"{name}={painted}")
    if failures:
        print("\n".join(failures))
        return 1
    print("ok " + " ".join(counts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
