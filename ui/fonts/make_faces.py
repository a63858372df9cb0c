"""Builds the four faces the firmware embeds, from the system's font packages:

  face1-sans.ttf       regular text at sizes 1-7 and the fall-back of every style: the CJK face, the
                       characters it lacks from the Latin sans face, all superscript and subscript
                       digits and the superscript minus from the Latin face (so that the digits
                       match), and the private-use signs drawn from its own outlines
  face2-sans-bold.ttf  bold text
  face3-mono.ttf       monospaced text
  face4-mini.bdf       regular text at size 0: the 5 x 8 fixed font with a few more characters,
                       every advance 6, ascent 7, descent 1

Each face gets a family name of its own (the Latin faces' terms do not let a modified font keep
theirs) and its sources' licence texts beside it as FACE.LICENSE.txt.

usage: make_faces.py OUTDIR     builds the faces into OUTDIR
       make_faces.py --inputs   prints the input files, one a line (for the build's dependencies)
"""
import os
import shutil
import subprocess
import sys
import tempfile

CJK = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
SANS_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
MONO = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
FIXED_LATIN1 = "/usr/share/fonts/X11/misc/5x8-ISO8859-1.pcf.gz"
FIXED_UNICODE = "/usr/share/fonts/X11/misc/5x8.pcf.gz"
CJK_TERMS = ["/usr/share/doc/fonts-wqy-microhei/copyright", "/usr/share/common-licenses/Apache-2.0"]
SANS_TERMS = ["/usr/share/doc/fonts-dejavu-core/copyright"]
FIXED_TERMS = ["/usr/share/doc/xfonts-base/copyright"]
INPUTS = [CJK, SANS, SANS_BOLD, MONO, FIXED_LATIN1, FIXED_UNICODE] + CJK_TERMS + SANS_TERMS + FIXED_TERMS

# Taken from the Latin face even where the CJK face has them, so that all digits match.
SCRIPT_DIGITS = [0x2070, 0x00B9, 0x00B2, 0x00B3] + list(range(0x2074, 0x207A)) + list(range(0x2080, 0x208A))
LATIN_OVERRIDES = SCRIPT_DIGITS + [0x207B]

# Names of the CJK face that carry the family; every other record (copyright, licence) is kept.
FAMILY_NAME_IDS = {1, 2, 3, 4, 6, 16, 17, 18, 21, 22}

# Own 5 x 8 drawings for the small face (rows from the top, ascent 7: the last row is below the baseline).
MINI_DRAWINGS = {
    0x2B06: [".....", "..#..", ".###.", "#####", ".###.", ".###.", ".###.", "....."],
    0x2423: [".....", ".....", ".....", ".....", "#...#", "#...#", "#####", "....."],
}
MINI_FROM_UNICODE = [0x2026, 0x2221, 0x03C0]
MINI_ADVANCE, MINI_ASCENT, MINI_DESCENT = 6, 7, 1


def write_atomically(path, data):
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".tmp-")
    with os.fdopen(fd, "wb") as f:
        f.write(data)
    os.chmod(tmp, 0o644)
    os.replace(tmp, path)


def save_font(font, path):
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(path), prefix=".tmp-")
    os.close(fd)
    font.save(tmp)
    os.chmod(tmp, 0o644)
    os.replace(tmp, path)


def write_terms(path, sources, note):
    parts = [note.rstrip() + "\n"]
    for source in sources:
        with open(source, encoding="utf-8") as f:
            parts.append("\n==== %s ====\n\n%s" % (source, f.read()))
    write_atomically(path, "".join(parts).encode("utf-8"))


def rename(font, family, style):
    """Replaces the family records by our own names, on the Windows and Mac platforms."""
    name = font["name"]
    name.names = [n for n in name.names if n.nameID not in FAMILY_NAME_IDS]
    full = family if style == "Regular" else family + " " + style
    records = {1: family, 2: style, 3: full + "; built", 4: full, 6: (family + "-" + style).replace(" ", "")}
    for name_id, text in records.items():
        name.setName(text, name_id, 3, 1, 0x409)
        name.setName(text, name_id, 1, 0, 0)
    for n in name.names:
        text = n.toUnicode()
        if n.nameID in FAMILY_NAME_IDS and ("Vera" in text or "Bitstream" in text):
            raise SystemExit("make_faces: a family name keeps a reserved word: %r" % text)


