"""Checks the Function app's Plot view of SIN(X) and its trace, from the snapshots alone.

usage: function_sine_check.py PLOT.png TRACE.png TRACE_X
The default window (visible x -16 ... 15.9 in steps of 0.1 over columns 0-319, y -10.9 ... 10.9
over rows 218-0) maps y to the row floor(109.5 - 10 y). In the plot every column holds curve
pixels, all of them within a row of the rows of sin at the column and its neighbours, one within
a row of the column's own. In the trace picture the cross cursor is centred on the curve's point
at TRACE_X (in the plot at -16, where tracing starts), and nothing but the two cursor boxes and
the caption row changed from the plot.
Prints "ok" or the first problem.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_check import decode_png  # noqa: E402

CURVE = (0, 0, 255)  # F1's colour
MARK = (0, 0, 0)  # the cursor's cross
PLOT_ROWS = 219
HALF = 4  # the cursor is 9 x 9 around its point


def pixels(path):
    width, height, bpp, rows = decode_png(open(path, "rb").read())
    return [[tuple(rows[y][x * bpp:x * bpp + 3]) for x in range(width)] for y in range(height)]


def column_x(c):
    return -16 + c / 10


def row_of(y):
    return math.floor(109.5 - 10 * y)


def check_curve(picture, skip):
    for c in range(320):
        if c in skip:
            continue
        rows = [r for r in range(PLOT_ROWS) if picture[r][c] == CURVE]
        near = [row_of(math.sin(column_x(k))) for k in (c - 1, c, c + 1)]
        if not rows:
            return "column %d: no curve pixel" % c
        if min(rows) < min(near) - 1 or max(rows) > max(near) + 1:
            return "column %d: curve rows %d-%d, sine rows %d-%d" % (c, min(rows), max(rows), min(near), max(near))
        if all(abs(r - near[1]) > 1 for r in rows):
            return "column %d: no curve pixel at row %d" % (c, near[1])
    return None


def box(column, row):
    return {(x, y) for x in range(column - HALF, column + HALF + 1) for y in range(row - HALF, row + HALF + 1)}


def check_cross(picture, column, row):
    """The cursor's cross on (column, row), clipped at the window's edges, and no other mark."""
    marks = {(c, r) for r in range(PLOT_ROWS) for c in range(320) if picture[r][c] == MARK}
    cross = {(column + d, row + s * d) for d in range(-3, 4) for s in (1, -1)}
    cross = {(c, r) for c, r in cross if 0 <= c < 320 and 0 <= r < PLOT_ROWS}
    if marks != cross:
        return "the cross is not centred on (%d, %d): marks %s" % (column, row, sorted(marks)[:12])
    return None


def main():
    plot, trace = pixels(sys.argv[1]), pixels(sys.argv[2])
    x = float(sys.argv[3])
    # The Plot view opens tracing at the window's left edge, x = -16 on column 0.
    start = box(0, row_of(math.sin(-16)))
    column = round((x + 16) * 10)
    cursor = box(column, row_of(math.sin(x)))
    for name, picture, c, y, skip in (("plot", plot, 0, -16, start), ("trace", trace, column, x, cursor)):
        problem = check_cross(picture, c, row_of(math.sin(y))) or check_curve(picture, {k for k, _ in skip})
        if problem:
            print(name + ": " + problem)
            return 1
    for r in range(PLOT_ROWS):
        for c in range(320):
            if plot[r][c] != trace[r][c] and (c, r) not in start | cursor:
                print("trace: pixel (%d, %d) changed outside the cursor boxes" % (c, r))
                return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
