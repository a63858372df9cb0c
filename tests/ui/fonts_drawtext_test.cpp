// Text drawing on a synthetic box font (every glyph a solid box of known width on the baseline),
// the glyph span against a formula oracle, line breaking and the entry line's font rule.
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>

#include <unistd.h>

#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/memory.h"
#include "apps/framework/apprecord.h"
#include "core/programs/appinstance.h"
#include "ui/services/uilinks.h"
#include "core/uishared/textspans.h"
#include "platform/mirel/mirel_host.h"
#include "ui/fonts/drawtext.h"
#include "ui/fonts/fonthost.h"
#include "ui/fonts/measuretext.h"
#include "ui/fonts/textline.h"
#include "ui/fonts/textstyle.h"
#include "ui_test_support.h"

namespace {

// The box font's metrics, as tests/ui/make_box_font.py draws it.
int32_t Advance(char16_t c) { return c == u'\u2026' ? 6 : 2 + c % 4; }
// Text drawn at y 4 has its boxes on rows 6 to 10 (4 + 7 - 5 up to 4 + 7 - 1), and row 11 is the
// first below the baseline.
constexpr int32_t ASCENT = 7, LINE = 8, BOX_ROWS = 5;
constexpr uint16_t WHITE = 0x7FFF, INK = 0x001F, BACK = 0x7C00;

// With solid boxes of known width, the exact set of inked columns can be worked out by hand, so
// the tests compare pixels without reference pictures.
class Text : public UiTest {
 protected:
  // The font files are built once for the whole suite, and the static strings keep their paths
  // alive for all its tests.
  static void SetUpTestSuite() {
    font_ = PicturePath("box8.bdf");
    font14_ = PicturePath("box14.bdf");
    MakeBoxFont(font_, "");
    MakeBoxFont(font14_, " 14");
  }
  void SetUp() override {
    UiTest::SetUp();
    SetFontFilePath(FACE_BITMAP, font_.c_str());
    // The restart comes after the path is set, so that the engine loads the box font. The ascent
    // check proves it did; if it fails, the test body does not run.
    RestartFontEngine();
    ASSERT_EQ(GetFontSpec(0, 0, 0)->ascent, ASCENT);
  }
  static std::string font_, font14_;
};
std::string Text::font_, Text::font14_;

// Packs the field width, the "no limit" character count and the flags into one word. Cases that
// need a real limit build the word by hand.
uint32_t Attr(uint32_t field, uint32_t flags) { return field | (TEXT_NO_LIMIT << TEXT_LIMIT_SHIFT) | flags; }

// Columns of row r that differ from white.
std::set<int32_t> InkColumns(const Cbitmap& b, int32_t row) {
  std::set<int32_t> out;
  for (int32_t x = 0; x < b.width; ++x)
    if (ReadPixel(&b, x, row) != WHITE) out.insert(x);
  return out;
}

// Set union. The operands are std types, so the operator is found by ordinary scope lookup and has
// to stay in this namespace.
std::set<int32_t> operator+(std::set<int32_t> a, const std::set<int32_t>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Both ends are included, and a range with to below from is empty.
std::set<int32_t> Span(int32_t from, int32_t to) {
  std::set<int32_t> s;
  for (int32_t x = from; x <= to; ++x) s.insert(x);
  return s;
}

// The boxes a text of kept characters leaves when drawn from x (each box advance − 1 wide).
std::set<int32_t> Boxes(const std::u16string& text, int32_t x) {
  // For "AB" from 10, A covers columns 10 and 11, column 12 stays blank, and B covers 13 to 15.
  std::set<int32_t> s;
  for (char16_t c : text) {
    for (int32_t i = 0; i < Advance(c) - 1; ++i) s.insert(x + i);
    x += Advance(c);
  }
  return s;
}

TEST_F(Text, FittingAlignmentAndResultTable) {
  // A 3, B 4, C 5, D 2 pixels of advance.
  const std::u16string forty(20, u'D');
  // The field cases follow from the 14 pixels of "ABCD" in a field of 10. With an ellipsis only A
  // fits, 3 + 6 = 9; clipping cuts C's box at column 19; with neither flag the text stops after
  // AB, as C would make 12.
  struct Case {
    const char* name;
    std::u16string text;
    // For anchored cases x is the text's centre or right end and not the field's left edge: 40
    // pixels centred on 50 start at 30, and 7 pixels ending at 50 start at 43.
    int32_t x;
    uint32_t attributes;
    std::set<int32_t> ink;  // on a glyph row
    // The result is the x where the text ends, so "plain" gives 10 + 14 = 24. To the edge of the
    // 120-pixel bitmap there are 20 pixels from x 100, room for six A's of 3, hence 118.
    int32_t result;
  } cases[] = {
      {"plain", u"ABCD", 10, Attr(100, 0), Boxes(u"ABCD", 10), 24},
      {"ellipsis", u"ABCD", 10, Attr(10, TEXT_ELLIPSIS), Boxes(u"A\u2026", 10), 19},
      {"clip", u"ABCD", 10, Attr(10, TEXT_CLIP), Span(10, 11) + Span(13, 15) + Span(17, 19), 20},
      {"neither", u"ABCD", 10, Attr(10, 0), Boxes(u"AB", 10), 17},
      {"centred", forty, 10, Attr(100, TEXT_CENTRE), Boxes(forty, 40), 80},
      {"right", u"AB", 10, Attr(100, TEXT_RIGHT), Boxes(u"AB", 103), 110},
      {"anchor centre", forty, 50, Attr(100, TEXT_CENTRE | TEXT_ANCHOR), Boxes(forty, 30), 70},
      {"anchor right", u"AB", 50, Attr(100, TEXT_RIGHT | TEXT_ANCHOR), Boxes(u"AB", 43), 50},
      {"to the edge", u"AAAAAAAA", 100, Attr(TEXT_WIDTH_TO_EDGE, 0), Boxes(u"AAAAAA", 100), 118},
      {"limit 2", u"ABCD", 10, (100 | 2u << TEXT_LIMIT_SHIFT), Boxes(u"AB", 10), 17},
      {"null text", u"", 10, Attr(100, 0), {}, 10},
  };
  for (const Case& c : cases) {
    Cbitmap root(120, 16);
    root.Clear(WHITE);
    // An empty string would still be a valid pointer, so the null case is picked by its name; it
    // draws nothing and returns x.
    const char16_t* text = c.text.empty() && std::string(c.name) == "null text" ? nullptr : c.text.c_str();
    EXPECT_EQ(DrawText(&root, text, c.x, 4, c.attributes, INK), c.result) << c.name;
    for (int32_t row = 4 + ASCENT - BOX_ROWS; row < 4 + ASCENT; ++row) EXPECT_EQ(InkColumns(root, row), c.ink) << c.name;
    EXPECT_TRUE(InkColumns(root, 4 + ASCENT).empty()) << c.name;  // nothing below the baseline
  }
}

TEST_F(Text, BackgroundUnderlineAndStrike) {
  struct Case {
    const char* name;
    uint32_t attributes;
    // "AB" fills columns 10 to 16. The margin adds one pixel at the left, top and right, but the
    // bottom is row 11 in each case, 4 + 8 - 1. A full background reaches the field's end at 110,
    // except when the text is anchored.
    int32_t left, right, top, bottom;  // the background's extent
  } cases[] = {
      {"margin", Attr(100, TEXT_BACKGROUND), 9, 17, 3, 11},
      {"no margin", Attr(100, TEXT_BACKGROUND | TEXT_NO_MARGIN), 10, 16, 4, 11},
      {"whole field", Attr(100, TEXT_BACKGROUND | TEXT_FULL_BACKGROUND), 9, 110, 3, 11},
      {"whole field, anchored", Attr(100, TEXT_BACKGROUND | TEXT_FULL_BACKGROUND | TEXT_ANCHOR | TEXT_NO_MARGIN), 10,
       16, 4, 11},
  };
  for (const Case& c : cases) {
    Cbitmap root(120, 16);
    root.Clear(WHITE);
    // The background colour goes in the upper 16 bits and the text colour in the lower 16.
    DrawText(&root, u"AB", 10, 4, c.attributes, uint32_t(BACK) << 16 | INK);
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 120; ++x) {
        // Ink and background both count as non-white, so this checks the extent of the painted
        // area and not which colour lies where.
        bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
        uint16_t p = ReadPixel(&root, x, y);
        ASSERT_EQ(p != WHITE, inside) << c.name << " at " << x << "," << y;
      }
  }
  Cbitmap root(120, 16);
  root.Clear(WHITE);
  DrawText(&root, u"AB", 10, 4, Attr(100, TEXT_UNDERLINE | TEXT_STRIKE), INK);
  EXPECT_EQ(InkColumns(root, 4 + ASCENT), Span(10, 17));  // x to x + width inclusive
  // The strike runs through row 8, which is also a glyph row; its line from 10 to 17 already
  // covers the boxes, so the whole span is inked.
  EXPECT_EQ(InkColumns(root, 4 + LINE / 2), Span(10, 17) + Boxes(u"AB", 10));
  // Limit 0: only the background, underline and strike of a zero-width text.
  root.Clear(WHITE);
  // This word is built without Attr, so its limit bits are 0 and no character is kept. A
  // zero-width text still gets one pixel of underline and strike at x 10, and its background
  // covers only the margin column 9 and column 10.
  DrawText(&root, u"AB", 10, 4, 100 | TEXT_BACKGROUND | TEXT_UNDERLINE | TEXT_STRIKE, uint32_t(BACK) << 16 | INK);
  EXPECT_EQ(ReadPixel(&root, 10, 4 + ASCENT), INK);
  EXPECT_EQ(ReadPixel(&root, 10, 4 + LINE / 2), INK);
  EXPECT_EQ(ReadPixel(&root, 9, 4), BACK);
  EXPECT_EQ(ReadPixel(&root, 11, 4), WHITE);
  EXPECT_EQ(ReadPixel(&root, 11, 4 + ASCENT), WHITE);
}

TEST_F(Text, InvisibleTextAndWriter) {
  Cbitmap root(120, 16);
  root.Clear(WHITE);
  // The cover has the window's exact place and size, so nothing drawn into the window can show.
  Cbitmap window(&root, 0, 0, 60, 16), cover(&root, 0, 0, 60, 16);
  Cbitmap::MoveInZOrder(&root, &cover, 0);  // above the window
  uint32_t before = RootHash(&root);
  int32_t width = 0;
  // The reference width is taken at the default size, without style and with practically unbounded
  // limits. The hidden draw below must return that width although it asks for bold, italic and
  // size 7.
  MeasureText(nullptr, u"ABCD", &width, nullptr, GetDefaultFontSize(), 1 << 30, 1 << 30, 0, 0, 0);
  EXPECT_EQ(DrawText(&window, u"ABCD", 5, 2, Attr(20, TEXT_BOLD | TEXT_ITALIC | 7u << TEXT_SIZE_SHIFT), INK), 5 + width);
  EXPECT_EQ(DrawText(&root, u"ABCD", 5, 2, Attr(0, 0), INK), 5 + width);  // no field: nothing visible
  EXPECT_EQ(RootHash(&root), before);
  char16_t buffer[16];
  Utf16TextWriter writer;
  writer.Init(buffer, 16);
  // With a writer the fitted text goes to the buffer and no pixel changes, not even for the
  // background or underline. The result is still the end of the text, 70 + 9.
  EXPECT_EQ(DrawText(&root, u"ABCD", 70, 4, Attr(10, TEXT_ELLIPSIS | TEXT_BACKGROUND | TEXT_UNDERLINE), INK, &writer),
            79);
  EXPECT_EQ(std::u16string(buffer), u"A\u2026");
  EXPECT_EQ(RootHash(&root), before);
}

TEST_F(Text, GlyphSpanMatchesTheFormula) {
  std::mt19937 rng(2024);
  std::string input = PicturePath("glyph-blend.txt");
  std::vector<uint32_t> olds, colours, covers;
  if (FILE* f = std::fopen(input.c_str(), "w")) {
    for (int i = 0; i < 3000; ++i) {
      // The first twenty records use coverages 0 to 19, so the lowest values are each tested; the
      // others are random bytes.
      olds.push_back(rng() & 0x7FFF), colours.push_back(rng() & 0x7FFF), covers.push_back(i < 20 ? uint32_t(i) : rng() & 0xFF);
      std::fprintf(f, "%u %u %u\n", olds.back(), colours.back(), covers.back());
    }
    std::fclose(f);
  }
  std::string out = PythonOutput("'" + std::string(DEVICEFW_SOURCE_DIR) + "/tests/ui/glyph_blend_oracle.py' '" + input + "'");
  Cbitmap root(1, 1);
  size_t pos = 0;
  for (size_t i = 0; i < olds.size(); ++i) {
    size_t end = out.find('\n', pos);
    // The oracle prints one number per line. If a line is missing, the start of its output is
    // shown, which would include any message it printed there.
    ASSERT_NE(end, std::string::npos) << out.substr(0, 200);
    uint32_t want = uint32_t(std::stoul(out.substr(pos, end - pos)));
    pos = end + 1;
    WritePixel(&root, 0, 0, uint16_t(olds[i]));
    uint8_t coverage = uint8_t(covers[i]);
    GlyphSpanRecord g;
    // A glyph of one pixel whose only coverage byte is a local, so the record must be used before
    // this round ends.
    g.colour = uint16_t(colours[i]), g.columns = g.width = g.pitch = 1, g.rows = &coverage;
    // The span function takes its record as an integer, hence the cast of the pointer.
    GlyphSpan(0, 0, 0, 0, reinterpret_cast<uintptr_t>(&g), &root);
    ASSERT_EQ(ReadPixel(&root, 0, 0), want) << olds[i] << " " << colours[i] << " " << covers[i];
  }
}

// A grey glyph through a piece that starts and ends inside it: each pixel of the piece blended by
// its own column's coverage, light coverage (8 and less) leaving any pixel as it was, even the
// no-colour value; the pixels outside the piece untouched.
TEST_F(Text, GreyGlyphPiecesBlendTheirOwnColumns) {
  // The rows hold values on both sides of the limit, such as 8 next to 9, along with 0 and 255.
  const uint8_t rows[2][12] = {{0, 8, 9, 255, 128, 3, 200, 40, 0, 77, 8, 250},
                               {255, 0, 16, 9, 8, 100, 0, 1, 255, 64, 32, 7}};
  Cbitmap root(20, 4);
  std::vector<uint16_t> before;
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      // Each pixel whose x + y divides by 5 gets the no-colour value and the others get varied
      // colours, so a wrongly touched pixel is likely to show.
      WritePixel(&root, x, y, (x + y) % 5 == 0 ? COLOUR_NONE : uint16_t((x * 977 + y * 311) & 0x7FFF));
      before.push_back(ReadPixel(&root, x, y));
    }
  GlyphSpanRecord g;
  g.left = 4, g.top = 1, g.colour = INK, g.columns = g.width = 12, g.pitch = 12, g.rows = &rows[0][0];
  // The glyph covers columns 4 to 15 but the piece only 6 to 13, so the blend has to start at the
  // glyph's third coverage value and not its first.
  GlyphSpan(6, 1, 13, 2, reinterpret_cast<uintptr_t>(&g), &root);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      const uint16_t was = before[size_t(y * 20 + x)];
      uint16_t want = was;
      if (x >= 6 && x <= 13 && y >= 1 && y <= 2) {
        // At (6,1) the coverage is the third value of the first row, 9, so the pixel is blended;
        // at (9,1) it is 3, so the old pixel stays.
        const uint32_t a = rows[y - 1][x - 4];
        if (a > 8) want = BlendColour(was, INK, a);
      }
      EXPECT_EQ(ReadPixel(&root, x, y), want) << x << "," << y;
    }
}