def glyph_bounds(glyph_set, name):
    from fontTools.pens.boundsPen import BoundsPen
    pen = BoundsPen(glyph_set)
    glyph_set[name].draw(pen)
    return pen.bounds


class Outlines:
    """Simple (decomposed, uninstructed) glyphs added to a TrueType face with their metrics."""

    def __init__(self, font):
        self.font = font
        self.glyf = font["glyf"]
        self.order = list(font.getGlyphOrder())
        self.added = []

    def add(self, name, draw, advance):
        from fontTools.pens.ttGlyphPen import TTGlyphPen
        pen = TTGlyphPen(None)
        draw(pen)
        glyph = pen.glyph()
        glyph.recalcBounds(self.glyf)
        self.glyf.glyphs[name] = glyph
        self.order.append(name)
        self.glyf.glyphOrder = self.order
        self.font.setGlyphOrder(self.order)
        left = glyph.xMin if glyph.numberOfContours else 0
        self.font["hmtx"].metrics[name] = (advance, left)
        if "vmtx" in self.font:
            self.font["vmtx"].metrics[name] = (self.font["head"].unitsPerEm, 0)
        self.added.append(glyph)

    def finish(self):
        """Bounds and maxima of the face, from the old values and the added glyphs only (a full
        recalculation would expand every glyph of the face)."""
        head, maxp, hhea = self.font["head"], self.font["maxp"], self.font["hhea"]
        if len(self.order) > 0xFFFF:
            raise SystemExit("make_faces: more glyphs than a TrueType face can hold")
        maxp.numGlyphs = len(self.order)
        for g in self.added:
            if not g.numberOfContours:
                continue
            head.xMin, head.yMin = min(head.xMin, g.xMin), min(head.yMin, g.yMin)
            head.xMax, head.yMax = max(head.xMax, g.xMax), max(head.yMax, g.yMax)
            maxp.maxPoints = max(maxp.maxPoints, len(g.coordinates))
            maxp.maxContours = max(maxp.maxContours, g.numberOfContours)
            hhea.minLeftSideBearing = min(hhea.minLeftSideBearing, g.xMin)  # the left bearing is xMin
            hhea.xMaxExtent = max(hhea.xMaxExtent, g.xMax)
        hhea.advanceWidthMax = max(a for a, _ in self.font["hmtx"].metrics.values())
        self.font["OS/2"].updateFirstAndLastCharIndex(self.font)


def map_code(font, code, name):
    for table in font["cmap"].tables:
        if table.format == 12 or (table.format == 4 and code <= 0xFFFF):
            table.cmap[code] = name


