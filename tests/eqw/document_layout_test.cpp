// Word wrap of documents against the independent model in layout_model.py, and what the model
// does not see: the bullets, alignment at the wrap width, spacing of lines and splitting only
// in display-only formulas.
#include <gtest/gtest.h>

#include <random>

#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "tests/eqw/support/document_support.h"
#include "tests/eqw/support/layout_oracle.h"
#include "tests/eqw/support/synthetic_font.h"
#include "tests/eqw/support/tree_dump.h"
#include "ui/fonts/fontengine.h"
#include "ui/fonts/fonthost.h"
#include "ui/fonts/textstyle.h"

namespace eqwtest {
namespace {

CEqw5NodeFormattedText* RandomRun(std::mt19937& rng) {
  TextFormat f = DefaultTextFormat();
  if (rng() % 3 == 0) {
    f.followSize = 0;
    f.attributes |= uint32_t(1 + rng() % 7) << TEXT_SIZE_SHIFT;
  }
  if (rng() % 3 == 0) f.attributes |= TEXT_BOLD;
  if (rng() % 4 == 0) f.attributes |= TEXT_MONO;
  f.lineSpacing = int32_t(rng() % 3);
  std::u16string chars;
  uint32_t n = rng() % 5 == 0 ? 10 + rng() % 30 : rng() % 7;
  for (uint32_t i = 0; i < n; ++i) chars += char16_t(u"abcdefghijkl0123+-"[rng() % 18]);
  return new CEqw5NodeFormattedText(f, int32_t(rng() % 3 != 0), chars.c_str());
}

// Everything on the first line: the layout wraps it.
CEqw5Node* RandomDocument(std::mt19937& rng, int32_t wrap) {
  auto* document = new CEqw5NodeDocument(wrap);
  for (uint32_t p = 0, paragraphs = 1 + rng() % 3; p < paragraphs; ++p) {
    auto* paragraph = new CEqw5NodeParagraph(ParagraphFormat{int32_t(rng() % 4), int32_t(rng() % 3)});
    auto* line = new CEqw5NodeParagraphLine();
    CEqw5Node::AddChild(line, paragraph, -1);
    CEqw5Node::AddChild(paragraph, document, -1);
    for (uint32_t k = 0, children = 1 + rng() % 9; k < children; ++k)
      CEqw5Node::AddChild(rng() % 8 == 0 ? BuildRow(u"x+(1)") : RandomRun(rng), line, -1);
  }
  return document;
}

class DocumentLayoutTest : public NoteTest {};

TEST_F(DocumentLayoutTest, WrapMatchesTheModel) {
  std::string dumps;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    int32_t wrap = seed % 11 == 0 ? 0 : 30 + int32_t(seed * 37 % 271);
    CEqw5Node* document = RandomDocument(rng, wrap);
    uint8_t edited = seed % 2;
    LayoutContext context = NoteContext(edited);
    // Laid out twice: the second layout re-wraps lines the first one made.
    CEqw5Node::LayoutTree(document, LayoutWindow(), &context);
    CEqw5Node::LayoutTree(document, LayoutWindow(), &context);
    dumps += "size 3 edit " + std::to_string(edited) + "\n" + DumpTree(document, DumpMarks{}, true);
    delete document;
  }
  ExpectTheModel(dumps);
}

// Widths and levels read from a stored document are outside input: those no screen has lay the
// lines out unwrapped, without overflowing (a fuzzed note had a width of −2147483636).
TEST_F(DocumentLayoutTest, WidthsAndLevelsNoScreenHasLayOutUnwrapped) {
  for (int32_t wrap : {INT32_MIN, -2147483636, -1, (1 << 16) + 1, INT32_MAX}) {
    for (int32_t alignment : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(wrap) + " alignment " + std::to_string(alignment));
      auto* document = new CEqw5NodeDocument(wrap);
      for (int32_t level : {INT32_MIN, 2, INT32_MAX}) {
        auto* paragraph = new CEqw5NodeParagraph(ParagraphFormat{level, alignment});
        auto* line = new CEqw5NodeParagraphLine();
        CEqw5Node::AddChild(line, paragraph, -1);
        CEqw5Node::AddChild(paragraph, document, -1);
        CEqw5Node::AddChild(new CEqw5NodeFormattedText(DefaultTextFormat(), 1, u"abc def ghi"), line, -1);
      }
      LayoutContext context = NoteContext(1);
      CEqw5Node::LayoutTree(document, LayoutWindow(), &context);
      for (CEqw5Node* p = document->firstChild; p; p = p->next) {
        EXPECT_EQ(p->ChildCount(), 1);
        EXPECT_GE(p->firstChild->x, 0);
        EXPECT_LT(p->width, 1 << 16);
      }
      delete document;
    }
  }
}

