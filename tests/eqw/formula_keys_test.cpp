// Keys on formulas: caret moves that keep their column or baseline, line edges, pages, scrolling
// display-only formulas, deletion, the sign key, escape, on and enter.
#include <gtest/gtest.h>

#include "core/calcstate.h"
#include "core/eventloop/windowevent.h"
#include "core/currentsettings.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "tests/eqw/support/document_support.h"
#include "tests/eqw/support/event_script.h"
#include "tests/eqw/support/template_builders.h"
#include "tests/eqw/support/tree_checker.h"
#include "ui/display/desktop.h"
#include "ui/menubar/menubar.h"

namespace eqwtest {
namespace {

using KeysTest = ScriptTest;

constexpr int LEFT_KEY = 7, RIGHT_KEY = 8, UP_KEY = 2, DOWN_KEY = 12;

LayoutContext TwoD() { return LayoutContext{1, 1, 1, 0, 0, 0, 3}; }


// A column of three cells: the rows given, each as a tree.
CEqw5Node* Column(CEqw5Node* a, CEqw5Node* b, CEqw5Node* c) {
  CEqw5NodeMatrix* m = NewMatrix(false, 1, 3);
  CEqw5Node* cells[] = {a, b, c};
  for (int r = 0; r < 3; ++r) {
    CEqw5Node* old = m->CellAt(r, 0);
    CEqw5Node::InsertBefore(cells[r], old);
    delete old;
  }
  return L({T(u""), m, T(u"")});
}

TEST_F(KeysTest, DownKeepsTheColumnAcrossShorterRowsAndOutOfAFraction) {
  struct {
    CEqw5Node* (*tree)();
    int start;  // the first "abcdef" among the texts
    int presses;
  } cases[] = {
      {[] { return Column(R(u"abcdef"), R(u"x"), R(u"abcdef")); }, 1, 2},
      {[] { return Column(L({T(u""), Frac(R(u"abcdef"), R(u"x")), T(u"")}), R(u"y"), R(u"abcdef")); }, 2, 3},
  };
  for (auto& c : cases) {
    CFormula f(TwoD(), u"");
    f.ReplaceRoot(c.tree());
    CEqw5Node* first = NthText(f.root, c.start);
    f.cursor.Init(first, 5);
    f.Relayout(window_.get());
    int32_t column = CEqw5Node::XInRoot(first) + AsText(first)->CharX(5);
    for (int i = 0; i < c.presses; ++i) EXPECT_EQ(Key(f, window_.get(), DOWN_KEY), 1) << i << " " << CaretState(f);
    CEqw5Node* last = CEqw5Node::FindLastText(f.root->ChildAt(1));
    ASSERT_EQ(f.cursor.node, last) << CaretState(f);
    // The last row lies under the first one: the caret comes back to the same column.
    EXPECT_EQ(CEqw5Node::XInRoot(last) + AsText(last)->CharX(f.cursor.offset), column) << CaretState(f);
    EXPECT_EQ(f.cursor.offset, 5u);
    EXPECT_EQ(Key(f, window_.get(), DOWN_KEY), 0);  // nothing below
    // Up again retraces the column.
    for (int i = 0; i < c.presses; ++i) Key(f, window_.get(), UP_KEY);
    EXPECT_EQ(f.cursor.node, first);
    EXPECT_EQ(f.cursor.offset, 5u);
  }
}

TEST_F(KeysTest, SidewaysMovesKeepTheBaselineTheyStartedOn) {
  // From the numerator out to the left and back: the caret returns to the numerator, not to the
  // denominator that the row's own baseline picks.
  CFormula f(TwoD(), u"");
  f.ReplaceRoot(L({T(u"a"), Frac(R(u"b"), R(u"c")), T(u"d")}));
  CEqw5Node* numerator = NthText(f.root, 1);
  f.cursor.Init(numerator, 0);
  f.Relayout(window_.get());
  EXPECT_EQ(Key(f, window_.get(), LEFT_KEY), 1);
  EXPECT_EQ(CaretState(f), "a|*(b/c)d line.0");
  EXPECT_EQ(Key(f, window_.get(), RIGHT_KEY), 1);
  EXPECT_EQ(f.cursor.node, numerator) << CaretState(f);
  // A fresh series from the row starts on the row's baseline.
  f.cursor.Init(NthText(f.root, 0), 1);
  f.moveAxis = 0;
  EXPECT_EQ(Key(f, window_.get(), RIGHT_KEY), 1);
  EXPECT_EQ(f.cursor.node, NthText(f.root, 2)) << CaretState(f);
}

TEST_F(KeysTest, ScriptedMoves) {
  const Case cases[] = {
      {"text \"12\"\nkey 7\nkey 7", 1, "|12 line.0"},
      {"text \"12\"\nkey 7\nkey 7\nkey 7", 0, "|12 line.0"},
      {"text \"12\"\nkey 8", 0, "12| line.0"},
      {"text \"1+\"\ntext \"/\"\ntext \"2\"\nkey 58", 1, "|1+2/() line.0"},
      {"text \"1+\"\ntext \"/\"\ntext \"2\"\nkey 58\nkey 59", 1, "1+2/()| line.2"},
      {"text \"12\"\nkey 58\nkey 58", 0, "|12 line.0"},
      // Shift up and down are the document's; elsewhere they are left to the owner.
      {"text \"12\"\nkey 53", 0, "12| line.0"},
      {"text \"12\"\nkey 19", 1, "1| line.0"},
      {"text \"12\"\nkey 7\nkey 70", 1, "1| line.0"},
      {"key 19", 0, "| line.0"},
      {"text \"12.5π\"\nkey 27", 1, "−12.5π| line.0"},
      {"text \"12.5π\"\nkey 27\nkey 27", 1, "12.5π| line.0"},
      {"text \"x+12\"\nkey 27", 1, "x+−12| line.0"},
      {"text \"12\"\nkey 7\nkey 7\nkey 27", 1, "−|12 line.0"},
      {"text \"2∞\"\nkey 27", 1, "−2∞| line.0"},
      {"text \"12\"\nkey 55", 1, "| line.0"},
      {"text \"12\"\nkey 4", 1, "| line.0"},
      {"key 4", 0, "| line.0"},
      {"text \"12\"\nkey 30", 0, "12| line.0"},
      {"text \"12\"\nkey 46", 1, "| line.0"},
      {"key 99", 0, "| line.0"},
  };
  for (const Case& c : cases) Run(c, TwoD());
}

TEST_F(KeysTest, TheSignKeyFollowsTheDecimalMark) {
  Run({"text \"12,5\"\nkey 27", 1, "12,−5| line.0"}, TwoD());
  SetCurrentNumberFormatWord(1);  // the decimal comma
  Run({"text \"12,5\"\nkey 27", 1, "−12,5| line.0"}, TwoD());
  SetCurrentNumberFormatWord(0);
}

TEST_F(KeysTest, TheSignKeyLeavesMatrixHandlesAlone) {
  Run({"text \"[\"\nkey 8\nkey 27", 0, "[] @-1 line.1 matrix.1"}, TwoD());
}

TEST_F(KeysTest, EscapeClearsASelectionFirstAndPopsATemporaryKeySetBeforeThat) {
  CFormula f(TwoD(), u"");
  PlayScript(&f, window_.get(), "text \"12\"");
  f.SelectAll();
  Cmenu bar(nullptr);
  core_->menuBar = &bar;
  SoftKeySet temporary;
  temporary.stateMask = SOFT_KEYS_TEMPORARY;
  bar.SetKeySet(&temporary, 1);
  EXPECT_EQ(Key(f, window_.get(), 4), 1);
  EXPECT_EQ(bar.KeySet().stateMask & SOFT_KEYS_TEMPORARY, 0u);
  EXPECT_FALSE(f.HasNoSelection());
  EXPECT_EQ(Key(f, window_.get(), 4), 1);
  EXPECT_TRUE(f.HasNoSelection());
  EXPECT_FALSE(f.IsEmpty());
  // The on key waits while a temporary set is up.
  bar.SetKeySet(&temporary, 1);
  EXPECT_EQ(Key(f, window_.get(), 46), 0);
  EXPECT_FALSE(f.IsEmpty());
  core_->menuBar = nullptr;
}

TEST_F(KeysTest, OnAnEmptyFormulaClearsTheAlphaBytes) {
  CFormula f(TwoD(), u"");
  core_->alpha = core_->alphaLock = core_->lowerCase = 1;
  core_->shift = 1;
  EXPECT_EQ(Key(f, window_.get(), 46), 0);  // no focused window to cancel
  EXPECT_EQ(core_->alpha + core_->alphaLock + core_->lowerCase, 0);
  EXPECT_EQ(core_->shift, 1);
}

TEST_F(KeysTest, OnAnEmptyFormulaAsksTheFocusedWindowToCancel) {
  CDesktop desktop(320, 240);
  gDesktop = &desktop;
  Cwindow focused(&desktop, 0, 0, 100, 40);
  static int calls;
  calls = 0;
  focused.cancelHook = [](Cwindow* origin) {
    ++calls;
    return int32_t(origin != nullptr);
  };
  desktop.SetFocus(&focused);
  CFormula f(TwoD(), u"");
  EXPECT_EQ(Key(f, window_.get(), 46), 1);
  EXPECT_EQ(calls, 1);
  PlayScript(&f, window_.get(), "text \"1\"");
  EXPECT_EQ(Key(f, window_.get(), 46), 1);  // a non-empty one is cleared instead
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(f.IsEmpty());
  desktop.SetFocus(nullptr);
  gDesktop = nullptr;
}

TEST_F(KeysTest, AKeyThatCannotMoveBringsAScrolledCaretBack) {
  CFormula f(TwoD(), u"");
  PlayScript(&f, window_.get(), "text \"12\"\nkey 7\nkey 7");
  f.SetScrollYPinned(-30, true);
  EXPECT_EQ(f.touchState, 5);
  EXPECT_EQ(Key(f, window_.get(), LEFT_KEY), 1);
  EXPECT_EQ(f.touchState, 0);
  EXPECT_EQ(f.root->y, 0);
  EXPECT_EQ(Key(f, window_.get(), LEFT_KEY), 0);
}

TEST_F(KeysTest, DisplayOnlyFormulasScroll) {
  CFormula f(Display(), u"");
  f.ReplaceRoot(R(u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"));
  f.SetSize(40, 10);
  f.Relayout(window_.get());
  ASSERT_GT(f.root->width, 40);
  EXPECT_EQ(Key(f, window_.get(), RIGHT_KEY), 1);
  EXPECT_EQ(f.root->x, -8);
  EXPECT_EQ(Key(f, window_.get(), 59), 1);
  EXPECT_EQ(f.root->x, 40 - f.root->width);
  EXPECT_EQ(Key(f, window_.get(), 59), 0);  // already at the end
  EXPECT_EQ(Key(f, window_.get(), 58), 1);
  EXPECT_EQ(f.root->x, 0);
  EXPECT_EQ(Key(f, window_.get(), 104), 0);  // pages move carets only
  EXPECT_EQ(Key(f, window_.get(), 19), 0);   // no editing
  f.SetSize(0, 0);
  EXPECT_EQ(Key(f, window_.get(), 58), 0);
}

TEST_F(KeysTest, EnterTypesALineFeedOnlyInDocuments) {
  CFormula row(TwoD(), u"12");
  EXPECT_EQ(Key(row, window_.get(), 30), 0);
  CFormula note(NoteState(0), u"ab cd");
  note.Relayout(window_.get());
  note.cursor.Init(NthText(note.root, 0), -1);
  EXPECT_EQ(Key(note, window_.get(), 30), 1);
  // The space after "ab" stays before "cd".
  EXPECT_EQ(Spell(note), "P0L: \"ab\"\nP0L: \"|\"_ \"cd\"\n");
  // Shift down and up: the document's last and first positions; shift left and right: the line's.
  EXPECT_EQ(Key(note, window_.get(), 63), 1);
  EXPECT_EQ(Spell(note), "P0L: \"ab\"\nP0L: \"\"_ \"cd|\"\n");
  EXPECT_EQ(Key(note, window_.get(), 58), 1);
  EXPECT_EQ(Spell(note), "P0L: \"ab\"\nP0L: \"|\"_ \"cd\"\n");
  EXPECT_EQ(Key(note, window_.get(), 53), 1);
  EXPECT_EQ(Spell(note), "P0L: \"|ab\"\nP0L: \"\"_ \"cd\"\n");
  EXPECT_EQ(Key(note, window_.get(), 59), 1);
  EXPECT_EQ(Spell(note), "P0L: \"ab|\"\nP0L: \"\"_ \"cd\"\n");
  // Escape in a document is its owner's.
  EXPECT_EQ(Key(note, window_.get(), 4), 0);
  EXPECT_EQ(Key(note, window_.get(), 46), 0);
}

TEST_F(KeysTest, PagesMoveTheRootAndTheCaret) {
  CFormula f(NoteState(0), u"a\nb\nc\nd\ne\nf\ng\nh");
  f.SetSize(100, 30);
  f.cursor.Init(CEqw5Node::FindFirstText(f.root), 0);
  f.Relayout(window_.get());
  ASSERT_EQ(f.root->y, 0);
  std::string before = Spell(f);
  EXPECT_EQ(Key(f, window_.get(), 114), 1);
  EXPECT_LT(f.root->y, 0);
  EXPECT_NE(Spell(f), before);
  EXPECT_EQ(Key(f, window_.get(), 104), 1);
  EXPECT_EQ(Spell(f), before);
  EXPECT_EQ(f.root->y, 0);
  EXPECT_EQ(Key(f, window_.get(), 104), 0);  // the first line already
}

}  // namespace
}  // namespace eqwtest