TEST_F(Text, OneBitGlyphsAndTheVisibilityTest) {
  // The leftmost pixel is the highest bit: 0xA5 inks columns 5, 7, 10 and 12 on the first row. Of
  // the third byte only the top bit belongs to the glyph, at column 21.
  const uint8_t rows[2][3] = {{0xA5, 0x0F, 0x80}, {0x01, 0xF0, 0x00}};  // 17 columns, pitch 3
  Cbitmap root(30, 4);
  root.Clear(WHITE);
  GlyphSpanRecord g;
  g.left = 5, g.top = 1, g.colour = INK, g.columns = g.width = 17, g.pitch = 3, g.oneBit = 1, g.rows = &rows[0][0];
  GlyphSpan(5, 1, 21, 2, reinterpret_cast<uintptr_t>(&g), &root);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 30; ++x) {
      bool in = x >= 5 && x <= 21 && y >= 1 && y <= 2;
      bool bit = in && (rows[y - 1][(x - 5) / 8] >> (7 - (x - 5) % 8) & 1);
      EXPECT_EQ(ReadPixel(&root, x, y), bit ? INK : WHITE) << x << "," << y;
    }
  uint32_t before = RootHash(&root);
  // This span function takes a pointer to a flag in place of a glyph record; it sets the flag to 1
  // for a visible area and draws nothing.
  int32_t seen = 0;
  VisibleTestSpan(0, 0, 29, 3, reinterpret_cast<uintptr_t>(&seen), &root);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(RootHash(&root), before);
}

