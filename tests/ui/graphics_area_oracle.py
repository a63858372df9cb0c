# The pixel sets of RECT_P: reads a little-endian RGB555 frame (320 x 240) and the rectangle that was
# drawn on a screen of one colour (x1 y1 x2 y2 border fill background, colours in hexadecimal) and
# checks every pixel: the one-pixel ring in the border colour, the inside in the fill colour, every
# other pixel untouched. Prints "ok N" (the pixels the rectangle covers) or the first wrong pixel.
import struct
import sys

frame = open(sys.argv[1], "rb").read()
x1, y1, x2, y2 = (int(v) for v in sys.argv[2:6])
border, fill, background = (int(v, 16) for v in sys.argv[6:9])
if len(frame) != 320 * 240 * 2:
    print("frame of", len(frame), "bytes")
    sys.exit(1)
covered = 0
for y in range(240):
    for x in range(320):
        got = struct.unpack_from("<H", frame, 2 * (y * 320 + x))[0]
        inside = x1 <= x <= x2 and y1 <= y <= y2
        ring = inside and (x in (x1, x2) or y in (y1, y2))
        want = border if ring else fill if inside else background
        covered += inside
        if got != want:
            print("pixel", x, y, "is", hex(got), "want", hex(want))
            sys.exit(1)
print("ok", covered)
