#!/usr/bin/env python3
"""The export of a marked run, recomputed from the stored readings as the rules give it.

Input: a line "START SPAN N WSTART WLEN DISPLAY" (the marked range, the export count, the plot
window in samples and the display filter 0-3), then a line of the stored raw readings, oldest first.
Output: a line of the n positions whose times fill the time column (start + (2i - 1)·span div 2n,
i = 1 … n), then one line per export filter 0-5 of the n raw values of the channel column:
interval i - 1 of the range cut into n reduced by mean, first, minimum, maximum (0-3), by the
display filter (4), or the display filter over the plot column that holds the interval's middle (5).
"""
import sys


def reduce(values, mode):
    if mode == 0:
        return sum(values) // len(values)
    if mode == 1:
        return values[0]
    return min(values) if mode == 2 else max(values)


def main(path):
    lines = open(path).read().split("\n")
    start, span, n, wstart, wlen, display = (int(x) for x in lines[0].split())
    raw = [int(x) for x in lines[1].split()]
    print(*[min(start + (2 * i - 1) * span // (2 * n), len(raw) - 1) for i in range(1, n + 1)])
    for f in range(6):
        out = []
        for i in range(n):
            first, end = start + span * i // n, start + span * (i + 1) // n
            if f == 5:
                middle = start + span * (2 * i + 1) // (2 * n)
                x = (middle - wstart) * 320 // wlen
                first, end = wstart + wlen * x // 320, wstart + wlen * (x + 1) // 320
            out.append(reduce(raw[first:end], f if f <= 3 else display))
        print(*out)


if __name__ == "__main__":
    main(sys.argv[1])
