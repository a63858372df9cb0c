#!/usr/bin/python3
"""Checks the rectangle split and the patterned line of the plot utilities.

Usage: plot_utilities.py CASEFILE split|line

split: lines "AX0 AY0 AX1 AY1 BX0 BY0 BX1 BY1 COUNT X0,Y0,X1,Y1:OWNER ..." (x1, y1 exclusive).
  The pieces (at most 4, none empty) must be disjoint, cover exactly the pixels that lie in one
  rectangle only, and each lie in its owner alone (owner 1 = A, 0 = B).
line: lines "X0 Y0 X1 Y1 CX0 CY0 CX1 CY1 PATTERN X,Y,V ...": the pixels (value 1 = XOR with colour
  A, 2 = colour B) that the line drew into a zeroed array. A transcription of the walk in 1/128
  pixel gives the expected pixels; independently, every pixel's closed cell must meet the clipped
  segment, the pixels must number the steps in x and y plus one, and an unclipped line must
  plot both of its end pixels.
Prints the failing lines (at most 20) and exits 1 when any case fails.
"""
import sys
from fractions import Fraction

from oracle_cases import run_cases

SUB = 128


def pixels(x0, y0, x1, y1):
    return {(x, y) for x in range(x0, x1) for y in range(y0, y1)}


def check_split(f):
    a = tuple(map(int, f[0:4]))
    b = tuple(map(int, f[4:8]))
    count = int(f[8])
    pieces = []
    for p in f[9:]:
        r, owner = p.split(':')
        pieces.append((tuple(map(int, r.split(','))), int(owner)))
    if count != len(pieces) or count > 4:
        return 'bad piece count'
    pa, pb = pixels(*a), pixels(*b)
    covered = set()
    for r, owner in pieces:
        if r[2] <= r[0] or r[3] <= r[1]:
            return 'empty piece'
        pr = pixels(*r)
        if covered & pr:
            return 'pieces overlap'
        covered |= pr
        only = pa - pb if owner == 1 else pb - pa
        if not pr <= only:
            return 'piece outside its owner alone'
    if covered != pa ^ pb:
        return 'pieces are not the symmetric difference'
    return None


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def outcode(x, y, box):
    xmin, ymin, xmax, ymax = box
    return (1 if x < xmin else 2 if x > xmax else 0) | (4 if y < ymin else 8 if y > ymax else 0)


def clip(ax, ay, bx, by, box):
    for _ in range(8):
        ca, cb = outcode(ax, ay, box), outcode(bx, by, box)
        if ca | cb == 0:
            return ax, ay, bx, by
        if ca & cb:
            return None
        code = ca if ca else cb
        dx, dy = bx - ax, by - ay
        if code & 12:
            edge = box[1] if code & 4 else box[3]
            x, y = ax + trunc_div(dx * (edge - ay), dy), edge
        else:
            edge = box[0] if code & 1 else box[2]
            x, y = edge, ay + trunc_div(dy * (edge - ax), dx)
        if ca:
            ax, ay = x, y
        else:
            bx, by = x, y
    if outcode(ax, ay, box) == 0 and outcode(bx, by, box) == 0:
        return ax, ay, bx, by
    return None


def walk(sx, sy, ex, ey):
    ax, ay = abs(ex - sx), abs(ey - sy)
    stx = 1 if ex > sx else -1
    sty = 1 if ey > sy else -1
    px, py = sx // SUB, sy // SUB
    qx, qy = ex // SUB, ey // SUB

    def to_edge(s, p, step):
        return (p + 1) * SUB - s if step > 0 else s - p * SUB

    nx, ny = to_edge(sx, px, stx), to_edge(sy, py, sty)
    out = [(px, py)]
    while (px, py) != (qx, qy):
        order = 1 if px == qx else -1 if py == qy else nx * ay - ny * ax
        if order < 0:
            px += stx
            nx += SUB
        elif order > 0:
            py += sty
            ny += SUB
        else:
            px += stx
            out.append((px, py))
            py += sty
            nx += SUB
            ny += SUB
        out.append((px, py))
    for (x1, y1), (x2, y2) in zip(out, out[1:]):
        assert abs(x1 - x2) + abs(y1 - y2) == 1, 'walk is not 4-connected'
    return out


def meets(cell, seg):
    """The closed pixel cell meets the segment (exact rational slab test)."""
    (x, y), (sx, sy, ex, ey) = cell, seg
    lo, hi = Fraction(0), Fraction(1)
    for s, d, c in ((sx, ex - sx, x), (sy, ey - sy, y)):
        a, b = c * SUB, (c + 1) * SUB
        if d == 0:
            if not a <= s <= b:
                return False
            continue
        t1, t2 = Fraction(a - s, d), Fraction(b - s, d)
        lo, hi = max(lo, min(t1, t2)), min(hi, max(t1, t2))
    return lo <= hi


def check_line(f):
    x0, y0, x1, y1, cx0, cy0, cx1, cy1, pattern = map(int, f[0:9])
    got = {}
    for p in f[9:]:
        x, y, v = map(int, p.split(','))
        got[(x, y)] = v
    seg = clip(x0 * SUB, y0 * SUB, x1 * SUB + SUB - 1, y1 * SUB + SUB - 1,
               (cx0 * SUB, cy0 * SUB, cx1 * SUB - 1, cy1 * SUB - 1))
    want = {}
    if seg:
        for x, y in walk(*seg):
            xb, yb = (pattern >> (x % 12)) & 1, (pattern >> (16 + y % 12)) & 1
            want[(x, y)] = 1 if xb == yb else 2
    if got != want:
        return f'pixels differ: {len(got)} drawn, {len(want)} expected'
    if not seg:
        return None
    sx, sy, ex, ey = seg
    if len(got) != abs(ex // SUB - sx // SUB) + abs(ey // SUB - sy // SUB) + 1:
        return 'pixel count is not the steps plus one'
    if any(not meets(c, seg) for c in got):
        return 'a pixel off the segment'
    if any(not (cx0 <= x < cx1 and cy0 <= y < cy1) for x, y in got):
        return 'a pixel outside the clip'
    inside = cx0 <= min(x0, x1) and max(x0, x1) < cx1 and cy0 <= min(y0, y1) and max(y0, y1) < cy1
    if inside and ((x0, y0) not in got or (x1, y1) not in got):
        return 'an end pixel missing'
    return None


def main():
    return run_cases(sys.argv[1], check_split if sys.argv[2] == 'split' else check_line)


if __name__ == '__main__':
    sys.exit(main())
