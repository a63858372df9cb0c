#!/usr/bin/python3
"""Sorted order of keyed records, from Python's sorted over exact decimal keys.

Case file: per case a line "n low high descending", then n lines "key id" (key a decimal text,
"Infinity" or "-Infinity"; keys distinct within the sorted range). Prints per case the ids in the
order the whole array has after sorting positions low..high."""
import sys
from decimal import Decimal


def main():
    lines = open(sys.argv[1]).read().split("\n")
    pos = 0
    out = []
    while pos < len(lines) and lines[pos].strip():
        n, low, high, desc = (int(t) for t in lines[pos].split())
        pos += 1
        recs = []
        for _ in range(n):
            key, ident = lines[pos].split()
            pos += 1
            recs.append((Decimal(key), int(ident)))
        part = sorted(recs[low:high + 1], key=lambda r: r[0], reverse=bool(desc))
        recs[low:high + 1] = part
        out.append(" ".join(str(r[1]) for r in recs))
    print("\n".join(out))


main()
