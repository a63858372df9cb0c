# The signed area's shading of a plot window, pixel by pixel: which pixels change and by which
# exclusive-or colour, from the rules of the shading rather than from the firmware's code.
#
# Input lines:
#   W H BACKGROUND YSCALE YOFFSET YPAN   the window, the theme background (15-bit), the y axis
#   FIRST LAST                           the shaded columns (either order, inclusive)
#   R0 R1 ... R(W-1)                     the curve's row per column ("u" undefined), as
#                                        function_rows.py prints them
#   d X Y DELTA                          every pixel that changed: old XOR new (any number of lines)
# Prints each mismatch (at most 20) and "pixels N"; exit 1 on a mismatch.
#
# The rules: the x axis's row is the row of y = 0 (function_rows.py's mapping); a column whose
# curve is undefined, or whose curve row and axis row both lie outside rows 0..255, is skipped;
# rows are clamped to 0..255 and clipped to the window. The rows from the curve up to the row just
# above the axis form the "above" mask, the rows just below the axis down to the curve the "below"
# mask; the axis row itself is in neither, so the axis stays. Mask kind k takes pattern row k; the
# pattern bit is bit (column mod 8) of byte (row mod 8); the colour is palette[2k + bit].
import sys
from decimal import Decimal, Context, ROUND_DOWN, ROUND_HALF_EVEN

C12 = Context(prec=12, rounding=ROUND_HALF_EVEN)

DARK = [31975, 15426, 8167, 2530, 7423, 2119]
LIGHT = [8191, 2279, 31999, 7239, 32743, 7394]
PATTERNS = [
    # The two dotted fills: the rules name them without their bytes; these are the firmware's.
    [0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00],
    [0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55],
    # The diagonal hatch.
    [0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99, 0x33, 0x66],
]
ABOVE, BELOW = 0, 1


def palette(background):
    total = (background & 31) + ((background >> 5) & 31) + ((background >> 10) & 31)
    return DARK if total < 47 else LIGHT


def axis_row(yscale, yoffset, ypan):
    # function_rows.py's row of y = 0: trunc(yoffset / 128 - 16) + pan, at 12 digits.
    code = C12.add(yoffset, C12.multiply(yscale, Decimal(0)))
    p = C12.subtract(C12.divide(code, Decimal(128)), Decimal(16))
    return int(p.to_integral_value(rounding=ROUND_DOWN)) + ypan


def expected(w, h, background, axis, first, last, rows):
    colours = palette(background)
    out = {}
    step = 1 if first <= last else -1
    for x in range(first, last + step, step):
        if x < 0 or x >= w or rows[x] is None:
            continue
        curve = rows[x]
        if (curve < 0 and axis < 0) or (curve > 255 and axis > 255):
            continue
        if curve < axis:
            kind, lo, hi = ABOVE, curve, axis - 1
        elif curve > axis:
            kind, lo, hi = BELOW, axis + 1, curve
        else:
            continue
        lo, hi = max(lo, 0), min(hi, 255, h - 1)
        for y in range(lo, hi + 1):
            bit = (PATTERNS[kind][y % 8] >> (x % 8)) & 1
            out[(x, y)] = colours[2 * kind + bit]
    return out


def main():
    lines = [l.split() for l in open(sys.argv[1]) if l.strip()]
    w, h, background = int(lines[0][0]), int(lines[0][1]), int(lines[0][2])
    yscale, yoffset, ypan = Decimal(lines[0][3]), Decimal(lines[0][4]), int(lines[0][5])
    first, last = int(lines[1][0]), int(lines[1][1])
    rows = [None if t == "u" else int(t) for t in lines[2]]
    if len(rows) != w:
        print("want", w, "rows, got", len(rows))
        return 1
    got = {}
    for f in lines[3:]:
        if f[0] == "d":
            got[(int(f[1]), int(f[2]))] = int(f[3])
    want = expected(w, h, background, axis_row(yscale, yoffset, ypan), first, last, rows)
    bad = 0
    for key in sorted(set(want) | set(got)):
        if want.get(key, 0) != got.get(key, 0):
            bad += 1
            if bad <= 20:
                print("pixel", key, "want", want.get(key, 0), "got", got.get(key, 0))
    print("pixels", len(want))
    return 1 if bad else 0


sys.exit(main())
