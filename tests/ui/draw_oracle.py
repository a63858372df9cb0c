"""Pixel walks of the drawing layer, written from their descriptions: the integer line walk with its
truncating segment clipper, the odd-number circle tracer with the inner-side tests of an arc, the
even-odd polygon rows with their crossing rule, the five strokes of a parenthesis and the two-layer
plot column.

Each input line is one case; each output line lists the pixels the case writes, in root
coordinates, as "x,y" sorted by row then column (for "layer": "y:colour" of the xor'ed column).

  line WX WY WW WH RW RH x1 y1 x2 y2     a line in the window (WX, WY, WW, WH) of an RW x RH root
  paren W H x y width height left        the parenthesis in a root W x H
  arc W H cx cy mirror r s e             an arc without fill in a root W x H
  poly WX WY WW WH RW RH n x y x y ...   a polygon (window coordinates) filled in the window
  flood W H x y BITS                     flood fill from (x, y) of the cells whose BITS character is 1
                                         (row by row), recursing above and continuing below
  sine                                   the 256 entries of the sine table
  layer top phase a b y1 y2 d1 c10 c11 d2 c20 c21 d3 c30 c31   one column (a, b: 64-bit masks of block 0)

usage: draw_oracle.py IN.txt
"""
import sys


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


LEFT, RIGHT, ABOVE, BELOW = 1, 2, 4, 8


def outcode(x, y, r):
    x1, y1, x2, y2 = r
    return (LEFT if x < x1 else 0) | (RIGHT if x > x2 else 0) | (ABOVE if y < y1 else 0) | (BELOW if y > y2 else 0)


def clip(seg, r):
    """Moves outside ends onto the edges they lie beyond (truncating division); None on a miss."""
    x1, y1, x2, y2 = seg
    c1, c2 = outcode(x1, y1, r), outcode(x2, y2, r)
    for _ in range(8):
        if not (c1 | c2):
            return x1, y1, x2, y2
        if c1 & c2:
            return None
        first = c1 != 0
        c = c1 if first else c2
        if c & (ABOVE | BELOW):
            y = r[1] if c & ABOVE else r[3]
            x = x1 + tdiv((x2 - x1) * (y - y1), y2 - y1)
        else:
            x = r[0] if c & LEFT else r[2]
            y = y1 + tdiv((y2 - y1) * (x - x1), x2 - x1)
        if first:
            x1, y1, c1 = x, y, outcode(x, y, r)
        else:
            x2, y2, c2 = x, y, outcode(x, y, r)
    return None


def walk(x1, y1, x2, y2):
    """The error walk from the first end to the second (x1 <= x2), both ends."""
    dx, dy = x2 - x1, y2 - y1
    step_y = 1 if dy >= 0 else -1
    out = []
    x, y = x1, y1
    if abs(dy) < dx:
        err = dx // 2
        while True:
            out.append((x, y))
            if x == x2:
                break
            x += 1
            err -= abs(dy)
            if err < 0:
                y += step_y
                err += dx
    else:
        err = abs(tdiv(dy, 2))  # dy / 2 truncated toward zero, counted on the side of |dy|
        while True:
            out.append((x, y))
            if y == y2:
                break
            y += step_y
            err -= dx
            if err < 0:
                x += 1
                err += abs(dy)
    return out


def clamp_box(box, w, h):
    x1, y1, x2, y2 = box
    return max(x1, 0), max(y1, 0), min(x2, w - 1), min(y2, h - 1)


def window_piece(box, wx, wy, ww, wh, rw, rh):
    """A box in window coordinates clamped to the window, moved to the root and clamped to it."""
    x1, y1, x2, y2 = clamp_box(box, ww, wh)
    x1, y1, x2, y2 = clamp_box((x1 + wx, y1 + wy, x2 + wx, y2 + wy), rw, rh)
    if x2 < x1 or y2 < y1:
        return None
    return x1, y1, x2, y2


