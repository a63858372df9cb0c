# The square zoom transcribed in Python floats (IEEE doubles, the same operations in the same
# order). Each input line: mode hl plotHeight screenWidth labelsShown factor xMin xMax yMin yMax,
# then the zoom's xMin xMax yMin yMax xTick yTick and whether it refreshed the view. The tick rule
# of the test is width / 8. Prints "ok N" or the first mismatch.
import sys

def tick(width):
    return width / 8

checked = 0
for line in open(sys.argv[1]):
    f = line.split()
    mode, hl, height, screen, shown = (int(v) for v in f[:5])
    factor, x0, x1, y0, y1 = (float.fromhex(v) for v in f[5:10])
    got = [float.fromhex(v) for v in f[10:16]] + [int(f[16])]
    a = float(height - (hl if shown else 0) - 1)
    b = float(screen - (int(hl * factor) if shown else 0) - 1)
    dx, dy = x1 - x0, y1 - y0
    k = (a / b) * dx
    refreshed = 0
    if mode == 0:
        if 1.01 * k < dy:
            mode = 1
        elif dy < 0.99 * k:
            mode = 2
    if mode == 1:
        cx = (x0 + x1) / 2
        w = (b / a) * dy
        x0, x1 = cx - w / 2, cx + w / 2
        refreshed = 1
    elif mode == 2:
        cy = (y0 + y1) / 2
        y0, y1 = cy - k / 2, cy + k / 2
    if x1 < x0:
        x0, x1 = x1, x0
    if y1 < y0:
        y0, y1 = y1, y0
    want = [x0, x1, y0, y1, tick(x1 - x0), tick(y1 - y0), refreshed]
    if got != want:
        print("mismatch", line.strip(), "want", [v.hex() if isinstance(v, float) else v for v in want])
        sys.exit(1)
    checked += 1
print("ok", checked)
