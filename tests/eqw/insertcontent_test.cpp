// Inserting content at the caret: characters with a caret adjustment, rows, texts and structures
// split into the caret's text, pasted documents merged into notes, pictures of curves, and exact
// forms of reals and complex numbers against fractions computed independently.
#include <gtest/gtest.h>

#include <regex>

#include "core/memory.h"
#include "eqw/formula/insertcontent.h"
#include "eqw/nodes/eqw5nodebitmap.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetemplate.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "language/cmds/commandtable.h"
#include "numbers/containers.h"
#include "ui/display/desktop.h"
#include "ui/gfx/bitmap.h"
#include "tests/eqw/support/document_support.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"
#include "tests/eqw/support/text_support.h"
#include "tests/eqw/support/value_builders.h"

namespace eqwtest {
namespace {


// The tree's structure with the caret marked.
std::string Shape(const CFormula& f) {
  DumpMarks marks;
  marks.caretNode = f.cursor.node;
  marks.caretOffset = f.cursor.offset;
  std::string dump = DumpTree(f.root, marks);
  return std::regex_replace(dump, std::regex(" @-?[0-9]+,-?[0-9]+ [0-9]+x[0-9]+ b-?[0-9]+"), "");
}

LayoutContext TwoDimensional() { return LayoutContext{1, 1, 1, 0, 0, 0, 3}; }
LayoutContext Linear() { return LayoutContext{1, 1, 1, 0, 1, 0, 3}; }

class InsertContentTest : public NoteTest {};

// The pasted document's root, taken out of a note of its own.
CEqw5Node* PastedDocument(NoteTest& test, const char16_t* text) {
  auto note = test.Note(text);
  CEqw5Node* root = note->root;
  note->root = nullptr;
  note->cursor.Init(nullptr, 0);
  return root;
}


TEST_F(InsertContentTest, TextWithCountAndAdjustment) {
  struct Case {
    const char16_t* start;
    const char16_t* text;
    int32_t count, adjust;
    const char* shape;
  } cases[] = {
      {u"", u"SIN()", -1, -1, "line\n  text \"SIN(|)\"\n"},
      {u"", u"abc", 2, 0, "line\n  text \"ab|\"\n"},
      {u"xy", u"ab", -1, 1, "line\n  text \"xyab|\"\n"},  // the move stops at the end
      {u"", u"", -1, 0, "line\n  text \"|\"\n"},
      {u"", u"abc", 0, 0, "line\n  text \"|\"\n"},
  };
  for (const Case& c : cases) {
    CFormula f(Linear(), c.start);
    InsertText(&f, c.text, c.count, c.adjust);
    EXPECT_EQ(Shape(f), c.shape) << Utf8(c.text);
    EXPECT_EQ(CheckFormula(f), "");
  }
  CFormula f(Linear(), u"");
  InsertChar(&f, 0);
  InsertChar(&f, u'q');
  EXPECT_EQ(Shape(f), "line\n  text \"q|\"\n");
}

TEST_F(InsertContentTest, DocumentTextWithAdjustment) {
  struct Case {
    const char16_t* text;
    int32_t count, adjust;
    const char* spelled;
  } cases[] = {
      {u"SIN()", -1, -1, "P0L: \"ab\"_ \"SIN(|)\"\n"},
      {u"x y", -1, -2, "P0L: \"ab\"_ \"x|\"_ \"y\"\n"},
      {u"x y", 2, 0, "P0L: \"ab\"_ \"x\"_ \"|\"\n"},
      {u"uv", -1, 0, "P0L: \"ab\"_ \"uv|\"\n"},
  };
  for (const Case& c : cases) {
    auto f = Note(u"ab ");
    f->cursor.Set(Run(*f, 1), 0);
    InsertText(f.get(), c.text, c.count, c.adjust);
    Relayout(*f);
    EXPECT_EQ(Spell(*f), c.spelled) << Utf8(c.text);
  }
}

TEST_F(InsertContentTest, NodesSplitTheCaretText) {
  // A fraction in the middle of "abcd".
  {
    CFormula f(TwoDimensional(), u"abcd");
    f.cursor.Set(f.root->firstChild, 2);
    InsertNodeAtCaret(&f, new CEqw5NodeFraction(NewEmptySlot(), NewEmptySlot()));
    EXPECT_EQ(Shape(f),
              "line\n  text \"ab\"\n  fraction\n    line\n      text \"\"\n    line\n      text \"\"\n"
              "  text \"|cd\"\n");
    EXPECT_EQ(CheckFormula(f), "");
  }
  // A row of three children goes in child by child; the row itself is destroyed.
  {
    CFormula f(TwoDimensional(), u"xy");
    f.cursor.Set(f.root->firstChild, 1);
    int64_t before = CEqw5Node::LiveNodeCount();
    auto* row = new CEqw5NodeLine(new CEqw5NodeText(u"a"), new CEqw5NodeBracket(BRACKET_OPEN_PAREN),
                                  new CEqw5NodeText(u"b"));
    InsertNodeAtCaret(&f, row);
    EXPECT_EQ(Shape(f), "line\n  text \"xa\"\n  bracket (\n  text \"b|y\"\n");
    // Two new nodes stay (the bracket, the text after it); the row and its two texts are gone.
    EXPECT_EQ(CEqw5Node::LiveNodeCount() - before, 2);
  }
  // A text's characters join the caret's text.
  {
    CFormula f(TwoDimensional(), u"xy");
    f.cursor.Set(f.root->firstChild, 1);
    InsertNodeAtCaret(&f, new CEqw5NodeText(u"123"));
    EXPECT_EQ(Shape(f), "line\n  text \"x123|y\"\n");
  }
  // Without a caret node nothing happens and the node stays the caller's.
  {
    CFormula f(TwoDimensional());
    auto* text = new CEqw5NodeText(u"z");
    InsertNodeAtCaret(&f, text);
    EXPECT_EQ(text->parent, nullptr);
    delete text;
  }
}

TEST_F(InsertContentTest, ParsedTextInPlainAndStructuredEntry) {
  CFormula linear(Linear(), u"");
  InsertParsed(&linear, u"1/2");
  EXPECT_EQ(Shape(linear), "line\n  text \"1/2|\"\n");
  CFormula structured(TwoDimensional(), u"");
  InsertParsed(&structured, u"ab");
  EXPECT_EQ(Take(structured.GetText()), u"ab");
  EXPECT_EQ(CheckFormula(structured), "");
  // A document pasted into an expression goes in as its text.
  CFormula row(TwoDimensional(), u"xy");
  row.cursor.Set(row.root->firstChild, 1);
  InsertNodeAtCaret(&row, PastedDocument(*this, u"ab cd"));
  EXPECT_EQ(Utf8(Take(row.GetText())), "xab cdy");
  EXPECT_EQ(CheckFormula(row), "");
}


TEST_F(InsertContentTest, DocumentsMergeAtTheCaret) {
  struct Case {
    const char16_t* note;
    int run;
    int32_t offset;
    const char16_t* pasted;
    const char* spelled;
  } cases[] = {
      // One paragraph: its runs go in front of the caret's; glued runs of one format merge.
      {u"abcd", 0, 2, u"XY", "P0L: \"abXY|cd\"\n"},
      {u"ab cd", 1, 0, u"X Y", "P0L: \"ab\"_ \"X\"_ \"Y|cd\"\n"},
      // Several paragraphs: the caret's paragraph splits around them.
      {u"abcd", 0, 2, u"X\nY\nZ", "P0L: \"abX\"\nP0L: \"Y\"\nP0L: \"Z|cd\"\n"},
      {u"ab", 0, 0, u"X\nY", "P0L: \"X\"\nP0L: \"Y|ab\"\n"},
  };
  for (const Case& c : cases) {
    auto f = Note(c.note);
    f->cursor.Set(Run(*f, c.run), c.offset);
    InsertNodeAtCaret(f.get(), PastedDocument(*this, c.pasted));
    Relayout(*f);
    EXPECT_EQ(Spell(*f), c.spelled) << Utf8(c.note) << " + " << Utf8(c.pasted);
    EXPECT_EQ(f->cursor.hold, 0);
    EXPECT_EQ(CheckFormula(*f), "");
  }
  // Only documents go into documents; anything else is destroyed (the fixture counts the nodes).
  auto f = Note(u"ab");
  f->cursor.Set(Run(*f, 0), 1);
  InsertNodeAtCaret(f.get(), new CEqw5NodeFraction(NewEmptySlot(), NewEmptySlot()));
  EXPECT_EQ(Spell(*f), "P0L: \"a|b\"\n");
}

// Points of a curve as a geometry point carries them.
CalcValue* PointOfCurve(ValuePool& v, CalcValue* points) {
  CalcValue* parameters = v.List({v.Eval(u"0"), v.Eval(u"0"), v.Eval(u"0"), v.Eval(u"1"), v.Eval(u"0")});
  return v.Named(u"pnt", {v.Named(u"curve", {v.List({parameters, points})})});
}

TEST_F(InsertContentTest, PointPictureDrawsTheCurve) {
  ValuePool v;
  CalcValue* two = PointOfCurve(v, v.List({v.Complex(u"0", u"0"), v.Complex(u"4", u"2")}));
  CFormula f(TwoDimensional(), u"");
  ASSERT_EQ(InsertPointPicture(&f, two, PrinterWords{}), 1);
  CEqw5Node* node = f.root->firstChild->next;
  ASSERT_TRUE(node && node->KindCode() == EQW_KIND_BITMAP);
  Cbitmap* p = static_cast<CEqw5NodeBitmap*>(node)->picture;
  ASSERT_EQ(p->width, 66);
  ASSERT_EQ(p->height, 66);
  uint16_t ink = DesktopThemeColour(305), paper = DesktopThemeColour(307);
  ASSERT_NE(ink, paper);
  // (0, 0) maps to pixel (0, 64), (4, 2) to (64, 0): one line across the square.
  for (int32_t x = 1; x < 64; x += 7) EXPECT_EQ(p->GetPixel(x, 64 - x), ink) << x;
  EXPECT_EQ(p->GetPixel(20, 20), paper);
  EXPECT_EQ(p->GetPixel(50, 60), paper);
  EXPECT_EQ(p->GetPixel(65, 30), ink);  // the border
  EXPECT_EQ(p->GetPixel(30, 0), ink);
  // Points on one x map to the middle column.
  CalcValue* vertical = PointOfCurve(v, v.List({v.Complex(u"1", u"0"), v.Complex(u"1", u"5")}));
  CFormula g(TwoDimensional(), u"");
  ASSERT_EQ(InsertPointPicture(&g, vertical, PrinterWords{}), 1);
  Cbitmap* q = static_cast<CEqw5NodeBitmap*>(g.root->firstChild->next)->picture;
  for (int32_t y = 1; y < 64; y += 9) EXPECT_EQ(q->GetPixel(32, y), ink) << y;
  EXPECT_EQ(q->GetPixel(31, 20), paper);
}

TEST_F(InsertContentTest, ValuesThatAreNoCurveInsertNothing) {
  ValuePool v;
  CalcValue* huge = v.Eval(u"9E499");
  CalcValue* cases[] = {
      v.Eval(u"5"),
      v.Named(u"pnt", {}),
      v.Named(u"pnt", {v.Named(u"line", {v.List({v.Eval(u"0"), v.Eval(u"1")})})}),
      PointOfCurve(v, v.List({v.Eval(u"1")})),                       // one point
      PointOfCurve(v, v.List({v.Eval(u"1"), v.Parse(u"\"a\"")})),    // a point that is no number
      PointOfCurve(v, v.List({v.Eval(u"1"), huge})),                 // beyond the double range
      v.Named(u"pnt", {v.Named(u"curve", {v.List({v.List({v.Eval(u"1")}), v.List({v.Eval(u"1"), v.Eval(u"2")})})})}),
  };
  for (CalcValue* c : cases) {
    CFormula f(TwoDimensional(), u"");
    EXPECT_EQ(InsertPointPicture(&f, c, PrinterWords{}), 0);
    EXPECT_EQ(Shape(f), "line\n  text \"|\"\n");
  }
}

}  // namespace
}  // namespace eqwtest