def draw_line(wx, wy, ww, wh, rw, rh, x1, y1, x2, y2):
    if x1 > x2:
        x1, y1, x2, y2 = x2, y2, x1, y1
    piece = window_piece((x1, min(y1, y2), x2, max(y1, y2)), wx, wy, ww, wh, rw, rh)
    if piece is None:
        return set()
    seg = clip((x1 + wx, y1 + wy, x2 + wx, y2 + wy), piece)
    return set(walk(*seg)) if seg else set()


def draw_vline(wx, wy, ww, wh, rw, rh, x, ya, yb):
    piece = window_piece((x, min(ya, yb), x, max(ya, yb)), wx, wy, ww, wh, rw, rh)
    if piece is None:
        return set()
    return {(piece[0], y) for y in range(piece[1], piece[3] + 1)}


def parenthesis(w, h, x, y, width, height, left):
    a, b, c = height // 9, height // 3, 2 * height // 3
    k = 1 if left == 0 else 0
    c1, c2, c3 = (x + 3, x + 2, x + 1) if left else (x + width - 4, x + width - 3, x + width - 2)
    g = (0, 0, w, h, w, h)
    pts = set()
    pts |= draw_line(*g, c1, y, c2, y + a - k)
    pts |= draw_line(*g, c2, y + a, c3, y + b - k)
    pts |= draw_vline(*g, c3, y + b, y + c + k)
    pts |= draw_line(*g, c3, y + height + k - b, c2, y + height - a - 1)
    pts |= draw_line(*g, c2, y + height - a - (1 - k), c1, y + height - 1)
    return pts


def sine(angle):
    import math
    table = [round(4096 * math.sin(2 * math.pi * i / 256)) for i in range(256)]
    return table[(angle >> 4) & 0xFF] << 4


def trace(cx, cy, r):
    x, y = cx + r, cy
    pts = [(x, y)]
    # (minor step, major step) of the four quarters, clockwise on the screen.
    quarters = [((0, 1), (-1, 0)), ((-1, 0), (0, -1)), ((0, -1), (1, 0)), ((1, 0), (0, 1))]
    for (mnx, mny), (mjx, mjy) in quarters:
        err, i, j = 0, 1, 2 * r - 1
        while i < j:
            x, y = x + mnx, y + mny
            err += i
            i += 2
            if err >= j:
                err -= j
                j -= 2
                x, y = x + mjx, y + mjy
            pts.append((x, y))
        while j > 0:
            x, y = x + mjx, y + mjy
            err -= j
            j -= 2
            if err < 0:
                x, y = x + mnx, y + mny
                err += i
                i += 2
            pts.append((x, y))
    return pts


def arc(w, h, cx, cy, mirror, r, s, e):
    inside = lambda p: 0 <= p[0] < w and 0 <= p[1] < h
    if abs(e - s) >= 4095:
        return {p for p in trace(cx, cy, r) if inside(p)}
    if abs(s) >= 4096:
        reduced = tdiv(s, 4096) * -4096 + s  # remainder with the sign of s
        e += reduced - s
        s = reduced
    if s < 0:
        s, e = s + 4096, e + 4096
    if mirror:
        s, e = 4096 - e, 4096 - s
    px, py = cx + ((r * sine(s + 1024)) >> 16), cy + ((r * sine(s)) >> 16)
    qx, qy = cx + ((r * sine(e + 1024)) >> 16), cy + ((r * sine(e)) >> 16)
    if s == e:
        return {(px, py)} if inside((px, py)) else set()
    d = e - s
    both = (0 <= d < 2048) or d <= -2048
    out = set()
    for (x, y) in trace(cx, cy, r):
        a = (py - cy) * (x - cx) - (px - cx) * (y - cy) <= 0
        b = (qy - cy) * (x - cx) - (qx - cx) * (y - cy) >= 0
        if (a and b) if both else (a or b):
            if inside((x, y)):
                out.add((x, y))
    return out