std::vector<std::u16string> Lines(const char16_t* text, const TextLine* lines, int32_t count) {
  std::vector<std::u16string> out;
  // A line is an offset and a count into the original text, so the text must still be there when
  // its lines are read.
  for (int32_t i = 0; i < count; ++i) out.emplace_back(text + lines[i].offset, lines[i].count);
  return out;
}

TEST_F(Text, WrapTextTable) {
  // a 3, b 4, space 2 pixels.
  struct Case {
    const char16_t* text;
    // When the capacity is reached the rest of the text is dropped: seven b's at one a line give
    // three lines with room for three.
    int32_t width, capacity;
    // Spaces at a break belong to neither line, so "ab  ba b" gives "ab" and "ba b", while a
    // trailing space that fits is kept. A newline stays in its line.
    std::vector<std::u16string> lines;
    // Newlines add no width: for "a\nb" the widest line is b with 4. "ba b" measures 4 + 3 + 2 + 4
    // = 13.
    int32_t widest;
  } cases[] = {
      {u"a b", 4, 10, {u"a", u"b"}, 4},
      {u"a b", 9, 10, {u"a b"}, 9},
      {u"a\nb", 100, 10, {u"a\n", u"b"}, 4},
      {u"a\n\nb", 100, 10, {u"a\n", u"\n", u"b"}, 4},
      {u"bbbbbbb", 10, 10, {u"bb", u"bb", u"bb", u"b"}, 8},
      {u"bbbbbbb", 4, 3, {u"b", u"b", u"b"}, 4},
      {u"ab  ba b", 14, 10, {u"ab", u"ba b"}, 13},
      {u"a b ", 100, 10, {u"a b "}, 11},
      {u"bb", 1, 10, {u"b", u"b"}, 4},  // not even one unit fits: one unit a line all the same
  };
  for (const Case& c : cases) {
    TextLine lines[10];
    // A non-null array means the caller's own storage; count then goes in as its capacity and
    // comes back as the number of lines.
    TextLine* array = lines;
    int32_t count = c.capacity;
    int32_t widest = WrapText(nullptr, c.text, &array, &count, c.width, 0, 0, 0, 0);
    EXPECT_EQ(Lines(c.text, lines, count), c.lines) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(widest, c.widest);
  }
}