def build_sans(out):
    from fontTools.pens.recordingPen import DecomposingRecordingPen
    from fontTools.pens.transformPen import TransformPen
    from fontTools.ttLib import TTFont

    face = TTFont(CJK, fontNumber=0, recalcBBoxes=False, recalcTimestamp=False)
    latin = TTFont(SANS, recalcBBoxes=False)
    if face["head"].unitsPerEm != latin["head"].unitsPerEm:
        raise SystemExit("make_faces: the two faces have different units per em")
    # Layout tables would name glyphs that no longer match their characters; drawing needs none.
    for tag in ("GSUB", "GPOS", "GDEF", "FFTM"):
        if tag in face:
            del face[tag]
    have = face.getBestCmap()
    latin_cmap = latin.getBestCmap()
    latin_set = latin.getGlyphSet()
    outlines = Outlines(face)

    taken = {}
    for code in sorted(latin_cmap):
        if code in have and code not in LATIN_OVERRIDES:
            continue
        source = latin_cmap[code]
        if source not in taken:
            recording = DecomposingRecordingPen(latin_set)
            latin_set[source].draw(recording)
            taken[source] = "latin." + source
            outlines.add(taken[source], recording.replay, latin["hmtx"][source][0])
        map_code(face, code, taken[source])

    # The private-use signs, drawn from the face's own outlines.
    glyph_set = face.getGlyphSet()
    cmap = face.getBestCmap()
    hmtx = face["hmtx"]
    em = face["head"].unitsPerEm

    def piece(code, transform=(1, 0, 0, 1, 0, 0)):
        name = cmap[code]
        return lambda pen: glyph_set[name].draw(TransformPen(pen, transform))

    def both(*draws):
        return lambda pen: [d(pen) for d in draws]

    def box(code):
        return glyph_bounds(glyph_set, cmap[code])

    gap = em // 20
    # U+E000 mean sign: x with a bar above, the bar as wide as the x's ink.
    x0, _, x1, x_height = box(ord("x"))
    b0, b1y, b1, _ = box(0x00AF)
    scale = (x1 - x0) / (b1 - b0)
    bar = piece(0x00AF, (scale, 0, 0, 1, x0 - b0 * scale, x_height + 2 * gap - b1y))
    outlines.add("uniE000", both(piece(ord("x")), bar), hmtx[cmap[ord("x")]][0])
    # U+E001 proportion sign: p with a hat centred above.
    p0, _, p1, p_top = box(ord("p"))
    h0, h0y, h1, _ = box(0x02C6)
    hat = piece(0x02C6, (1, 0, 0, 1, (p0 + p1) / 2 - (h0 + h1) / 2, p_top + gap - h0y))
    outlines.add("uniE001", both(piece(ord("p")), hat), hmtx[cmap[ord("p")]][0])
    # U+E003 imaginary unit: an i slanted apart from the letter, its advance widened by the slant.
    slant = 0.25
    _, _, _, i_top = box(ord("i"))
    outlines.add("uniE003", piece(ord("i"), (1, 0, slant, 1, 0, 0)), hmtx[cmap[ord("i")]][0] + round(slant * i_top))
    # U+E004 inverse: a raised minus one, the one set close after the minus.
    m_advance = hmtx[cmap[0x207B]][0]
    _, _, m1, _ = box(0x207B)
    o0, _, o1, _ = box(0x00B9)
    shift = m1 + gap - o0
    one_right = hmtx[cmap[0x00B9]][0] - o1
    outlines.add("uniE004", both(piece(0x207B), piece(0x00B9, (1, 0, 0, 1, shift, 0))),
                 max(m_advance, round(o1 + shift + one_right)))
    for code, name in ((0xE000, "uniE000"), (0xE001, "uniE001"), (0xE003, "uniE003"), (0xE004, "uniE004")):
        map_code(face, code, name)
    outlines.finish()

    copyright_latin = latin["name"].getDebugName(0) or ""
    rename(face, "Devicefw Sans", "Regular")
    record = face["name"].getName(0, 3, 1, 0x409)
    if record and copyright_latin:
        face["name"].setName(record.toUnicode() + "\n" + copyright_latin, 0, 3, 1, 0x409)
    save_font(face, os.path.join(out, "face1-sans.ttf"))
    write_terms(os.path.join(out, "face1-sans.LICENSE.txt"), CJK_TERMS + SANS_TERMS,
                "Devicefw Sans is the first face of the CJK font below, with characters, superscript and\n"
                "subscript digits from the Latin sans font below and four signs drawn from its own outlines.")


def build_renamed(source, family, style, path, note):
    from fontTools.ttLib import TTFont
    font = TTFont(source, recalcBBoxes=False, recalcTimestamp=False)
    rename(font, family, style)
    save_font(font, path)
    write_terms(os.path.splitext(path)[0] + ".LICENSE.txt", SANS_TERMS, note)


def read_bdf(pcf):
    """The glyphs of a PCF font by code: {code: (name, bbx line, bitmap rows)}, and its properties."""
    with tempfile.TemporaryDirectory() as tmp:
        bdf = os.path.join(tmp, "font.bdf")
        subprocess.run(["pcf2bdf", "-o", bdf, pcf], check=True)
        with open(bdf, encoding="latin-1") as f:
            lines = [line.rstrip("\n") for line in f]
    glyphs, properties, i = {}, {}, 0
    in_properties = False
    while i < len(lines):
        words = lines[i].split(" ", 1)
        if words[0] == "STARTPROPERTIES":
            in_properties = True
        elif words[0] == "ENDPROPERTIES":
            in_properties = False
        elif in_properties and len(words) == 2:
            properties[words[0]] = words[1]
        elif words[0] == "STARTCHAR":
            name, code, bbx, rows = words[1], None, None, []
            i += 1
            while lines[i] != "ENDCHAR":
                w = lines[i].split()
                if w[0] == "ENCODING":
                    code = int(w[1])
                elif w[0] == "BBX":
                    bbx = lines[i]
                elif w[0] == "BITMAP":
                    i += 1
                    while lines[i] != "ENDCHAR":
                        rows.append(lines[i].strip())
                        i += 1
                    break
                i += 1
            if code is not None and code >= 0:
                glyphs[code] = (name, bbx, rows)
        i += 1
    return glyphs, properties


