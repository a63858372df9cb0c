#!/usr/bin/env python3
"""Best-first queues of the plot searches against heapq.

argv[1] holds blocks. "cells TX TY WX WY" then lines "X Y L" and "got K..." (the keys the queue
gave up, in order, as decimal integers): each cell's key is WX * gap(TX, [X, X + 2^L]) +
WY * gap(TY, [Y, Y + 2^L]). "points R" then lines "P S" and "got K...": each key is
2^54 - 2^S when P <= R <= P + 2^S, else 2^54 + the gap. The keys popped from a heapq of the same
entries must be the ones the queue gave up. Exit 1 on any mismatch."""
import heapq
import sys


def gap(v, lo, size):
    if v < lo:
        return lo - v
    if v > lo + size:
        return v - (lo + size)
    return 0


def point_key(r, p, s):
    size = 1 << s
    base = 1 << 54
    if p <= r <= p + size:
        return base - size
    return base + (p - r if p > r else r - (p + size))


bad = 0
block = None
for line in open(sys.argv[1]):
    f = line.split()
    if not f:
        continue
    if f[0] in ('cells', 'points'):
        block = (f[0], [int(v) for v in f[1:]], [])
    elif f[0] == 'got':
        kind, head, entries = block
        heap = []
        for e in entries:
            if kind == 'cells':
                tx, ty, wx, wy = head
                x, y, level = e
                heapq.heappush(heap, wx * gap(tx, x, 1 << level) + wy * gap(ty, y, 1 << level))
            else:
                heapq.heappush(heap, point_key(head[0], e[0], e[1]))
        want = [heapq.heappop(heap) for _ in range(len(heap))]
        got = [int(v) for v in f[1:]]
        if got != want:
            bad += 1
            print('%s block of %d: got %s, expected %s' % (kind, len(entries), got[:8], want[:8]))
    else:
        block[2].append([int(v) for v in f])
print('%d mismatches' % bad)
sys.exit(1 if bad else 0)