TEST_F(Text, WrapTextGrowsItsOwnArrayBySixtyFour) {
  std::u16string text;
  // 130 lines are two more than two steps of 64, so a third step is needed. Each line is two units
  // long, which puts the last one at offset 258.
  for (int i = 0; i < 130; ++i) text += u"a\n";
  TextLine* lines = nullptr;
  int32_t count = 0;
  WrapText(nullptr, text.c_str(), &lines, &count, 100, 0, 0, 0, 0);
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(count, 130);
  EXPECT_EQ(lines[129].offset, 258u);
  MemFree(lines);
  // Each step is one allocation of 64 more lines: with room for k steps, 64 k lines.
  for (int64_t steps = 1; steps <= 2; ++steps) {
    lines = nullptr;
    mirel::host::FailHeapAfter(steps);
    WrapText(nullptr, text.c_str(), &lines, &count, 100, 0, 0, 0, 0);
    // Normal allocation is restored before the checks. The lines found before the failure are
    // still a valid array, which the caller must free.
    mirel::host::FailHeapAfter(-1);
    EXPECT_EQ(count, 64 * steps);
    MemFree(lines);
  }
  // An empty text allocates nothing, so the pointer stays null, and the incoming 5 is replaced by
  // 0.
  lines = nullptr;
  count = 5;
  EXPECT_EQ(WrapText(nullptr, u"", &lines, &count, 100, 0, 0, 0, 0), 0);
  EXPECT_EQ(lines, nullptr);
  EXPECT_EQ(count, 0);
}

