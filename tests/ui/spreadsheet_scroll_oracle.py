#!/usr/bin/env python3
# The spreadsheet's scroll to its cursor, transcribed from its four rules. Reads one view state a
# line: firstRow firstCol curRow curCol rowOff colOff selecting cornerRow cornerCol width height
# entryH headerH numberW seed; row r's height is 0 (hidden) when (r * 7 + seed) % 11 == 0, else
# 10 + (r + seed) % 9; column c's width is 0 when (c * 5 + seed) % 13 == 0, else 30 + (c * 3 + seed) % 40.
# Prints firstRow firstCol rowOff colOff cornerRow cornerCol for each line.
import sys


def row_h(r, seed):
    return 0 if (r * 7 + seed) % 11 == 0 else 10 + (r + seed) % 9


def col_w(c, seed):
    return 0 if (c * 5 + seed) % 13 == 0 else 30 + (c * 3 + seed) % 40


def axis(cursor, first, offset, room, size):
    # Rule 1: the cursor at or above the first visible cell.
    if cursor == first:
        offset = 0
    if cursor < first:
        first, offset = max(cursor, 1), 0
    # Rules 2 and 3: from the cursor back towards cell 1, each shown cell takes its size + 1.
    if cursor < 2:
        return 1, 0
    r = cursor
    while r >= 1:
        h = size(r)
        if h:
            if room - (h + 1) < 0:
                rest = room - (h + 1)
                if r > first or (r == first and rest < offset):
                    return r, rest
                return first, offset
            room -= h + 1
        r -= 1
    return first, offset


for line in sys.stdin:
    v = [int(x) for x in line.split()]
    if len(v) != 15:
        continue
    fr, fc, cr, cc, ro, co, sel, kr, kc, w, h, eh, hh, nw, seed = v
    fr, ro = axis(cr, fr, ro, h - eh - hh, lambda r: row_h(r, seed))
    fc, co = axis(cc, fc, co, w - nw, lambda c: col_w(c, seed))
    if sel:
        # Rule 4: the moving corner follows the cursor; a 0 (whole rows or columns) stays 0.
        if kr != 0:
            kr = min(cr, 10000)
        if kc != 0:
            kc = min(cc, 702)
    print(fr, fc, ro, co, kr, kc)
