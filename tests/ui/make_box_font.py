"""Writes a synthetic BDF font of the text tests: every printable ASCII code and U+2026 is a solid
box standing on the baseline, 5 rows high, (advance - 1) columns wide with left bearing 0,
advance = 2 + code % 4 (U+2026: advance 6). PIXELS is the strike (8 by default: ascent 7, descent 1;
otherwise ascent PIXELS - 3, descent 3).

usage: make_box_font.py OUT.bdf [PIXELS]
"""
import sys

CODES = list(range(32, 127)) + [0x2026]
HEIGHT = 5


def advance(code):
    return 6 if code == 0x2026 else 2 + code % 4


def main():
    pixels = int(sys.argv[2]) if len(sys.argv) > 2 else 8
    descent = 1 if pixels == 8 else 3
    out = ["STARTFONT 2.1", "FONT -test-box-medium-r-normal--%d-%d-75-75-c-60-iso10646-1" % (pixels, pixels * 10),
           "SIZE %d 75 75" % pixels, "FONTBOUNDINGBOX 6 %d 0 -%d" % (pixels, descent), "STARTPROPERTIES 6",
           "FONT_ASCENT %d" % (pixels - descent), "FONT_DESCENT %d" % descent, "PIXEL_SIZE %d" % pixels,
           'CHARSET_REGISTRY "ISO10646"', 'CHARSET_ENCODING "1"', "DEFAULT_CHAR 32", "ENDPROPERTIES",
           "CHARS %d" % len(CODES)]
    for code in CODES:
        width = advance(code) - 1
        row = "%02X" % ((0xFF << (8 - width)) & 0xFF)
        out += ["STARTCHAR U%04X" % code, "ENCODING %d" % code, "SWIDTH %d 0" % (advance(code) * 125),
                "DWIDTH %d 0" % advance(code), "BBX %d %d 0 0" % (width, HEIGHT), "BITMAP"] + [row] * HEIGHT + ["ENDCHAR"]
    out.append("ENDFONT")
    with open(sys.argv[1], "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
