# The drawing colours' independent model: 0xRRGGBB to the screen's 15-bit RGB (the top five bits of
# each byte) and back (five bits to the top of the byte, the low three zero). Each input line: the
# colour, the screen pixel and GETPIX's printed answer; prints "ok N" or the first mismatch.
import sys

checked = 0
for line in open(sys.argv[1]):
    colour, pixel, printed = line.split()
    c = int(colour, 16)
    r, g, b = (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF
    want_pixel = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)
    back = ((want_pixel >> 10) & 31) << 3 << 16 | ((want_pixel >> 5) & 31) << 3 << 8 | (want_pixel & 31) << 3
    want_printed = "#%Xh" % back
    if int(pixel, 16) != want_pixel or printed != want_printed or back != c & 0xF8F8F8:
        print("mismatch", line.strip(), "want", hex(want_pixel), want_printed)
        sys.exit(1)
    checked += 1
print("ok", checked)