TEST_F(DocumentLayoutTest, LinesOfANote) {
  // "ab" 11 px, "cd" 10, "efgh" 22; a space is 5: 53 on one line.
  ASSERT_EQ(SyntheticAdvance(u' '), 5);
  struct Case {
    int32_t wrap;
    ParagraphFormat format;
    const char* lines;  // x and width of each line
  };
  const Case cases[] = {
      {0, {0, 0}, "0+53"},
      {0, {2, 2}, "32+53"},
      {30, {0, 0}, "0+26 0+22"},
      {30, {0, 2}, "4+26 8+22"},
      {30, {0, 1}, "2+26 4+22"},
      {40, {1, 0}, "16+11 16+10 16+22"},
      {60, {1, 1}, "25+26 27+22"},
      {300, {3, 2}, "247+53"},
  };
  for (const Case& c : cases) {
    auto f = Note(u"ab cd efgh", c.wrap);
    ParagraphOf(Run(*f, 0))->format = c.format;
    Relayout(*f);
    std::string got;
    for (CEqw5Node* l = f->root->firstChild->firstChild; l; l = l->next)
      got += (got.empty() ? "" : " ") + std::to_string(l->x) + "+" + std::to_string(l->width);
    EXPECT_EQ(got, c.lines) << "wrap " << c.wrap << " level " << c.format.listLevel << " align "
                            << c.format.alignment;
  }
}

TEST_F(DocumentLayoutTest, LineSpacingAndSizes) {
  struct Case {
    int32_t size, spacing, height, baseline;
  };
  // Size 3 is 16 high with baseline 8, size 5 22 high with baseline 9.
  const Case cases[] = {{3, 0, 16, 8}, {3, 1, 24, 16}, {3, 2, 21, 8}, {5, 0, 22, 9}, {5, 1, 33, 20}, {5, 2, 29, 9}};
  for (const Case& c : cases) {
    TextFormat f = DefaultTextFormat();
    f.followSize = 0;
    f.attributes |= uint32_t(c.size) << TEXT_SIZE_SHIFT;
    f.lineSpacing = c.spacing;
    CEqw5NodeFormattedText run(f, 1, u"ab");
    LayoutContext context = NoteContext();
    run.Layout(LayoutWindow(), &context);
    EXPECT_EQ(run.height, c.height) << c.size << "/" << c.spacing;
    EXPECT_EQ(run.baseline, c.baseline) << c.size << "/" << c.spacing;
    EXPECT_EQ(run.spaceAfter, 5);
  }
}

TEST_F(DocumentLayoutTest, ASpaceSurvivesAFaceWithoutOne) {
  // Without a usable face every advance is 0; the space after must not become "no space".
  for (int32_t face = FACE_REGULAR; face <= FACE_MONO; ++face) SetFontFilePath(face, "/nonexistent/face.ttf");
  RestartFontEngine();
  CEqw5NodeFormattedText run(DefaultTextFormat(), 1, u"ab");
  LayoutContext context = NoteContext();
  run.Layout(LayoutWindow(), &context);
  InstallSyntheticFont();
  EXPECT_EQ(run.width, 0);
  EXPECT_EQ(run.spaceAfter, 1);
  EXPECT_EQ(TextForm(&run), u"ab ");
}

TEST_F(DocumentLayoutTest, OverLongWordsSplitOnlyWhenDisplayOnly) {
  // "abcdefghij": 5+6+7+3+4+5+6+7+3+4 = 50 pixels; a cut keeps the characters whose middle lies
  // within the line.
  for (uint8_t edited : {1, 0}) {
    auto f = Note(u"abcdefghij xy", 20, edited);
    std::string spelled = SpellTree(f->root);
    if (edited)
      EXPECT_EQ(spelled, "P0L: \"abcdefghij\"_ / \"xy\"\n");
    else
      EXPECT_EQ(spelled, "P0L: \"abc\" / \"defg\" / \"hij\"_ / \"xy\"\n");
  }
  // A line narrower than half a character still takes one character a line, and ends.
  auto f = Note(u"abc", 16 * 3 + 1, 0);
  ParagraphOf(Run(*f, 0))->format.listLevel = 3;
  Relayout(*f);
  EXPECT_EQ(SpellTree(f->root), "P3L: \"a\" / \"b\" / \"c\"\n");
}

TEST_F(DocumentLayoutTest, BulletsByListLevel) {
  auto f = Note(u"a\nb\nc\nd", 200);
  int32_t level = 0;
  for (CEqw5Node* p = f->root->firstChild; p; p = p->next, ++level) {
    auto* paragraph = static_cast<CEqw5NodeParagraph*>(p);
    paragraph->format.listLevel = level;
  }
  Relayout(*f);
  level = 0;
  for (CEqw5Node* p = f->root->firstChild; p; p = p->next, ++level) {
    EqwPaintList items;
    static_cast<CEqw5NodeParagraph*>(p)->PaintItems(100, 50, 0x1234, &f->context, &items);
    if (level == 0) {
      EXPECT_TRUE(items.empty());
      continue;
    }
    ASSERT_EQ(items.size(), 1u) << level;
    EXPECT_EQ(std::u16string(items[0].text), LIST_BULLETS[level]);
    EXPECT_EQ(items[0].x, 100 + 16 * level - 16);
    EXPECT_EQ(items[0].y, 50);  // the run's baseline is the size's
    EXPECT_EQ(items[0].colours & 0xFFFF, 0x1234u);
    EXPECT_EQ((items[0].attributes & TEXT_SIZE_MASK) >> TEXT_SIZE_SHIFT, 3u);
  }
}

}  // namespace
}  // namespace eqwtest
