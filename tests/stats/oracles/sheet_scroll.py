#!/usr/bin/env python3
"""The grid's scroll into view, read from its description: the top row stays at most the cursor
row (a cursor above it, or on it, becomes the top row with offset 0); a cursor row below the last
row that fits moves the top row down, one shown row at a time, until the cursor row fits
completely, the offset then being how far the top row is pushed out (0 or negative); the same for
columns; a cursor on a header shows row (column) 1 with offset 0; an active selection's moving
corner follows the cursor (a 0 corner, whole rows or columns, stays 0), except while a command's
selection waits for the next movement.

Input lines: "firstRow firstCol cursorRow cursorCol rowOff colOff selecting command cornerRow
cornerCol rowRoom colRoom". Row r is 0 pixels tall (hidden) when r <= 120 and r % 9 == 4, else
12 + (r * 5) % 23 for r <= 120 and 20 past it; column c is 0 wide when c <= 60 and c % 7 == 3,
else 25 + (c * 11) % 60 for c <= 60 and 50 past it. Each shown line is followed by a grid line.
Output per line: "firstRow firstCol rowOff colOff cornerRow cornerCol".
"""
import sys


def row_size(r):
    if r > 120:
        return 20
    return 0 if r % 9 == 4 else 12 + (r * 5) % 23


def col_size(c):
    if c > 60:
        return 50
    return 0 if c % 7 == 3 else 25 + (c * 11) % 60


def pitch(size, i):
    s = size(i)
    return s + 1 if s else 0


def scroll(cursor, first, offset, room, size):
    if cursor == 0:
        return 1, 0
    if cursor <= first:
        return cursor, 0
    # Where the cursor line ends in the view as it is.
    end = offset + sum(pitch(size, i) for i in range(first, cursor + 1))
    if end <= room:
        return first, offset
    # The pixels from the top of line t to the end of the cursor line.
    def span(t):
        return sum(pitch(size, i) for i in range(t, cursor + 1))
    t = first
    while True:
        if size(t) and span(t) - pitch(size, t) <= room:
            return t, room - span(t)
        t += 1


for line in sys.stdin:
    v = [int(x) for x in line.split()]
    if len(v) != 12:
        continue
    fr, fc, cr, cc, ro, co, sel, command, kr, kc, row_room, col_room = v
    fr, ro = scroll(cr, fr, ro, row_room, row_size)
    fc, co = scroll(cc, fc, co, col_room, col_size)
    if sel and not command:
        kr = 0 if kr == 0 else cr
        kc = 0 if kc == 0 else cc
    print(fr, fc, ro, co, kr, kc)
