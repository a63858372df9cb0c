// The four built faces as the engine opens them: what the regular face covers, the small face's
// metrics and the texts drawn with it, and the private-use signs.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui/fonts/builtinfaces.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/measuretext.h"

namespace {

// Every character outside printable ASCII that the system draws in its texts, marks and labels.
const char16_t DRAWN[] = {
    0x00A0, 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B5, 0x00B7, 0x00B9, 0x00C5, 0x00D7, 0x00E7, 0x00E9, 0x00EA, 0x00F1,
    0x00F7, 0x0233, 0x0394, 0x03A3, 0x03A9, 0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B8, 0x03BB, 0x03BC, 0x03C0,
    0x03C1, 0x03C3, 0x03C4, 0x03C6, 0x03C7, 0x1D07, 0x2014, 0x201C, 0x201D, 0x2022, 0x2026, 0x2032, 0x2033, 0x203A,
    0x2044, 0x2070, 0x2074, 0x2075, 0x2076, 0x2077, 0x2078, 0x2079, 0x207B, 0x2080, 0x2081, 0x2082, 0x2083, 0x2084,
    0x2085, 0x2086, 0x2087, 0x2088, 0x2089, 0x2190, 0x2191, 0x2192, 0x2193, 0x2194, 0x2195, 0x2196, 0x2197, 0x2198,
    0x2199, 0x21A7, 0x21AF, 0x21B2, 0x21E4, 0x21E5, 0x21E6, 0x21E8, 0x2202, 0x2209, 0x2211, 0x2212, 0x221A, 0x221E,
    0x2221, 0x2225, 0x222B, 0x2260, 0x2264, 0x2265, 0x22A5, 0x22BF, 0x2423, 0x25A1, 0x25A3, 0x25B3, 0x25B6, 0x25B7,
    0x25C0, 0x25C6, 0x25C7, 0x25CB, 0x25CF, 0x2713, 0x2717, 0x2B06, 0x3008, 0x3009, 0x4E2D, 0x6587, 0xE000, 0xE001,
    0xE003, 0xE004, 0xFE56, 0xFFFD,
};

// The texts drawn at size 0: indicator marks, angle marks, the clock, the character chooser's
// codes and the shortcut labels of lists and of the keypad grid.
const char16_t* const SIZE_ZERO_TEXTS[] = {
    u"CAS", u"1U", u"\u2B06U", u"\u2B06S", u"A\u2026Z", u"a\u2026z", u"\u2B06AZ", u"\u2B06az", u"\u2221\u03C0",
    u"\u2221\u00B0", u"ALG", u"0123456789:", u"ABCDEF", u"123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ",
    u"789\u00F7456\u00D7123-0.\u2423+",
};

bool HasInk(const Glyph* g) {
  if (!g || !g->buffer) return false;
  int32_t pitch = g->pitch < 0 ? -g->pitch : g->pitch;
  for (int32_t i = 0; i < g->height * pitch; ++i)
    if (g->buffer[i]) return true;
  return false;
}

std::vector<uint8_t> Rows(const Glyph* g) {
  int32_t pitch = g->pitch < 0 ? -g->pitch : g->pitch;
  return {g->buffer, g->buffer + g->height * pitch};
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::string bytes(in ? size_t(in.tellg()) : 0, '\0');
  in.seekg(0);
  in.read(bytes.data(), std::streamsize(bytes.size()));
  return bytes;
}

// The library's search: the test code is built unoptimised, and a face is megabytes long.
bool Contains(const std::string& haystack, const std::string& needle) {
  return memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

std::string Utf16Be(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += {'\0', c};
  return out;
}

TEST(BuiltFaces, EmbeddedAsBuiltWithOwnNamesAndTheirTerms) {
  struct Face {
    const char* file;
    std::string family;  // as the face stores it
    std::vector<const char*> terms;  // a phrase of each source's licence text
  } faces[] = {
      {"face1-sans", Utf16Be("Devicefw Sans"), {"Apache License", "Bitstream Vera"}},
      {"face2-sans-bold", Utf16Be("Devicefw Sans Bold"), {"Bitstream Vera"}},
      {"face3-mono", Utf16Be("Devicefw Mono"), {"Bitstream Vera"}},
      {"face4-mini", "FAMILY_NAME \"Devicefw Mini\"", {"font-misc-misc/COPYING"}},
  };
  for (int32_t id = 1; id <= FONT_FACE_COUNT; ++id) {
    const Face& f = faces[id - 1];
    std::string base = std::string(DEVICEFW_BINARY_DIR) + "/fonts/" + f.file;
    std::string built = ReadFile(base + (id == FACE_BITMAP ? ".bdf" : ".ttf"));
    BuiltinFace embedded = GetBuiltinFace(id);
    ASSERT_GT(built.size(), 0u) << f.file;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(embedded.bytes), embedded.size), built) << f.file;
    EXPECT_TRUE(Contains(built, f.family)) << f.file;
    std::string licence = ReadFile(base + ".LICENSE.txt");
    for (const char* phrase : f.terms) EXPECT_TRUE(Contains(licence, phrase)) << f.file << ": " << phrase;
  }
  EXPECT_EQ(GetBuiltinFace(0).bytes, nullptr);
  EXPECT_EQ(GetBuiltinFace(5).size, 0u);
}

