#!/usr/bin/env python3
"""The plot windows of gallery scene headers, in exact decimal: the keypad anchor (column c,
row a) on a W x H plot area, then Xmin = x - c*p, Xmax = x + (W-c-1)*p, Ymin = y - a*p,
Ymax = y + (H-a-1)*p. Prints one line per case: header, W, H, Xmin, Xmax, Ymin, Ymax."""
from decimal import Decimal

def anchor(d, w, h):
    q, r = (d - 1) // 3, (d - 1) % 3
    c = 5 if r == 0 else w - 6 if r == 2 else w // 2
    a = 5 if q == 0 else h - 6 if q == 2 else h // 2
    return c, a

def window(header, w, h):
    token, x, y, p = header.split(" ")
    x, y, p = Decimal(x), Decimal(y), Decimal(p)
    c, a = anchor(int(token[0]), w, h)
    return x - c * p, x + (w - c - 1) * p, y - a * p, y + (h - a - 1) * p

CASES = [("5 0 0 .1", 319, 219), ("1 0 0 .2", 319, 219), ("3 2 -1 .05", 319, 219),
         ("7 -3.5 0 .25", 319, 219), ("9 1 1 .01", 319, 219), ("1 0 0 .2", 288, 170),
         ("3 2 -1 .05", 288, 170), ("7 -3.5 0 .25", 288, 170), ("9 1 1 .01", 288, 170),
         ("5 0 0 .1", 288, 170)]

for header, w, h in CASES:
    print('{"%s", %d, %d, "%s", "%s", "%s", "%s"},' % ((header, w, h) + tuple(str(v.normalize()) if v != 0 else "0" for v in window(header, w, h))))
