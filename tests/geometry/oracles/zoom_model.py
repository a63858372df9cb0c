#!/usr/bin/env python3
"""The Plot view's zoom rules, transcribed, for a plot without axes (so its width in pixels never
changes). First line: 'W H xmin xmax ymin ymax cursorx cursory'; then one operation a line: in,
out, undo, integer, decimal or 'cursor x y'. Prints the window after each operation (repr of the
doubles), one line each."""
import sys

MIN_WIDTH, MAX_WIDTH = 0.001, 10000.0


def zoom_range(lo, hi, factor):
    c = (lo + hi) / 2
    half = factor / 2 * (hi - lo)
    if 2 * half > MAX_WIDTH:
        half = MAX_WIDTH / 2
    if 2 * half < MIN_WIDTH:
        half = MIN_WIDTH / 2
    return c - half, c + half


class View:
    def __init__(self, w, h, window, cursor):
        self.w, self.h = w, h
        self.window = list(window)
        self.cursor = list(cursor)
        self.previous, self.slot = [0.0] * 4, 0.0

    def centre_on_cursor(self):
        xmin, xmax, ymin, ymax = self.window
        wx = xmin + self.cursor[0] * (xmax - xmin) / (self.w - 1)
        wy = ymax - self.cursor[1] * (ymax - ymin) / (self.h - 1)
        hx, hy = (xmax - xmin) / 2, (ymax - ymin) / 2
        self.window = [wx - hx, wx + hx, wy - hy, wy + hy]
        self.cursor = [self.w // 2, self.h // 2]

    def about_cursor(self, slot, zoom):
        saved = list(self.window)
        self.centre_on_cursor()
        zoom()
        self.previous, self.slot = saved, slot

    def by_factor(self, f):
        def zoom():
            x = zoom_range(self.window[0], self.window[1], f)
            y = zoom_range(self.window[2], self.window[3], f)
            self.window = [*x, *y]
        self.about_cursor(f, zoom)

    def to_scale(self, s):
        def zoom():
            xs = (self.window[1] - self.window[0]) / (self.w - 1)
            ys = (self.window[3] - self.window[2]) / (self.h - 1)
            x = zoom_range(self.window[0], self.window[1], s / xs)
            y = zoom_range(self.window[2], self.window[3], s / ys)
            self.window = [*x, *y]
        self.about_cursor(-1.0, zoom)

    def undo(self):
        if self.slot == 0:
            return
        if self.slot == -1:
            self.window, self.previous = self.previous, self.window
            return
        self.by_factor(1 / self.slot)


lines = open(sys.argv[1]).read().split("\n")
first = lines[0].split()
view = View(int(first[0]), int(first[1]), [float(v) for v in first[2:6]], [int(v) for v in first[6:8]])
for line in lines[1:]:
    op = line.split()
    if not op:
        continue
    if op[0] == "in":
        view.by_factor(0.5)
    elif op[0] == "out":
        view.by_factor(2.0)
    elif op[0] == "undo":
        view.undo()
    elif op[0] == "integer":
        view.to_scale(1.0)
    elif op[0] == "decimal":
        view.to_scale(0.1)
    elif op[0] == "cursor":
        view.cursor = [int(op[1]), int(op[2])]
    print(" ".join(repr(v) for v in view.window))
