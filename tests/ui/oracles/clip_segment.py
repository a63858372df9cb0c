"""A clipper written from the rule: each end outside the inclusive box moves to the edge it lies
beyond, the crossing a + (b - a) * (edge - from) / (to - from) with the division truncated toward
zero as C does, at most eight moves. Lines: 'x1 y1 x2 y2  ax ay bx by'; prints 'none' or the
clipped 'ax ay bx by' per line."""
import sys

LEFT, RIGHT, TOP, BOTTOM = 1, 2, 4, 8


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def code(x, y, box):
    x1, y1, x2, y2 = box
    c = LEFT if x < x1 else RIGHT if x > x2 else 0
    return c | (TOP if y < y1 else BOTTOM if y > y2 else 0)


def clip(box, ax, ay, bx, by):
    x1, y1, x2, y2 = box
    if x2 < x1 or y2 < y1:
        return None
    for _ in range(8):
        ca, cb = code(ax, ay, box), code(bx, by, box)
        if ca | cb == 0:
            return ax, ay, bx, by
        if ca & cb:
            return None
        c = ca if ca else cb
        if c & (TOP | BOTTOM):
            y = y1 if c & TOP else y2
            x = ax + tdiv((bx - ax) * (y - ay), by - ay)
        else:
            x = x1 if c & LEFT else x2
            y = ay + tdiv((by - ay) * (x - ax), bx - ax)
        if ca:
            ax, ay = x, y
        else:
            bx, by = x, y
    return (ax, ay, bx, by) if code(ax, ay, box) == 0 and code(bx, by, box) == 0 else None


for line in open(sys.argv[1]):
    f = [int(v) for v in line.split()]
    if not f:
        continue
    r = clip(tuple(f[0:4]), *f[4:8])
    print("none" if r is None else "%d %d %d %d" % r)
