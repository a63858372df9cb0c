#!/usr/bin/env python3
"""The data editor's sort of a key column with a companion: each line of the case file is
"ORDER KEYS COMPANION" (ORDER 0 ascending, 1 descending; the columns as comma-separated decimals,
the companion "-" for none). Prints, a line per case, the key column in order, then "|" and the
(key, companion) pairs of the rows, each "key:companion", listed in the sorted key order and by
ascending companion among equal keys (the editor's sort need not keep the order of equal keys)."""
import sys
from decimal import Decimal

for line in open(sys.argv[1]):
    if not line.strip():
        continue
    order, keys, companion = line.split()
    descending = order == "1"
    k = [Decimal(v) for v in keys.split(",")]
    c = [Decimal(v) for v in companion.split(",")] if companion != "-" else [None] * len(k)
    keyed = sorted(k, reverse=descending)
    # Equal keys by ascending companion: sorted() keeps that order, reversed or not.
    pairs = sorted(zip(k, c[: len(k)]), key=lambda p: p[1] if p[1] is not None else 0)
    pairs = sorted(pairs, key=lambda p: p[0], reverse=descending)
    text = lambda v: format(v.normalize(), "f") if v is not None else "-"
    print(",".join(text(v) for v in keyed) + " | " + " ".join(text(a) + ":" + text(b) for a, b in pairs))
