"""Writes the synthetic 8-pixel BDF font of the text tests: every printable ASCII code and U+2026
is a solid box standing on the baseline, 5 rows high, (advance - 1) columns wide with left bearing 0,
advance = 2 + code % 4 (U+2026: advance 6); ascent 7, descent 1.

usage: make_box_font.py OUT.bdf
"""
import sys

CODES = list(range(32, 127)) + [0x2026]
HEIGHT = 5


def advance(code):
    return 6 if code == 0x2026 else 2 + code % 4


def main():
    out = ["STARTFONT 2.1", "FONT -test-box-medium-r-normal--8-80-75-75-c-60-iso10646-1", "SIZE 8 75 75",
           "FONTBOUNDINGBOX 6 8 0 -1", "STARTPROPERTIES 6", "FONT_ASCENT 7", "FONT_DESCENT 1", "PIXEL_SIZE 8",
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
