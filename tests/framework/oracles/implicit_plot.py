#!/usr/bin/env python3
"""Checks of the implicit plotter's planes and axis tables with exact arithmetic.

Lines of the case file:
  axis NAME MIN MAX SPAN SKIP PAN VERTICAL DOUBLED P        (decimal window and table origin)
  entry NAME I LO HI                                         (hex doubles)
  plane REL ROWS COLS then one line per row of 0/1           (page pixels)
  xt I LO HI / yt I LO HI                                    (the plane's tables, hex doubles)
  pixel P                                                    (pixel size in x and y for distances)
Checks by relation name: disc (X²+Y²<4), circle (X²+Y²=4), sincos, floor, none.
Prints "ok" and counts, or the first failure.
"""
import math
import sys
from fractions import Fraction as F

import mpmath


def exact_entry(a, i):
    m, M, n, k, t, vertical, doubled, p = a
    s = (M - m) / (4 * (n - k))
    if vertical:
        s = -s
    base = M if vertical else m
    if doubled:
        return base + (8 * (p - t) - 2 * n - 4 + 8 * i) * s
    return base + (4 * (p - t - k) - 2 + 4 * i) * s


def near(bits, r, c):
    """Cleared pixels beside a set one, and every seventh other: where a wrong clear would be."""
    if (r * 7 + c) % 7 == 0 and (r + c) % 7 == 0:
        return True
    for dr in (-1, 0, 1):
        for dc in (-1, 0, 1):
            rr, cc = r + dr, c + dc
            if 0 <= rr < len(bits) and 0 <= cc < len(bits[rr]) and bits[rr][cc] == "1":
                return True
    return False


def read_plane(head, lines, i):
    """The plane whose "plane" line (split) is head, its rows from lines[i] on: (name, rows of
    0/1, x table, y table, pixel x, pixel y) and the index of the line after it."""
    name, rows = head[1], int(head[2])
    bits = [lines[i + r] for r in range(rows)]
    i += rows
    xt, yt = [], []
    while i < len(lines) and lines[i].startswith(("xt", "yt")):
        u = lines[i].split()
        (xt if u[0] == "xt" else yt).append((float.fromhex(u[2]), float.fromhex(u[3])))
        i += 1
    px, py = [float(v) for v in lines[i].split()[1:3]]
    return (name, bits, xt, yt, px, py), i + 1


def main():
    axes, failures, counts = {}, [], {}
    planes = []
    lines = open(sys.argv[1]).read().split("\n")
    i = 0
    while i < len(lines):
        t = lines[i].split()
        i += 1
        if not t:
            continue
        if t[0] == "axis":
            axes[t[1]] = (F(t[2]), F(t[3]), int(t[4]), int(t[5]), int(t[6]), t[7] == "1", t[8] == "1", int(t[9]))
        elif t[0] == "entry":
            a = axes[t[1]]
            idx, lo, hi = int(t[2]), F(float.fromhex(t[3])), F(float.fromhex(t[4]))
            v = exact_entry(a, idx)
            if not (lo <= v <= hi):
                failures.append(f"{t[1]} entry {idx} [{float(lo)}, {float(hi)}] misses {float(v)}")
            # Units of the window's magnitude: the entries are sums over the whole range.
            ulp = math.ulp(float(max(abs(a[0]), abs(a[1]))))
            if hi - lo > 64 * F(ulp):
                failures.append(f"{t[1]} entry {idx} [{float(lo)!r}, {float(hi)!r}] is wider than 64 units")
            counts["entries"] = counts.get("entries", 0) + 1
        elif t[0] == "plane":
            plane, i = read_plane(t, lines, i)
            planes.append(plane)
    for name, bits, xt, yt, px, py in planes:
        n_set = n_checked = 0
        for r, row in enumerate(bits):
            for c, ch in enumerate(row):
                on = ch == "1"
                x0, x1 = xt[c][0], xt[c + 1][1]
                y0, y1 = yt[r + 1][0], yt[r][1]
                n_set += on
                if name in ("disc", "circle"):
                    # Far from the circle in floats (by more than 3 pixels) the exact test is not needed.
                    fx = min(max(0.0, x0), x1)
                    fy = min(max(0.0, y0), y1)
                    fmax = math.sqrt(max(x0 * x0, x1 * x1) + max(y0 * y0, y1 * y1))
                    fmin = math.hypot(fx, fy)
                    if fmin > 2 + 3 * max(px, py):
                        if on:
                            failures.append(f"{name}: pixel {c},{r} far outside but set")
                        continue
                    if name == "circle" and fmax < 2 - 3 * max(px, py):
                        if on:
                            failures.append(f"circle: pixel {c},{r} far inside but set")
                        continue
                    if name == "disc" and fmax < 2 - 3 * max(px, py):
                        if not on:
                            failures.append(f"disc: pixel {c},{r} inside but clear")
                        continue
                    X0, X1, Y0, Y1 = F(x0), F(x1), F(y0), F(y1)
                    nx = min(max(F(0), X0), X1)
                    ny = min(max(F(0), Y0), Y1)
                    dmin = nx * nx + ny * ny
                    dmax = max(X0 * X0, X1 * X1) + max(Y0 * Y0, Y1 * Y1)
                    if name == "disc":
                        if dmin <= 4 and not on:
                            failures.append(f"disc: pixel {c},{r} meets the disc but is clear")
                        # Two pixels outside: the square widened by two pixels misses the disc.
                        gx, gy = F(2 * px), F(2 * py)
                        wx = min(max(F(0), X0 - gx), X1 + gx)
                        wy = min(max(F(0), Y0 - gy), Y1 + gy)
                        if wx * wx + wy * wy > 4 and on:
                            failures.append(f"disc: pixel {c},{r} lies 2 pixels outside but is set")
                    else:
                        if dmin <= 4 <= dmax and not on:
                            failures.append(f"circle: pixel {c},{r} is crossed but clear")
                        if on:
                            cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
                            d = abs(math.hypot(cx, cy) - 2)
                            if d > 1.5 * max(px, py) + 1e-12:
                                failures.append(f"circle: set pixel {c},{r} is {d / px:.2f} pixels away")
                elif name in ("sincos", "floor") and not on and near(bits, r, c):
                    # A cleared pixel must not show both signs on a 16 × 16 grid.
                    # FLOOR jumps: a sign change counts only within one piece (one value of floor(x)).
                    signs = set()
                    pieces = {}
                    for a in range(16):
                        x = x0 + (x1 - x0) * (a + 0.5) / 16
                        for b in range(16):
                            y = y0 + (y1 - y0) * (b + 0.5) / 16
                            if name == "sincos":
                                d = math.sin(x) - math.cos(y)
                                if abs(d) < 1e-9:
                                    d = float(mpmath.sin(mpmath.mpf(x)) - mpmath.cos(mpmath.mpf(y)))
                            else:
                                d = math.floor(x) - y
                            sign = (d > 0) - (d < 0)
                            signs.add(sign)
                            pieces.setdefault(math.floor(x) if name == "floor" else 0, set()).add(sign)
                    n_checked += 1
                    if any(1 in p and -1 in p or 0 in p for p in pieces.values()):
                        failures.append(f"{name}: pixel {c},{r} changes sign but is clear")
                elif name == "none" and not on:
                    failures.append(f"none: pixel {c},{r} cleared")
                if len(failures) > 5:
                    break
        counts[name] = n_set
    if failures:
        print("\n".join(failures[:6]))
        return 1
    print("ok " + " ".join(f"{k}={v}" for k, v in sorted(counts.items())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
