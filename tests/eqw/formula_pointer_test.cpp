// Touches on formulas: press and drag to scroll, taps, long press and drag to select, display-only
// formulas; documents: empty runs left behind, expressions typed into text, scroll snapping; a key
// between press and release.
#include <gtest/gtest.h>

#include "core/eventloop/windowevent.h"
#include "core/memory.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "tests/eqw/support/document_support.h"
#include "tests/eqw/support/event_script.h"
#include "tests/eqw/support/template_builders.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"

namespace eqwtest {
namespace {

using PointerTest = ScriptTest;

LayoutContext TwoD() { return LayoutContext{1, 1, 1, 0, 0, 0, 3}; }

int Pointer(CFormula& f, Cwindow* w, uint32_t type, int32_t x, int32_t y, int32_t tx = 0, int32_t ty = 0) {
  WindowEvent e;
  e.type = type;
  e.words[0] = PackPoint(x, y);
  e.words[1] = PackPoint(tx, ty);
  int answer = f.HandlePointer(&e, w);
  EXPECT_EQ(CheckFormula(f), "") << "after pointer event " << type;
  return answer;
}


// Where position i of text t lies in the formula's area, in the middle of its line.
void PointOf(CEqw5Node* t, uint32_t i, int32_t* x, int32_t* y) {
  *x = CEqw5Node::XInFormula(t) + AsText(t)->CharX(i);
  *y = CEqw5Node::YInFormula(t) + t->height / 2;
}

class WideFormula : public PointerTest {
 protected:
  void SetUp() override {
    PointerTest::SetUp();
    f_ = std::make_unique<CFormula>(TwoD(), u"");
    f_->ReplaceRoot(R(u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"));
    f_->SetSize(60, 20);
    f_->Relayout(window_.get());
    text_ = f_->cursor.node;
  }
  void TearDown() override {
    f_.reset();
    PointerTest::TearDown();
  }
  std::unique_ptr<CFormula> f_;
  CEqw5Node* text_ = nullptr;
};

TEST_F(WideFormula, PressThenDragScrollsAndPutsTheCaretBack) {
  ASSERT_LT(f_->root->x, 0);  // the caret at the end keeps the end in view
  int32_t x, y;
  PointOf(text_, 50, &x, &y);
  EXPECT_EQ(Pointer(*f_, window_.get(), EVENT_POINTER_DOWN, x, y), 1);
  EXPECT_EQ(f_->cursor.offset, 50u);
  int32_t scroll = f_->root->x;
  EXPECT_EQ(Pointer(*f_, window_.get(), EVENT_DRAG, 0, 0, 10, 0), 1);  // first report: moved (0, 0)
  EXPECT_EQ(f_->cursor.offset, 52u);  // back where it was before the press
  EXPECT_EQ(Pointer(*f_, window_.get(), EVENT_DRAG, 10, 0, 20, 0), 1);
  EXPECT_EQ(f_->root->x, scroll + 10);
  EXPECT_EQ(Pointer(*f_, window_.get(), EVENT_POINTER_UP, x + 20, y), 1);
  EXPECT_EQ(f_->touchState, 5);
  f_->Relayout(window_.get());
  EXPECT_EQ(f_->root->x, scroll + 10);  // the scroll stays
  // A handled key brings the caret back into view.
  WindowEvent typed = MakeTextEvent(u"z");
  EXPECT_EQ(f_->InsertTyped(&typed, window_.get()), 1);
  EXPECT_EQ(f_->touchState, 0);
  EXPECT_NE(f_->root->x, scroll + 10);
  EXPECT_GE(f_->CursorScreenX(), 0);
  EXPECT_LE(f_->CursorScreenX() + 1, 60);
}

TEST_F(WideFormula, DraggingPastTheEdgeDoesNotMoveAndAnswersZero) {
  int32_t x, y;
  PointOf(text_, 52, &x, &y);
  Pointer(*f_, window_.get(), EVENT_POINTER_DOWN, x, y);
  Pointer(*f_, window_.get(), EVENT_DRAG, -5, 0, -5, 0);
  EXPECT_EQ(Pointer(*f_, window_.get(), EVENT_DRAG, -30, 0, -35, 0), 0);  // the end is already in view
}

TEST_F(WideFormula, ATapPlacesTheCaretAndALongPressThenADragSelects) {
  int32_t x, y;
  PointOf(text_, 48, &x, &y);
  EXPECT_EQ(Pointer(*f_, window_.get(), EVENT_TAP, x, y), 1);
  EXPECT_EQ(f_->cursor.offset, 48u);
  // Forwards and backwards from the pressed position give the same range.
  std::string ranges[2];
  for (int backwards = 0; backwards < 2; ++backwards) {
    f_->ClearSelection();
    int32_t from = backwards ? 50 : 46, to = backwards ? 46 : 50;
    int32_t px, py, qx, qy;
    PointOf(text_, from, &px, &py);
    PointOf(text_, to, &qx, &qy);
    Pointer(*f_, window_.get(), EVENT_POINTER_DOWN, px, py);
    EXPECT_EQ(Pointer(*f_, window_.get(), EVENT_LONG_PRESS, px, py), 0);
    EXPECT_EQ(f_->touchState, 3);
    EXPECT_EQ(Pointer(*f_, window_.get(), EVENT_DRAG, qx - px, 0, qx - px, 0), 1);
    EXPECT_EQ(f_->touchState, 4);
    EXPECT_EQ(f_->cursor.offset, uint32_t(to));
    EXPECT_EQ(Pointer(*f_, window_.get(), EVENT_DRAG, 0, 0, qx - px, 0), 0);  // no new position
    char16_t* chosen = f_->SelectedText();
    ranges[backwards] = chosen ? Utf8Text(chosen) : "";
    MemFree(chosen);
    EXPECT_EQ(Pointer(*f_, window_.get(), EVENT_POINTER_UP, qx, qy), 1);
    EXPECT_EQ(f_->touchState, 0);
  }
  EXPECT_EQ(ranges[0], "uvwx");
  EXPECT_EQ(ranges[1], ranges[0]);
  // A long press over the selection clears it.
  int32_t px, py;
  PointOf(text_, 47, &px, &py);
  Pointer(*f_, window_.get(), EVENT_POINTER_DOWN, px, py);
  EXPECT_EQ(Pointer(*f_, window_.get(), EVENT_LONG_PRESS, px, py), 1);
  EXPECT_TRUE(f_->HasNoSelection());
  Pointer(*f_, window_.get(), EVENT_POINTER_UP, px, py);
}

TEST_F(WideFormula, WithoutSelectionALongPressThenADragScrolls) {
  f_->context.selectionAllowed = 0;
  int32_t x, y;
  PointOf(text_, 50, &x, &y);
  Pointer(*f_, window_.get(), EVENT_POINTER_DOWN, x, y);
  Pointer(*f_, window_.get(), EVENT_LONG_PRESS, x, y);
  int32_t scroll = f_->root->x;
  EXPECT_EQ(Pointer(*f_, window_.get(), EVENT_DRAG, 10, 0, 10, 0), 1);
  EXPECT_EQ(f_->touchState, 2);
  EXPECT_EQ(f_->root->x, scroll + 10);
  EXPECT_TRUE(f_->HasNoSelection());
}

TEST_F(PointerTest, TapsGoToTheNearestPosition) {
  CFormula f(TwoD(), u"");
  f.ReplaceRoot(L({T(u"ab"), Frac(R(u"x"), R(u"y")), T(u"c")}));
  f.Relayout(window_.get());
  const struct {
    int text;
    uint32_t offset;
  } cases[] = {{0, 1}, {1, 1}, {2, 0}, {3, 1}, {0, 0}};
  for (const auto& c : cases) {
    CEqw5Node* t = NthText(f.root, c.text);
    int32_t x, y;
    PointOf(t, c.offset, &x, &y);
    EXPECT_EQ(Pointer(f, window_.get(), EVENT_TAP, x, y), 1);
    EXPECT_EQ(f.cursor.node, t) << c.text;
    EXPECT_EQ(f.cursor.offset, c.offset) << c.text;
  }
  EXPECT_TRUE(CFormula::NearestPosition(nullptr, 0, 0).IsNull());
  f.touchState = 1;  // a finger is already down: taps wait
  EXPECT_EQ(Pointer(f, window_.get(), EVENT_TAP, 0, 0), 0);
}

TEST_F(PointerTest, DisplayOnlyFormulasScrollByDrag) {
  CFormula f(Display(), u"");
  f.ReplaceRoot(R(u"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz"));
  f.SetSize(60, 20);
  f.Relayout(window_.get());
  EXPECT_EQ(Pointer(f, window_.get(), EVENT_POINTER_DOWN, 5, 5), 0);
  EXPECT_EQ(f.touchState, 1);
  EXPECT_EQ(Pointer(f, window_.get(), EVENT_DRAG, 10, 0, 10, 0), 0);  // the start is in view already
  EXPECT_EQ(Pointer(f, window_.get(), EVENT_DRAG, -10, 0, 0, 0), 1);
  EXPECT_EQ(f.root->x, -10);
  EXPECT_EQ(Pointer(f, window_.get(), EVENT_TAP, 5, 5), 0);
  EXPECT_EQ(Pointer(f, window_.get(), EVENT_POINTER_UP, 5, 5), 0);
  EXPECT_EQ(f.touchState, 0);
  EXPECT_EQ(Pointer(f, window_.get(), EVENT_DRAG, -10, 0, 0, 0), 0);  // no finger down
}

TEST_F(PointerTest, AKeyThatDeletesThePressedNodeEndsTheTouch) {
  // The press finds the numerator; Backspace there takes the empty fraction away; the release and
  // a drag must not reach the node that went.
  CFormula f(TwoD(), u"");
  f.ReplaceRoot(L({T(u"ab"), Frac(R(u""), R(u"")), T(u"")}));
  f.Relayout(window_.get());
  CEqw5Node* numerator = NthText(f.root, 1);
  int32_t x, y;
  PointOf(numerator, 0, &x, &y);
  EXPECT_EQ(Pointer(f, window_.get(), EVENT_POINTER_DOWN, x, y), 1);
  ASSERT_EQ(f.cursor.node, numerator);
  ASSERT_EQ(f.pressPosition.node, numerator);
  int64_t before = CEqw5Node::LiveNodeCount();
  EXPECT_EQ(Key(f, window_.get(), 19), 1);
  ASSERT_LT(CEqw5Node::LiveNodeCount(), before) << CaretState(f);
  EXPECT_EQ(f.touchState, 0);
  EXPECT_TRUE(f.pressCursor.IsNull());
  EXPECT_TRUE(f.pressPosition.IsNull());
  EXPECT_EQ(Pointer(f, window_.get(), EVENT_POINTER_UP, x, y), 0);
  EXPECT_EQ(Pointer(f, window_.get(), EVENT_DRAG, 3, 0, 3, 0), 0);
  EXPECT_EQ(Pointer(f, window_.get(), EVENT_LONG_PRESS, x, y), 0);
}

// ---- Documents ----

class PointerNoteTest : public NoteTest {
 protected:
  void SetUp() override {
    NoteTest::SetUp();
    screen_ = std::make_unique<Cbitmap>(324, 124);
    window_ = std::make_unique<Cwindow>(screen_.get(), 2, 2, 320, 120);
  }
  void TearDown() override {
    window_.reset();
    screen_.reset();
    NoteTest::TearDown();
  }
  // "ab " "cd" with an empty run glued after "cd", the caret in it.
  std::unique_ptr<CFormula> WithEmptyRun() {
    auto f = Note(u"ab cd");
    CEqw5NodeFormattedText* cd = Run(*f, 1);
    auto* empty = new CEqw5NodeFormattedText(cd->format, 0);
    CEqw5Node::InsertAfter(empty, cd);
    f->cursor.Init(empty, 0);
    f->Relayout(window_.get());
    return f;
  }
  std::unique_ptr<Cbitmap> screen_;
  std::unique_ptr<Cwindow> window_;
};

TEST_F(PointerNoteTest, LeavingAnEmptyRunRemovesIt) {
  auto byKey = WithEmptyRun();
  ASSERT_EQ(Spell(*byKey), "P0L: \"ab\"_ \"cd\" \"|\"\n");
  EXPECT_EQ(Key(*byKey, window_.get(), 7), 1);
  EXPECT_EQ(Spell(*byKey), "P0L: \"ab\"_ \"cd|\"\n");

  auto byTap = WithEmptyRun();
  int32_t x, y;
  PointOf(Run(*byTap, 0), 1, &x, &y);
  EXPECT_EQ(Pointer(*byTap, window_.get(), EVENT_TAP, x, y), 1);
  EXPECT_EQ(Spell(*byTap), "P0L: \"a|b\"_ \"cd\"\n");

  auto byShift = WithEmptyRun();
  EXPECT_EQ(Key(*byShift, window_.get(), 58), 1);
  EXPECT_EQ(Spell(*byShift), "P0L: \"|ab\"_ \"cd\"\n");

  // By press and release elsewhere: the release drops the run the caret was in.
  auto byPress = WithEmptyRun();
  PointOf(Run(*byPress, 0), 1, &x, &y);
  Pointer(*byPress, window_.get(), EVENT_POINTER_DOWN, x, y);
  EXPECT_EQ(Pointer(*byPress, window_.get(), EVENT_POINTER_UP, x, y), 1);
  EXPECT_EQ(Spell(*byPress), "P0L: \"a|b\"_ \"cd\"\n");
}

TEST_F(PointerNoteTest, AnEmptyParagraphStaysWhenTheCaretLeavesIt) {
  auto f = Note(u"ab\n\ncd");
  f->cursor.Init(Run(*f, 1), 0);
  f->Relayout(window_.get());
  ASSERT_EQ(Spell(*f), "P0L: \"ab\"\nP0L: \"|\"\nP0L: \"cd\"\n");
  EXPECT_EQ(Key(*f, window_.get(), 2), 1);
  EXPECT_EQ(Key(*f, window_.get(), 12), 1);
  EXPECT_EQ(Key(*f, window_.get(), 12), 1);
  EXPECT_EQ(Spell(*f), "P0L: \"ab\"\nP0L: \"\"\nP0L: \"|cd\"\n");
}

TEST_F(PointerNoteTest, TwoBackQuotesPutAnExpressionIntoTheText) {
  auto f = Note(u"abcd");
  f->cursor.Init(Run(*f, 0), 2);
  WindowEvent typed = MakeTextEvent(u"``");
  EXPECT_EQ(f->InsertTyped(&typed, window_.get()), 1);
  EXPECT_EQ(CheckFormula(*f), "");
  EXPECT_EQ(f->EntryKind(), 0);
  EXPECT_EQ(Spell(*f), "P0L: \"ab\" <> \"cd\"\n");
  EXPECT_EQ(f->cursor.node->parent->KindCode(), EQW_KIND_LINE);
  typed = MakeTextEvent(u"/");
  EXPECT_EQ(f->InsertTyped(&typed, window_.get()), 1);
  EXPECT_EQ(CheckFormula(*f), "");
  EXPECT_EQ(Spell(*f), "P0L: \"ab\" <()/()> \"cd\"\n");
  EXPECT_EQ(f->cursor.node->parent->parent->KindCode(), EQW_KIND_FRACTION);
  typed = MakeTextEvent(u"`");
  f->cursor.Init(Run(*f, 1), 0);
  EXPECT_EQ(f->InsertTyped(&typed, window_.get()), 1);
  EXPECT_EQ(Spell(*f), "P0L: \"ab\" <()/()> \"`|cd\"\n");
}

TEST_F(PointerNoteTest, ScrollingSnapsToWholeLines) {
  auto f = Note(u"a\nb\nc\nd\ne\nf", 0, 0);
  f->SetSize(100, 20);
  f->Relayout(window_.get());
  CEqw5Node* second = f->root->ChildAt(1)->firstChild;
  int32_t top = CEqw5Node::YInRoot(second), height = second->height;
  ASSERT_GT(height, 8);
  f->root->y = -(top + 8);  // the second line cut by the top edge
  f->SnapScrollUp();
  EXPECT_EQ(f->root->y, -top);
  f->root->y = -(top + 2);
  f->SnapScrollDown();
  EXPECT_EQ(f->root->y, -(top + height));
  // Down by a key on a display-only note: 8 pixels, then the cut line hidden.
  f->root->y = -top;
  EXPECT_EQ(Key(*f, window_.get(), 12), 1);
  EXPECT_EQ(f->root->y, -(top + height));
  EXPECT_EQ(Key(*f, window_.get(), 2), 1);
  EXPECT_EQ(f->root->y, -top);
  // Not a document: nothing to snap.
  CFormula row(Display(), u"");
  row.root->y = -3;
  row.SnapScrollUp();
  EXPECT_EQ(row.root->y, -3);
}

}  // namespace
}  // namespace eqwtest