def build_mini(out):
    glyphs, properties = read_bdf(FIXED_LATIN1)
    unicode_glyphs, _ = read_bdf(FIXED_UNICODE)
    for code in MINI_FROM_UNICODE:
        glyphs[code] = unicode_glyphs[code]
    for code, drawing in MINI_DRAWINGS.items():
        rows = ["%02X" % int(row.replace(".", "0").replace("#", "1").ljust(8, "0"), 2) for row in drawing]
        glyphs[code] = ("uni%04X" % code, "BBX 5 8 0 -1", rows)
    pixels = MINI_ASCENT + MINI_DESCENT
    swidth = round(MINI_ADVANCE * 1000 * 72 / (pixels * 75))  # in thousandths of the 8-point size at 75 dpi
    head = [
        "STARTFONT 2.1",
        "FONT -Devicefw-Mini-Medium-R-Normal--%d-%d-75-75-C-%d-ISO10646-1" % (pixels, pixels * 10, MINI_ADVANCE * 10),
        "SIZE %d 75 75" % pixels,
        "FONTBOUNDINGBOX %d %d 0 -%d" % (MINI_ADVANCE, pixels, MINI_DESCENT),
        "STARTPROPERTIES 19",
        'FOUNDRY "Devicefw"', 'FAMILY_NAME "Devicefw Mini"', 'WEIGHT_NAME "Medium"', 'SLANT "R"',
        'SETWIDTH_NAME "Normal"', 'ADD_STYLE_NAME ""', "PIXEL_SIZE %d" % pixels, "POINT_SIZE %d" % (pixels * 10),
        "RESOLUTION_X 75", "RESOLUTION_Y 75", 'SPACING "C"', "AVERAGE_WIDTH %d" % (MINI_ADVANCE * 10),
        'CHARSET_REGISTRY "ISO10646"', 'CHARSET_ENCODING "1"', "COPYRIGHT %s" % properties["COPYRIGHT"],
        "DEFAULT_CHAR 0", "FONT_ASCENT %d" % MINI_ASCENT, "FONT_DESCENT %d" % MINI_DESCENT,
        'NOTICE "The 5x8 fixed font with more characters; every advance 6."',
        "ENDPROPERTIES",
        "CHARS %d" % len(glyphs),
    ]
    head[4] = "STARTPROPERTIES %d" % (head.index("ENDPROPERTIES") - 5)
    body = []
    for code in sorted(glyphs):
        name, bbx, rows = glyphs[code]
        body += ["STARTCHAR %s" % name, "ENCODING %d" % code, "SWIDTH %d 0" % swidth,
                 "DWIDTH %d 0" % MINI_ADVANCE, bbx, "BITMAP"] + rows + ["ENDCHAR"]
    text = "\n".join(head + body + ["ENDFONT", ""])
    write_atomically(os.path.join(out, "face4-mini.bdf"), text.encode("latin-1"))
    write_terms(os.path.join(out, "face4-mini.LICENSE.txt"), FIXED_TERMS,
                "Devicefw Mini is the 5x8 fixed font (font-misc-misc below, public domain) with three characters\n"
                "from its ISO 10646 version, two own drawings and every advance set to 6.")


def main():
    if sys.argv[1:] == ["--inputs"]:
        print("\n".join(INPUTS))
        return
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    out = sys.argv[1]
    try:
        import fontTools  # noqa: F401
        have_tools = shutil.which("pcf2bdf") is not None
    except ImportError:
        have_tools = False
    if not have_tools:
        raise SystemExit("make_faces: needs python3-fonttools and pcf2bdf (scripts/setup.sh installs them)")
    os.makedirs(out, exist_ok=True)
    build_mini(out)
    note = "%s is the Latin font below, renamed as its terms ask of a modified font."
    build_renamed(SANS_BOLD, "Devicefw Sans Bold", "Bold", os.path.join(out, "face2-sans-bold.ttf"),
                  note % "Devicefw Sans Bold")
    build_renamed(MONO, "Devicefw Mono", "Regular", os.path.join(out, "face3-mono.ttf"), note % "Devicefw Mono")
    build_sans(out)


if __name__ == "__main__":
    main()
