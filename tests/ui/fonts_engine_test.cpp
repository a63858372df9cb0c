// The font engine: the size and style records with their fixed line metrics, glyph lookup with the
// fall-back to the regular face, italic by shear, a face whose data is missing, and the style words.
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/calcstate.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/fonthost.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textstyle.h"

namespace {

constexpr char16_t CJK = u'\u4E2D';
constexpr char16_t NO_GLYPH = u'\uE002';  // a private-use code point that no face draws

std::vector<uint8_t> Rows(const Glyph* g) {
  if (!g || !g->buffer) return {};
  return {g->buffer, g->buffer + g->height * (g->pitch < 0 ? -g->pitch : g->pitch)};
}

struct Snapshot {
  uint8_t width, height, format;
  int8_t left, top, xadvance;
  std::vector<uint8_t> rows;
  bool operator==(const Snapshot&) const = default;
};

// The engine's glyph record is its last lookup: copy it before the next.
Snapshot Take(const Glyph* g) {
  EXPECT_NE(g, nullptr);
  if (!g) return {};
  return {g->width, g->height, g->format, g->left, g->top, g->xadvance, Rows(g)};
}

TEST(FontEngine, RecordsFollowTheFixedTable) {
  // pixel size 8 + 2 × size; line height and ascent by pixel size, whatever the face's own metrics.
  struct Row {
    int32_t size, pixels, lineHeight, ascent;
  };
  const Row rows[] = {{0, 8, 8, 7},    {1, 10, 10, 8},  {2, 12, 12, 10}, {3, 14, 16, 13},
                      {4, 16, 20, 16}, {5, 18, 22, 18}, {6, 20, 24, 20}, {7, 22, 26, 22}};
  for (const Row& r : rows) {
    for (int style = 0; style < 3; ++style) {
      const FontSpec* spec = GetFontSpec(r.size, style == 1, style == 2);
      int32_t face = style == 2 ? FACE_MONO : style == 1 ? FACE_BOLD : r.size == 0 ? FACE_BITMAP : FACE_REGULAR;
      SCOPED_TRACE(testing::Message() << "size " << r.size << " style " << style);
      EXPECT_EQ(spec->faceId, face);
      EXPECT_EQ(spec->loaded, 1);
      EXPECT_EQ(spec->pixelSize, r.pixels);
      EXPECT_EQ(spec->lineHeight, r.lineHeight);
      EXPECT_EQ(spec->ascent, r.ascent);
      EXPECT_GT(spec->maxAdvance, 0);
      EXPECT_GT(spec->glyphCount, 0);
      EXPECT_EQ(GetFontSpec(r.size, style == 1, style == 2), spec);  // kept, not made again
    }
    EXPECT_EQ(GetLineHeight(r.size), r.lineHeight);
    EXPECT_EQ(StyleFontHeight(static_cast<uint32_t>(r.size) << TEXT_SIZE_SHIFT | TEXT_BOLD | 100), r.lineHeight);
  }
  EXPECT_EQ(GetFontSpec(3, 1, 1), GetFontSpec(3, 0, 1));  // monospaced wins over bold
  // A stored size setting outside 0-7 stays inside the table.
  EXPECT_EQ(GetFontSpec(9, 0, 0), GetFontSpec(7, 0, 0));
  EXPECT_EQ(GetFontSpec(-2, 0, 0), GetFontSpec(0, 0, 0));
  EXPECT_EQ(GetDefaultFontSize(), 3);  // the built-in setting before the core object exists
  EXPECT_EQ(GetFontSpec(-1, 0, 0), GetFontSpec(3, 0, 0));  // −1 is the setting
  EXPECT_EQ(GetFontSpec(-1, 1, 0), GetFontSpec(3, 1, 0));
  auto core = std::make_unique<CalcState>();
  gCalcState = core.get();
  for (int32_t setting : {0, 5, 7}) {
    core->persistent.fontSize = setting;
    EXPECT_EQ(GetFontSpec(-1, 0, 0), GetFontSpec(setting, 0, 0)) << setting;
    EXPECT_EQ(GetFontSpec(-1, 0, 1), GetFontSpec(setting, 0, 1)) << setting;
  }
  gCalcState = nullptr;
}

TEST(FontEngine, SizeZeroRegularIsTheBitmapFaceAndBoldIsOutline) {
  Snapshot upright = Take(GetStyledGlyph(u'A', 0, 0, 0, 0));
  EXPECT_EQ(upright.format, 1);  // one bit per pixel
  EXPECT_LE(upright.height, 8);
  EXPECT_GT(upright.xadvance, 0);
  // A bitmap face takes no shear: italic changes nothing at size 0.
  EXPECT_EQ(Take(GetStyledGlyph(u'A', 0, 0, 1, 0)), upright);
  Snapshot bold = Take(GetStyledGlyph(u'A', 0, 1, 0, 0));
  EXPECT_NE(bold.format, 1);  // 8-bit coverage of the bold outline face at 8 pixels
  EXPECT_EQ(GetFontSpec(0, 1, 0)->pixelSize, 8);
}

TEST(FontEngine, ItalicIsTheShearedFaceCachedApart) {
  for (int32_t size : {3, 7}) {
    for (int bold = 0; bold < 2; ++bold) {
      Snapshot upright = Take(GetStyledGlyph(u'l', size, bold, 0, 0));
      Snapshot italic = Take(GetStyledGlyph(u'l', size, bold, 1, 0));
      EXPECT_NE(italic.rows, upright.rows) << size << " " << bold;
      EXPECT_EQ(italic.xadvance, upright.xadvance);
      EXPECT_EQ(Take(GetStyledGlyph(u'l', size, bold, 0, 0)), upright);  // not replaced by the sheared one
    }
  }
}

TEST(FontEngine, StyledFacesFallBackToTheRegularFace) {
  for (int32_t size : {0, 3, 6}) {
    Snapshot regular = Take(LookupGlyph(GetFontSpec(size, 0, 0), CJK, 0));
    EXPECT_GT(regular.xadvance, 0);
    EXPECT_FALSE(regular.rows.empty());
    for (int style = 1; style < 3; ++style) {
      SCOPED_TRACE(testing::Message() << "size " << size << " style " << style);
      int32_t bold = style == 1, mono = style == 2;
      const FontSpec* styled = GetFontSpec(size, bold, mono);
      int32_t advance = 7, advance2 = 7, top = 7;
      EXPECT_EQ(GetGlyphMetrics(styled, CJK, 0, &advance, &advance2, &top), 0);
      EXPECT_EQ(Take(GetStyledGlyph(CJK, size, bold, 0, mono)), regular);
      GetGlyphWithFallback(CJK, size, bold, 0, mono, &advance, &advance2, &top);
      EXPECT_EQ(advance, regular.xadvance);
      EXPECT_EQ(advance2, regular.xadvance);
      EXPECT_EQ(top, regular.top);
      // A character the styled face has is its own.
      Snapshot own = Take(LookupGlyph(styled, u'W', 0));
      EXPECT_EQ(Take(GetStyledGlyph(u'W', size, bold, 0, mono)), own);
    }
  }
  // The monospaced face lacks these three; bold has its own exponent mark.
  for (char16_t c : {u'\u2221', u'\u1D07', u'\u2044'}) {
    EXPECT_EQ(GetGlyphMetrics(GetFontSpec(3, 0, 1), c, 0, nullptr, nullptr, nullptr), 0) << int(c);
    EXPECT_EQ(Take(GetStyledGlyph(c, 3, 0, 0, 1)), Take(LookupGlyph(GetFontSpec(3, 0, 0), c, 0))) << int(c);
  }
  EXPECT_EQ(GetGlyphMetrics(GetFontSpec(3, 1, 0), u'\u1D07', 0, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(RegularFaceHasGlyph(CJK), 1);
  EXPECT_EQ(RegularFaceHasGlyph(u'A'), 1);
  EXPECT_EQ(RegularFaceHasGlyph(NO_GLYPH), 0);
}

// Every record of the 24 answers its line height and a glyph for 'A'.
void ExpectEveryRecordReachable() {
  for (int32_t size = 0; size < FONT_SIZE_COUNT; ++size)
    for (int style = 0; style < 3; ++style) {
      const FontSpec* spec = GetFontSpec(size, style == 1, style == 2);
      EXPECT_GT(spec->lineHeight, 0) << size << " " << style;
      const Glyph* g = LookupGlyph(spec, u'A', 0);
      ASSERT_NE(g, nullptr) << size << " " << style;
      EXPECT_GT(g->xadvance, 0) << size << " " << style;
    }
}

TEST(FontEngine, GlyphsSurviveTheCacheLimit) {
  ExpectEveryRecordReachable();
  Snapshot first = Take(LookupGlyph(GetFontSpec(7, 0, 0), CJK, 0));
  Snapshot small = Take(LookupGlyph(GetFontSpec(0, 0, 0), u'A', 0));
  // 22-pixel CJK glyphs of about 500 bytes each: 4,000 of them pass the 1 MiB the cache keeps.
  for (char16_t c = 0x4E00; c < 0x4E00 + 4000; ++c) {
    const Glyph* g = LookupGlyph(GetFontSpec(7, 0, 0), c, c & 1);
    ASSERT_NE(g, nullptr);
  }
  EXPECT_EQ(Take(LookupGlyph(GetFontSpec(7, 0, 0), CJK, 0)), first);  // rendered again, bit for bit
  ExpectEveryRecordReachable();
  // Faces the manager closed are reopened from their data, each once, and draw the same.
  CloseFontFaces();
  int32_t opened = FontFacesOpened();
  ExpectEveryRecordReachable();
  EXPECT_EQ(FontFacesOpened(), opened + FONT_FACE_COUNT);
  EXPECT_EQ(Take(LookupGlyph(GetFontSpec(7, 0, 0), CJK, 0)), first);
  EXPECT_EQ(Take(LookupGlyph(GetFontSpec(0, 0, 0), u'A', 0)), small);
}

TEST(FontEngine, MissingGlyphGivesZeroOrGlyphZero) {
  const FontSpec* regular = GetFontSpec(3, 0, 0);
  int32_t advance = 9, advance2 = 9, top = 9;
  EXPECT_EQ(GetGlyphMetrics(regular, NO_GLYPH, 0, &advance, &advance2, &top), 0);
  EXPECT_EQ(advance, 0);
  EXPECT_EQ(advance2, 0);
  EXPECT_EQ(top, 0);
  EXPECT_EQ(GetGlyphMetrics(regular, NO_GLYPH, 1, nullptr, nullptr, nullptr), 0);
  // Without the test the face's glyph 0 stands in, with its own advance.
  Snapshot glyphZero = Take(LookupGlyph(regular, NO_GLYPH, 0));
  EXPECT_GT(glyphZero.xadvance, 0);
  LookupFontGlyph(regular, NO_GLYPH, 0, &advance, &advance2, &top);
  EXPECT_EQ(advance, glyphZero.xadvance);
  EXPECT_EQ(advance2, glyphZero.xadvance);
  EXPECT_EQ(top, glyphZero.top);
  // Regular text shows glyph 0 for it; so does the fall-back of a styled text.
  GetGlyphWithFallback(NO_GLYPH, 3, 1, 0, 0, &advance, nullptr, nullptr);
  EXPECT_EQ(advance, glyphZero.xadvance);
  // A present character gives its metrics in both advance outputs.
  Snapshot a = Take(LookupGlyph(regular, u'a', 0));
  EXPECT_EQ(GetGlyphMetrics(regular, u'a', 0, &advance, &advance2, &top), 1);
  EXPECT_EQ(advance, a.xadvance);
  EXPECT_EQ(advance2, a.xadvance);
  EXPECT_EQ(top, a.top);
}

// A face whose data cannot be read gives no glyphs and no metrics; the other faces go on.
TEST(FontEngine, MissingFaceDataMeasuresNothing) {
  int32_t boldWidth = 0;
  MeasureText(nullptr, u"Abc", &boldWidth, nullptr, 3, 1000, 100, 1, 0, 0);
  SetFontFilePath(FACE_REGULAR, "/nonexistent/face.ttf");
  RestartFontEngine();
  const FontSpec* regular = GetFontSpec(3, 0, 0);
  EXPECT_EQ(regular->loaded, 1);
  EXPECT_EQ(regular->lineHeight, 0);
  EXPECT_EQ(regular->glyphCount, 0);
  EXPECT_EQ(GetLineHeight(3), 0);
  int32_t advance = 5;
  EXPECT_EQ(GetGlyphMetrics(regular, u'A', 0, &advance, nullptr, nullptr), 0);
  EXPECT_EQ(advance, 0);
  EXPECT_EQ(LookupGlyph(regular, u'A', 0), nullptr);
  EXPECT_EQ(GetStyledGlyph(CJK, 3, 1, 0, 0), nullptr);
  EXPECT_EQ(RegularFaceHasGlyph(u'A'), 0);
  int32_t width = 5, top = 5;
  EXPECT_EQ(MeasureText(nullptr, u"Abc", &width, &top, 3, 1000, 100, 0, 0, 0), 3);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(top, 0);
  int32_t stillBold = 0;
  MeasureText(nullptr, u"Abc", &stillBold, nullptr, 3, 1000, 100, 1, 0, 0);
  EXPECT_EQ(stillBold, boldWidth);
  EXPECT_GT(boldWidth, 0);

  SetFontFilePath(FACE_REGULAR, nullptr);
  RestartFontEngine();
  EXPECT_EQ(GetLineHeight(3), 16);
  EXPECT_EQ(RegularFaceHasGlyph(u'A'), 1);
}

TEST(TextStyle, PackSetsEachFieldAlone) {
  struct Row {
    const char* name;
    TextStyle style;
    uint32_t attributes;
  };
  auto pack = [](int32_t size, int32_t width, uint32_t limit, int flag) {
    int f[13] = {};
    if (flag >= 0) f[flag] = 1;
    return PackTextStyle(size, width, f[0], 0, f[1], 0, f[2], f[3], f[4], f[5], limit, f[6], f[7], f[8], f[9], f[10],
                         f[11]);
  };
  const Row rows[] = {
      {"none", pack(0, 0, 0, -1), 0},
      {"ellipsis", pack(0, 0, 0, 0), TEXT_ELLIPSIS},
      {"background", pack(0, 0, 0, 1), TEXT_BACKGROUND},
      {"no margin", pack(0, 0, 0, 2), TEXT_NO_MARGIN},
      {"clip", pack(0, 0, 0, 3), TEXT_CLIP},
      {"centre", pack(0, 0, 0, 4), TEXT_CENTRE},
      {"right", pack(0, 0, 0, 5), TEXT_RIGHT},
      {"anchor", pack(0, 0, 0, 6), TEXT_ANCHOR},
      {"underline", pack(0, 0, 0, 7), TEXT_UNDERLINE},
      {"strike", pack(0, 0, 0, 8), TEXT_STRIKE},
      {"bold", pack(0, 0, 0, 9), TEXT_BOLD},
      {"italic", pack(0, 0, 0, 10), TEXT_ITALIC},
      {"mono", pack(0, 0, 0, 11), TEXT_MONO},
      {"size 7", pack(7, 0, 0, -1), 7u << 15},
      {"width 300", pack(0, 300, 0, -1), 300},
      {"width 511", pack(0, 511, 0, -1), 511},
      {"limit 20", pack(0, 0, 20, -1), 20u << 21},
      {"limit 127", pack(0, 0, 127, -1), 127u << 21},
      {"limit 200 is no limit", pack(0, 0, 200, -1), 127u << 21},
  };
  for (const Row& r : rows) EXPECT_EQ(r.style.attributes, r.attributes) << r.name;
  // Every flag and field at once: bit 31 is never set.
  TextStyle all = PackTextStyle(7, 511, 1, 0x1234, 1, 0x7fff, 1, 1, 1, 1, 1000, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(all.attributes, 0x7FFFFFFFu);
  EXPECT_EQ(all.colours, 0x7fff1234u);
  // The fixed style of the graphics commands' text.
  TextStyle command = PackTextStyle(2, 100, 0, 0x001f, 1, 0x7c00, 0, 1, 0, 0, 127, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(command.attributes, 100u | 2u << 15 | TEXT_BACKGROUND | TEXT_CLIP | 127u << 21);
  EXPECT_EQ(command.colours, 0x7c00001fu);
}

TEST(TextStyle, MakeInvertsTheClipBit) {
  TextStyle plain = MakeTextStyle(0, 100, 1, 2, 50);
  EXPECT_EQ(plain.attributes, 100u | 50u << 21 | TEXT_CLIP);
  EXPECT_EQ(plain.colours, 0x00020001u);
  TextStyle unclipped = MakeTextStyle(TEXT_CLIP | TEXT_BOLD, 100, 1, 2, 50);
  EXPECT_EQ(unclipped.attributes, 100u | 50u << 21 | TEXT_BOLD);
  EXPECT_EQ(MakeTextStyle(0, 0, 0, 0, 200).attributes, 127u << 21 | TEXT_CLIP);

  TextStyle p = PlainTextStyle(0x1234);
  EXPECT_EQ(p.attributes & TEXT_WIDTH_MASK, 487u);
  EXPECT_NE(p.attributes & TEXT_ELLIPSIS, 0u);
  EXPECT_EQ(p.attributes, 999u | 127u << 21 | TEXT_CLIP);
  EXPECT_EQ(p.colours & 0xFFFF, 0x1234u);
  EXPECT_EQ(p.colours >> 16, GetThemeColor());
}

}  // namespace
