// Rows on the synthetic font: bracket and power sizes, the balanced text form and its offsets, deep
// copies, and the range of a selection inside a row.
#include <gtest/gtest.h>

#include "core/memory.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/test_nodes.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"

namespace eqwtest {
namespace {


// Runs the layout with a fresh editing context, so nothing carries over from one tree to the next.
// Sizes and positions of nodes are read only after this has run.
void Lay(CEqw5Node* root) {
  LayoutContext c = Editing();
  CEqw5Node::LayoutTree(root, LayoutWindow(), &c);
}

class RowTest : public EqwTest {};

// Size 3: line height 16, text baseline 8, so r = 2 * 16 / 5 = 6.
TEST_F(RowTest, BracketsAndPowersAreSizedByTheRow) {
  struct Case {
    const char16_t* spelling;
    int child;  // index in the root row
    int32_t height;
    int32_t baseline;
    const char* what;
  };
  // With a text of 16/8 and r = 6: "x^[y]" is 16 + 16 - 6 = 26 high with its baseline at 8 + 10 =
  // 18. A bracket around that adds 2 and 1, giving 28/19. In "(x)^[2]" the base is the 18/9
  // bracket, so the power is 18 + 16 - 6 = 28 high and its baseline 9 + 10 = 19.
  const Case cases[] = {
      {u"(x)", 1, 18, 9, "content + 2, baseline + 1"},
      {u"(x)", 3, 18, 9, "the closing one too"},
      {u"((x))", 1, 20, 10, "each enclosing pair 2 taller"},
      {u"((x))", 3, 18, 9, "the inner pair"},
      {u"x^[y]", 1, 26, 18, "power: base + e - r"},
      {u"(x)^[2]", 5, 28, 19, "the power's base is the bracket, not the empty text"},
      {u"(x^[y]", 1, 28, 19, "an unmatched opener spans what follows"},
      {u"x^[y])", 3, 28, 19, "an unmatched closer spans what precedes"},
      {u"(a}", 3, 18, 9, "a brace does not close a parenthesis"},
      {u"(a}", 1, 20, 10, "so the opener spans the brace too"},
  };
  for (const Case& c : cases) {
    CEqw5Node* row = BuildRow(c.spelling);
    Lay(row);
    CEqw5Node* n = row->ChildAt(c.child);
    ASSERT_NE(n, nullptr) << c.what;
    EXPECT_EQ(n->height, c.height) << c.what;
    EXPECT_EQ(n->baseline, c.baseline) << c.what;
    EXPECT_EQ(CheckTree(row), "");
    delete row;
  }
  // The row itself: children side by side on the greatest baseline.
  CEqw5Node* row = BuildRow(u"(x^[y]");
  Lay(row);
  EXPECT_EQ(DumpShape(row), "line\n  text \"\"\n  bracket (\n  text \"x\"\n  power\n    line\n      text \"y\"\n  text \"\"\n");
  EXPECT_EQ(row->baseline, 19);
  EXPECT_EQ(row->height, 28);
  // Empty text 0, bracket 5, "x" 3, power 4, empty text 0. The power adds just its exponent's
  // width, since its base "x" is a sibling in the row and not a child.
  EXPECT_EQ(row->width, 0 + 5 + 3 + 4 + 0);
  // A child's y is the row's baseline less its own, here 19 - 8 = 11, which puts all baselines on
  // one line.
  EXPECT_EQ(row->ChildAt(2)->y, 19 - 8);
  EXPECT_EQ(row->ChildAt(3)->x, 8);
  delete row;
}

TEST_F(RowTest, TextFormBalancesBrackets) {
  struct Case {
    const char16_t* spelling;
    const char16_t* text;
  };
  // A missing opener is added at the front and a missing closer at the end, so "a)b(c" gets one of
  // each. With several openers left, as in "({a", the closers come innermost first. "(}" and "({)"
  // come back unchanged although their kinds differ.
  const Case cases[] = {
      {u")", u"()"},         {u"(", u"()"},          {u"(}", u"(}"},           {u"({)", u"({)"},
      {u"}", u"{}"},         {u"a)b(c", u"(a)b(c)"}, {u"(a))", u"((a))"},      {u"({a", u"({a})"},
      {u"x^[(]", u"x^()"}, {u"", u""},
  };
  for (const Case& c : cases) {
    CEqw5Node* row = BuildRow(c.spelling);
    EXPECT_EQ(TextForm(row), c.text);
    delete row;
  }
  // The added characters count in the offsets.
  CEqw5Node* row = BuildRow(u")x");
  EqwCursor found;
  found.Init(nullptr, 0);
  int32_t count = 0;
  // The form is "()x", so offset 2 lies just before the "x". Without the added opener in the count
  // it would be the position after it.
  EXPECT_EQ(row->LocateTextOffset(2, &count, &found), 1);
  EXPECT_EQ(found.node, NthText(row, 1));
  EXPECT_EQ(found.offset, 0u);
  delete row;
  row = BuildRow(u"(x");
  count = 0;
  // The form is "(x)" and offset 3 lies behind the added closer, where no text node stands. The
  // search fails, and count is left at the full length of the form.
  EXPECT_EQ(row->LocateTextOffset(3, &count, &found), 0);
  EXPECT_EQ(count, 3);
  delete row;
}

TEST_F(RowTest, MatchingBrackets) {
  // A text stands on either side of each bracket, even an empty one, so the brackets have the odd
  // indices 1, 3, 5, 7 and 9. Parentheses and braces are paired independently here, which lets the
  // two pairs cross. The last opener has no partner and gives null.
  CEqw5Node* row = BuildRow(u"(a{b)}(");
  auto* open = AsBracket(row->ChildAt(1));
  EXPECT_EQ(MatchingBracket(open), row->ChildAt(5));
  EXPECT_EQ(MatchingBracket(AsBracket(row->ChildAt(5))), open);
  EXPECT_EQ(MatchingBracket(AsBracket(row->ChildAt(3))), row->ChildAt(7));
  EXPECT_EQ(MatchingBracket(AsBracket(row->ChildAt(9))), nullptr);
  delete row;
}

TEST_F(RowTest, VerticalMovesFromBesideAPowerOrAWhere) {
  CEqw5Node* row = BuildRow(u"ab^[xy]c");
  Lay(row);
  CEqw5Node* ab = NthText(row, 0);
  CEqw5Node* xy = NthText(row, 1);
  CEqw5Node* c = NthText(row, 2);
  struct Case {
    CEqw5Node* node;
    int32_t offset;
    int answer;
    CEqw5Node* to;
  };
  // Only the positions touching the power lead into it: the end of "ab" and the start of "c". One
  // character further away the move answers 0 and the cursor stays in its node.
  const Case up[] = {{ab, 2, 1, xy}, {c, 0, 1, xy}, {ab, 1, 0, ab}, {c, 1, 0, c}};
  for (const Case& k : up) {
    EqwCursor cursor;
    cursor.Init(k.node, k.offset);
    EXPECT_EQ(CEqw5Node::MoveCursorUp(k.node, 0, 0, &cursor), k.answer);
    EXPECT_EQ(cursor.node, k.to);
  }
  EqwCursor cursor;
  cursor.Init(ab, 2);
  EXPECT_EQ(CEqw5Node::MoveCursorDown(ab, 0, 0, &cursor), 0);  // a power is not entered downwards
  delete row;
  // A "where" is entered downwards from either side.
  auto* where = new CEqw5NodeLine(new CEqw5NodeText(u"f"), new TestTemplate(EQW_KIND_WHERE, BuildRow(u"x=1")),
                                  new CEqw5NodeText(u"g"));
  Lay(where);
  // Offset -1 stands for the end of the text, the position right beside the "where".
  cursor.Init(where->firstChild, -1);
  EXPECT_EQ(CEqw5Node::MoveCursorDown(where->firstChild, 0, 0, &cursor), 1);
  EXPECT_EQ(cursor.node, NthText(where, 1));
  delete where;
}

// Left and right through a row visit every caret position once; brackets hold none.
TEST_F(RowTest, HorizontalMovesVisitEveryPosition) {
  CEqw5Node* row = BuildRow(u"ab(c)d^[x]");
  Lay(row);
  // Records each position as the first character of its text ("_" for an empty one) plus the
  // offset, then asks the node holding the caret to move on. The walk ends when a move answers 0,
  // which happens at the ends of the root row.
  auto walk = [&](bool right, EqwCursor start) {
    std::string seen;
    EqwCursor cursor = start;
    // The bound ends the test even if two moves should send the caret back and forth.
    for (int guard = 0; guard < 40; ++guard) {
      seen += TextForm(cursor.node).empty() ? std::string("_") : std::string(1, char(TextForm(cursor.node)[0]));
      seen += std::to_string(cursor.offset) + " ";
      auto* t = AsText(cursor.node);
      int32_t x = t->CharX(cursor.offset), y = 0;
      int moved = right ? cursor.node->LeaveRight(nullptr, x, y, &cursor) : cursor.node->LeaveLeft(nullptr, x, y, &cursor);
      if (!moved) break;
    }
    return seen;
  };
  EqwCursor first, last;
  first.Init(row->firstChild, 0);
  last.Init(row->LastChild(), -1);
  // From a2 the caret goes straight to c0: the bracket between them adds no stop. The end of "d"
  // and the start of the exponent are separate stops, and so is the empty text after the power.
  EXPECT_EQ(walk(true, first), "a0 a1 a2 c0 c1 d0 d1 x0 x1 _0 ");
  EXPECT_EQ(walk(false, last), "_0 x1 x0 d1 d0 c1 c0 a2 a1 a0 ");
  delete row;
}

TEST_F(RowTest, DeepCopyOutlivesItsOriginal) {
  CEqw5Node* row = BuildRow(u"a(b^[c(d)])e");
  // The shape is taken before the original is deleted. A node shared by both trees would be gone
  // by the time the copy is dumped and checked.
  std::string shape = DumpShape(row);
  CEqw5Node* copy = DeepCopy(row);
  delete row;
  EXPECT_EQ(DumpShape(copy), shape);
  EXPECT_EQ(CheckTree(copy), "");
  delete copy;
}

class RangeTest : public EqwTest {
 protected:
  void SetUp() override {
    EqwTest::SetUp();
    formula_ = std::make_unique<CFormula>(Editing(), u"");
  }
  // The formula takes over the row, so the tests of this class do not delete it.
  void Use(const std::u16string& spelling) {
    formula_->ReplaceRoot(BuildRow(spelling));
    formula_->Relayout(LayoutWindow());
  }
  // Text indices count the text nodes of the whole tree in document order, those inside structures
  // included. The order of calls matters: the selection starts where the caret stands, and its end
  // is fetched from the caret after the second move. A failed ASSERT leaves only this helper, and
  // the calling test goes on.
  void Select(int anchorText, int32_t anchorOffset, int endText, int32_t endOffset) {
    formula_->cursor.Set(NthText(formula_->root, anchorText), anchorOffset);
    formula_->StartOrResetSelection();
    formula_->cursor.Set(NthText(formula_->root, endText), endOffset);
    formula_->SetSelectionEndAtCaret();
    formula_->Relayout(LayoutWindow());
    ASSERT_EQ(CheckFormula(*formula_), "");
  }
  // The caller owns the returned buffer, so it is copied before MemFree. Null means that there is
  // no selection.
  std::u16string Selected() {
    char16_t* s = formula_->SelectedText();
    std::u16string out = s ? s : u"(none)";
    MemFree(s);
    return out;
  }
  void TearDown() override {
    // The formula goes first, while what the base fixture set up still stands.
    formula_.reset();
    EqwTest::TearDown();
  }
  std::unique_ptr<CFormula> formula_;
};

TEST_F(RangeTest, ExtentInsideOneText) {
  Use(u"abc");
  Select(0, 1, 0, 3);
  int32_t x, y, w, h;
  formula_->selection->Extent(&x, &y, &w, &h);
  EXPECT_EQ(x, 5);
  // The edges of "abc" are 0, 5, 11 and 18. The extent is one wider than the distance from edge 5
  // to edge 18.
  EXPECT_EQ(w, 18 - 5 + 1);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(h, 16);
  EXPECT_EQ(formula_->selectionWidth, 14);
  EXPECT_EQ(Selected(), u"bc");
}

TEST_F(RangeTest, AnEndInsideAStructureTakesInTheWholeStructure) {
  Use(u"a^[xy]b");
  Select(1, 1, 2, 1);  // from inside the exponent to after it
  auto* range = dynamic_cast<LineRange*>(formula_->selection->range);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->row, formula_->root);
  EXPECT_EQ(range->start.node, NthText(formula_->root, 0));
  EXPECT_EQ(range->start.offset, 1u);
  // The start moved out of the exponent to the end of "a", so the whole power is selected but not
  // its base, which belongs to the text "a".
  EXPECT_EQ(Selected(), u"^xy*b");
  // Made backwards it is the same range.
  Select(2, 1, 1, 1);
  auto* backwards = dynamic_cast<LineRange*>(formula_->selection->range);
  ASSERT_NE(backwards, nullptr);
  EXPECT_EQ(backwards->start.node, NthText(formula_->root, 0));
  EXPECT_EQ(backwards->end.node, NthText(formula_->root, 2));
  EXPECT_EQ(backwards->end.offset, 1u);
  // Both ends in the exponent: the exponent's row makes the range.
  Select(1, 0, 1, 2);
  ASSERT_NE(formula_->selection->range, nullptr);
  EXPECT_EQ(dynamic_cast<LineRange*>(formula_->selection->range)->row, formula_->root->ChildAt(1)->firstChild);
  EXPECT_EQ(Selected(), u"xy");
}

TEST_F(RangeTest, DeleteLeavesTheCaretAtTheStart) {
  struct Case {
    const char16_t* spelling;
    int anchorText;
    int32_t anchorOffset;
    int endText;
    int32_t endOffset;
    const char16_t* after;
    uint32_t caret;
  };
  // In the fourth case "(c" goes and the closer stays behind, so the text form supplies an opener
  // at the front: "(ab)de". In the last one the anchor is inside the exponent, so the whole power
  // goes and the caret lands after "ab".
  const Case cases[] = {
      {u"abcd", 0, 1, 0, 3, u"ad", 1},
      {u"abcd", 0, 3, 0, 1, u"ad", 1},
      {u"ab^[xy]cd", 0, 1, 2, 1, u"ad", 1},
      {u"ab(c)de", 0, 2, 1, 1, u"(ab)de", 2},
      {u"ab(c)de", 0, 2, 2, 1, u"abe", 2},
      {u"ab^[xy]cd", 1, 1, 2, 2, u"ab", 2},
  };
  for (const Case& c : cases) {
    Use(c.spelling);
    CEqw5Node* startText = NthText(formula_->root, std::min(c.anchorText, c.endText));
    Select(c.anchorText, c.anchorOffset, c.endText, c.endOffset);
    formula_->DeleteSelection();
    EXPECT_EQ(formula_->selection, nullptr);
    EXPECT_EQ(TextForm(formula_->root), c.after);
    EXPECT_EQ(formula_->cursor.offset, c.caret);
    // Only a deletion within one text is sure to keep the node. Across several, the remaining
    // texts are joined and another node may be the one that survives.
    if (c.anchorText == c.endText) {
      EXPECT_EQ(formula_->cursor.node, startText);
    }
    formula_->Relayout(LayoutWindow());
    EXPECT_EQ(CheckFormula(*formula_), "");
  }
}

TEST_F(RangeTest, CopyHoldsExactlyTheSelectedPart) {
  Use(u"ab(cd)ef");
  // Selects "d)e", which holds a closer without its opener. The copied tree keeps it that way, and
  // only the text form adds the "(".
  Select(1, 1, 2, 1);
  CEqw5Node* copy = formula_->CopySelectionTree();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(DumpShape(copy), "line\n  text \"d\"\n  bracket )\n  text \"e\"\n");
  EXPECT_EQ(CheckTree(copy), "");
  delete copy;
  char16_t out[4];
  // The form "(d)e" is cut to three characters plus the terminator. Without a selection the same
  // call gives the start of the whole formula, "ab(cd)ef".
  formula_->SelectedOrWholeText(out, 4);  // the terminator counts
  EXPECT_EQ(std::u16string(out), u"(d)");
  formula_->ClearSelection();
  formula_->SelectedOrWholeText(out, 4);
  EXPECT_EQ(std::u16string(out), u"ab(");
  EXPECT_EQ(formula_->SelectedText(), nullptr);
}

}  // namespace
}  // namespace eqwtest
