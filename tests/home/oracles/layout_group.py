#!/usr/bin/env python3
"""Places the lines of one history group as the home list does, written from the five steps of
the list's group layout. Input: per case a line "W levels n", then n lines "kind width height",
newest line first (kind 0 input, 1 result). Output: per line "x y lines height"."""
import sys


def layout(W, levels, lines):
    n = len(lines)
    placed = [None] * n
    b = n - 1
    running = 0
    rest = b
    if lines[b][0] == 0:
        kind, iw, ih = lines[b]
        placed[b] = (24 if levels else 0, 0)
        s = 0
        i = b - 1
        room = W * 230 // 256 - iw
        beside = []
        while i >= 0 and s < ih and lines[i][1] <= room:
            placed[i] = (max(0, W - lines[i][1]), s)
            beside.append(i)
            s += lines[i][2]
            i -= 1
        if s < ih:
            for j in beside:
                placed[j] = (placed[j][0], placed[j][1] + ih - s)
            running = ih
        else:
            running = s
        rest = i
    for i in range(rest, -1, -1):
        w, h = lines[i][1], lines[i][2]
        placed[i] = (max(0, W - w - (24 if levels else 0)), running)
        running += h
    return [(x, y, n, running) for (x, y) in placed]


def main():
    rows = [l.split() for l in open(sys.argv[1]) if l.strip()]
    k = 0
    while k < len(rows):
        W, levels, n = map(int, rows[k])
        lines = [tuple(map(int, r)) for r in rows[k + 1:k + 1 + n]]
        for p in layout(W, levels, lines):
            print(*p)
        k += 1 + n


main()