TEST_F(Text, EntryLineFontRule) {
  struct Case {
    // With both flags set the small font wins, giving size 3.
    uint32_t flags;
    int32_t size;
  } cases[] = {{0, GetDefaultFontSize()}, {ENTRY_FONT_SMALL, 3}, {ENTRY_FONT_LARGE, 4}, {ENTRY_FONT_SMALL | ENTRY_FONT_LARGE, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(EntryLineFontSize(c.flags), c.size);
    int32_t top = 0, height = 0;
    EntryLineGeometry(c.flags, 240, &top, &height);
    // The 22 pixels are kept free below the line whatever the font, so a taller font moves the top
    // upwards: 240 - 16 - 22 = 202, and 240 - 20 - 22 = 198.
    EXPECT_EQ(top, 240 - GetLineHeight(c.size) - 22);
    EXPECT_EQ(height, GetLineHeight(c.size) + 1);
  }
  int32_t top = 0, height = 0;
  EntryLineGeometry(ENTRY_FONT_SMALL, 240, &top, &height);  // size 3: a 16-pixel line
  EXPECT_EQ(top, 202);
  EXPECT_EQ(height, 17);
  EntryLineGeometry(ENTRY_FONT_LARGE, 240, &top, &height);  // size 4: 20 pixels
  EXPECT_EQ(top, 198);
  EXPECT_EQ(height, 21);
}

// The link is a plain function pointer, so the test switches its answer through this global.
int32_t g_bare = 0;
int32_t FakeBareDialog(const Cbitmap*) { return g_bare; }

TEST_F(Text, ViewTitleCutsTheAppName) {
  // Size 3 drawn with the box font too: 14 pixels, the same advances.
  SetFontFilePath(FACE_REGULAR, font14_.c_str());
  RestartFontEngine();
  Cbitmap window(320, 20);
  char16_t buffer[128];
  Utf16TextWriter writer;
  writer.Init(buffer, 128);
  // This compares pointers: the language text itself is returned and nothing is copied to the
  // buffer, which stays empty.
  EXPECT_EQ(BuildViewTitle(&window, 737, &writer), GetLangString(737));  // no mark: the text itself
  EXPECT_EQ(buffer[0], 0);
  auto core = std::make_unique<CalcState>();
  // A built-in instance shows its app's name text: a long one to cut.
  AppRecord record{};
  record.nameTextId = 2430;
  CAppInstance app;
  // The mark in the first character makes the title use the record's text 2430 instead of the name
  // stored in the instance.
  app.name[0] = APP_BUILT_IN_MARK;
  app.name[1] = u'X';
  app.header.record = &record;
  core->currentApp = &app;
  gCalcState = core.get();
  UiLinks links;
  links.isBareDialog = FakeBareDialog;
  InstallUiLinks(links);
  // 320 × 110 / 128 = 275; " Plot View" measures 2+2+2+5+2+2+4+3+3+5 = 30; so 275 − 46 − 30 − 4 = 195
  // pixels for the name, 241 without the margin; "ABCD" is 14 pixels.
  for (int32_t bare = 0; bare <= 1; ++bare) {
    g_bare = bare;
    int32_t room = bare ? 241 : 195, n = 0, used = 0;
    // Counts the whole characters that fit, greedily from the left. The loop has no check for the
    // end of the text; it relies on the name being wider than the room, as the cuts at 60 and 74
    // of 78 show.
    const char16_t* name = GetLangString(2430);
    while (used + Advance(name[n]) <= room) used += Advance(name[n++]);
    EXPECT_EQ(n, bare ? 74 : 60);  // of 78: cut in both
    // The writer is set up again so that the second round does not add to the first title.
    writer.Init(buffer, 128);
    EXPECT_EQ(std::u16string(BuildViewTitle(&window, 1341, &writer)), std::u16string(name, size_t(n)) + u" Plot View");
  }
  // The global state pointer refers to an object owned by this test, so it and the links are
  // cleared before the test returns.
  InstallUiLinks({});
  gCalcState = nullptr;
  // Later tests in the same process draw with the real regular face.
  SetFontFilePath(FACE_REGULAR, nullptr);
  RestartFontEngine();
}

// Every face at sizes 0-7 in regular, bold, monospaced and italic, the private-use signs, and the
// size-0 indicator texts and shortcut labels.
TEST_F(Text, PictureOfTheFaces) {
  // SetUp installed the box font, so a null path and a restart are needed to get the real bitmap
  // face back.
  SetFontFilePath(FACE_BITMAP, nullptr);
  RestartFontEngine();
  Cbitmap sheet(320, 640);
  sheet.Clear(WHITE);
  int32_t y = 2;
  // Four styles at eight sizes make 32 lines, each moved down by its own line height plus one
  // pixel.
  const uint32_t styles[] = {0, TEXT_BOLD, TEXT_MONO, TEXT_ITALIC};
  for (uint32_t size = 0; size < 8; ++size)
    for (uint32_t style : styles) {
      DrawText(&sheet, u"Ag 2+3=5 \u00F7\u00D7\u2264\u03C0\u221A\u222B\u1D07\u2221 \u4E2D\u6587", 2, y,
               Attr(TEXT_WIDTH_TO_EDGE, style | size << TEXT_SIZE_SHIFT), 0);
      y += GetLineHeight(int32_t(size)) + 1;
    }
  // DrawText returns the x where its text ended, so each sample starts 8 pixels after the one
  // before.
  int32_t x = 2;
  for (uint32_t size : {3u, 7u})
    for (uint32_t style : {0u, uint32_t(TEXT_ITALIC)})
      x = DrawText(&sheet, u"\uE000 \uE001 \uE003 \uE004 x\u00B2 p", x, y, Attr(TEXT_WIDTH_TO_EDGE, style | size << TEXT_SIZE_SHIFT), 0) + 8;
  y += GetLineHeight(7) + 1;
  x = 2;
  // These marks are drawn at size 0, side by side with gaps of 6 pixels.
  for (const char16_t* mark : {u"CAS", u"1U", u"\u2B06U", u"\u2B06S", u"A\u2026Z", u"a\u2026z", u"\u2B06AZ", u"\u2B06az", u"\u2221\u03C0", u"\u2221\u00B0", u"ALG", u"12:34"})
    x = DrawText(&sheet, mark, x, y, Attr(TEXT_WIDTH_TO_EDGE, 0), 0) + 6;
  y += GetLineHeight(0) + 1;
  DrawText(&sheet, u"789\u00F7 456\u00D7 123- 0.\u2423+ 4E2D 20013", 2, y, Attr(TEXT_WIDTH_TO_EDGE, 0), 0);
  y += GetLineHeight(0) + 1;
  // No pixels are compared in this test; it checks that the last line ends above the sheet's
  // bottom, so nothing is cut off, and that the picture can be written for viewing.
  EXPECT_LT(y, 640);
  EXPECT_EQ(DumpPng(&sheet, "u2-faces.png"), "");
}

}  // namespace