def polygon(wx, wy, ww, wh, rw, rh, pts):
    n = len(pts)
    box = (min(min(p[0] for p in pts), ww), min(min(p[1] for p in pts), wh),
           max(max(p[0] for p in pts), 0), max(max(p[1] for p in pts), 0))
    v = [(x + wx, y + wy) for x, y in pts]
    piece = window_piece(box, wx, wy, ww, wh, rw, rh)
    if piece is None:
        return set()
    dy = [v[(i + 1) % n][1] - v[i][1] for i in range(n)]
    once_bit = [dy[i] * dy[i - 1] >= 0 for i in range(n)]
    slope = [tdiv((v[(i + 1) % n][0] - v[i][0]) << 32, dy[i]) if dy[i] else 0 for i in range(n)]
    out = set()
    for y in range(piece[1], piece[3] + 1):
        crossings = []
        for k in range(n):
            a, b = v[k], v[(k + 1) % n]
            if a[1] == b[1] or not (min(a[1], b[1]) <= y <= max(a[1], b[1])):
                continue
            near = a if abs(y - a[1]) <= abs(y - b[1]) else b
            x = near[0] + ((slope[k] * (y - near[1])) >> 32)
            once = y == a[1] and once_bit[k]
            crossings.append(2 * x + (0 if once else 1))
        crossings.sort()
        i = 0
        while i + 1 < len(crossings):
            o, c = crossings[i], crossings[i + 1]
            if not (o & 1):
                i += 1
                continue
            for x in range(max(o >> 1, piece[0]), min(c >> 1, piece[2]) + 1):
                out.add((x, y))
            i += 2 if c & 1 else 3
    return out


def layer(top, phase, a, b, y1, y2, entries):
    out = []
    for y in range(y1, y2 + 1):
        at = y - top
        v = (a >> (at % 64) & 1) + 2 * (b >> (at % 64) & 1)
        if v == 0:
            continue
        dash, c0, c1 = entries[v - 1]
        out.append(f"{y}:{c1 if dash >> ((y + phase) % 8) & 1 else c0}")
    return " ".join(out)


def flood(w, h, x, y, bits):
    grid = [[bits[r * w + c] == "1" for c in range(w)] for r in range(h)]
    old = lambda c, r: 0 <= c < w and 0 <= r < h and grid[r][c]
    filled = set()

    def fill(x, y):
        sys.setrecursionlimit(100000)
        while True:
            if not old(x, y):
                return
            left = x
            while old(left, y):
                grid[y][left] = False
                filled.add((left, y))
                left -= 1
            left += 1
            right = x + 1
            while old(right, y):
                grid[y][right] = False
                filled.add((right, y))
                right += 1
            above = next((c for c in range(left, right) if old(c, y - 1)), None)
            if above is not None:
                fill(above, y - 1)
            below = next((c for c in range(left, right) if old(c, y + 1)), None)
            if below is None:
                return
            x, y = below, y + 1

    fill(x, y)
    return filled


def show(pixels):
    return " ".join(f"{x},{y}" for x, y in sorted(pixels, key=lambda p: (p[1], p[0])))


for line in open(sys.argv[1]):
    words = line.split()
    if not words:
        continue
    kind = words[0]
    nums = [int(w) for w in (words[1:5] if kind == "flood" else words[1:])]
    if kind == "line":
        print(show(draw_line(*nums)))
    elif kind == "paren":
        print(show(parenthesis(*nums)))
    elif kind == "arc":
        print(show(arc(*nums)))
    elif kind == "poly":
        n = nums[6]
        print(show(polygon(*nums[:6], [(nums[7 + 2 * i], nums[8 + 2 * i]) for i in range(n)])))
    elif kind == "flood":
        print(show(flood(*nums[:4], words[5])))
    elif kind == "sine":
        import math
        print(" ".join(str(round(4096 * math.sin(2 * math.pi * i / 256))) for i in range(256)))
    elif kind == "layer":
        top, phase, a, b, y1, y2 = nums[:6]
        entries = [tuple(nums[6 + 3 * i: 9 + 3 * i]) for i in range(3)]
        print(layer(top, phase, a, b, y1, y2, entries))
    else:
        raise SystemExit(f"unknown case {kind}")