TEST(BuiltFaces, RegularFaceHasEveryDrawnCharacter) {
  for (char16_t c = 0x20; c < 0x7F; ++c) EXPECT_EQ(RegularFaceHasGlyph(c), 1) << int(c);
  for (char16_t c : DRAWN) EXPECT_EQ(RegularFaceHasGlyph(c), 1) << std::hex << int(c);
  // The exponent mark is a real glyph in regular text, at every outline size.
  for (int32_t size = 1; size < FONT_SIZE_COUNT; ++size) {
    int32_t width = 0;
    MeasureText(nullptr, u"\u1D07", &width, nullptr, size, 1000, 100, 0, 0, 0);
    EXPECT_GT(width, 0) << size;
  }
}

TEST(BuiltFaces, SmallFaceIsSixPixelsAPlaceOnAnEightPixelLine) {
  const FontSpec* spec = GetFontSpec(0, 0, 0);
  EXPECT_EQ(spec->faceId, FACE_BITMAP);
  EXPECT_EQ(spec->faceLineHeight, 8);  // ascent 7 + descent 1
  std::u16string all;
  for (char16_t c = 0x20; c < 0x7F; ++c) all += c;
  for (char16_t c = 0xA0; c <= 0xFF; ++c) all += c;
  for (const char16_t* text : SIZE_ZERO_TEXTS) all += text;
  for (char16_t c : all) {
    int32_t advance = 0, top = 0;
    ASSERT_EQ(GetGlyphMetrics(spec, c, 0, &advance, nullptr, &top), 1) << std::hex << int(c);
    const Glyph* g = LookupGlyph(spec, c, 0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(advance, 6) << std::hex << int(c);
    EXPECT_EQ(g->format, 1);
    EXPECT_LE(g->top, 7) << std::hex << int(c);
    EXPECT_GE(g->top - g->height, -1) << std::hex << int(c);
    EXPECT_TRUE(c == u' ' || c == 0xA0 || HasInk(g)) << std::hex << int(c);
  }
  for (const char16_t* text : SIZE_ZERO_TEXTS) {
    int32_t width = 0;
    MeasureText(nullptr, text, &width, nullptr, 0, 1000, 1000, 0, 0, 0);
    EXPECT_EQ(width, 6 * int32_t(std::u16string(text).size()));
  }
}

TEST(BuiltFaces, PrivateUseSignsAreDrawnFromTheRegularFace) {
  const FontSpec* spec = GetFontSpec(3, 0, 0);
  const Glyph* g = LookupGlyph(spec, u'x', 0);
  const int32_t xHeight = g->top;
  g = LookupGlyph(spec, u'p', 0);
  const int32_t pTop = g->top;
  g = LookupGlyph(spec, u'i', 0);
  const std::vector<uint8_t> upright = Rows(g);
  const int32_t iWidth = g->width;
  ASSERT_GT(xHeight, 4);
  for (char16_t c : {u'\uE000', u'\uE001', u'\uE003', u'\uE004'}) {
    EXPECT_EQ(GetGlyphMetrics(spec, c, 0, nullptr, nullptr, nullptr), 1) << std::hex << int(c);
    EXPECT_TRUE(HasInk(LookupGlyph(spec, c, 0))) << std::hex << int(c);
  }
  EXPECT_GT(LookupGlyph(spec, u'\uE000', 0)->top, xHeight);  // the bar above the x
  EXPECT_GT(LookupGlyph(spec, u'\uE001', 0)->top, pTop);     // the hat above the p
  g = LookupGlyph(spec, u'\uE003', 0);                        // a slanted i
  EXPECT_GT(g->width, iWidth);
  EXPECT_NE(Rows(g), upright);
  const int32_t oneWidth = LookupGlyph(spec, u'\u00B9', 0)->width;
  g = LookupGlyph(spec, u'\uE004', 0);  // raised: its lowest ink above the middle of the x-height
  EXPECT_GE(2 * (g->top - g->height), xHeight);
  EXPECT_GT(g->width, oneWidth);  // minus and one
}

}  // namespace
