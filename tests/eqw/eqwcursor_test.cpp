// Positions in a tree as tables: document order, betweenness, offsets from the end, and how the
// edit notifications move the caret and both ends of a selection.
#include <gtest/gtest.h>

#include "eqw/formula/eqwcursor.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "tests/eqw/support/eqw_fixture.h"

namespace eqwtest {
namespace {

EqwCursor At(CEqw5Node* node, int32_t offset) {
  EqwCursor c;
  c.Init(node, 0);
  // Written directly, without the clamping and the counting from the end that Init applies. The
  // tables can thus use a null node, or one that is not a text, with exactly the offset given.
  c.offset = static_cast<uint32_t>(offset);
  return c;
}

class CursorTest : public EqwTest {
 protected:
  void SetUp() override {
    EqwTest::SetUp();
    // "ab" (power: "c") "de", and a second tree "z".
    row_ = BuildRow(u"ab^[c]de");
    other_ = BuildRow(u"z");
    ab_ = NthText(row_, 0);
    c_ = NthText(row_, 1);
    de_ = NthText(row_, 2);
    power_ = row_->ChildAt(1);
    z_ = other_->firstChild;
  }
  void TearDown() override {
    delete row_;
    delete other_;
    EqwTest::TearDown();
  }
  // Only row_ and other_ are owned. The others point into those two trees and are dead once
  // TearDown has deleted them.
  CEqw5Node *row_, *other_, *ab_, *c_, *de_, *power_, *z_;
};

TEST_F(CursorTest, Compare) {
  struct Case {
    EqwCursor a, b;
    int expected;
    const char* what;
  };
  // The answer is -1, 0 or 1 in document order, and 2 for positions in different trees, whichever
  // comes first. A caller must therefore test for 2 before taking a positive answer as "after". 0
  // does not prove equality either: a position on the power and one inside it also compare as 0.
  const Case cases[] = {
      {At(nullptr, 0), At(nullptr, 0), 0, "no node in either"},
      {At(nullptr, 0), At(ab_, 0), -1, "no node in a"},
      {At(ab_, 0), At(nullptr, 0), 1, "no node in b"},
      {At(ab_, 0), At(ab_, 1), -1, "same node"},
      {At(ab_, 1), At(ab_, 1), 0, "same position"},
      {At(de_, 2), At(de_, 0), 1, "same node, after"},
      {At(power_, 0), At(c_, 0), 0, "one inside the other's node"},
      {At(c_, 0), At(power_, 0), 0, "one inside the other's node, swapped"},
      {At(ab_, 2), At(de_, 0), -1, "siblings by index"},
      {At(de_, 0), At(ab_, 2), 1, "siblings by index, after"},
      {At(c_, 1), At(de_, 0), -1, "deeper node walked up"},
      {At(ab_, 0), At(c_, 0), -1, "shallower first"},
      {At(ab_, 0), At(z_, 0), 2, "different trees"},
      {At(z_, 0), At(ab_, 0), 2, "different trees, swapped"},
  };
  for (const Case& c : cases) EXPECT_EQ(EqwCursor::Compare(c.a, c.b), c.expected) << c.what;
  EqwCursor a = At(de_, 1), b = At(ab_, 0);
  // Swaps the two in place so that the earlier one comes first.
  EqwCursor::Order(&a, &b);
  EXPECT_EQ(a.node, ab_);
  EXPECT_EQ(b.node, de_);
}

TEST_F(CursorTest, IsWithin) {
  struct Case {
    EqwCursor p, a, b;
    bool strict, expected;
    const char* what;
  };
  // Three kinds of span: both ends in one text, in two sibling texts, and in texts with different
  // parents, where the start is inside the exponent.
  const EqwCursor one1 = At(ab_, 0), one2 = At(ab_, 2);
  const EqwCursor sib1 = At(ab_, 1), sib2 = At(de_, 1);
  const EqwCursor far1 = At(c_, 0), far2 = At(de_, 1);
  // Strict leaves out both ends and nothing else. Between siblings the rest of the first text, all
  // of the power and the beginning of the second text count as inside. A position without a node
  // or in another tree is outside any span.
  const Case cases[] = {
      {At(ab_, 1), one1, one2, true, true, "one node, inside"},
      {At(ab_, 0), one1, one2, true, false, "one node, at a (strict)"},
      {At(ab_, 0), one1, one2, false, true, "one node, at a"},
      {At(ab_, 2), one1, one2, false, true, "one node, at b"},
      {At(ab_, 2), one1, one2, true, false, "one node, at b (strict)"},
      {At(de_, 0), one1, one2, false, false, "one node, other node"},
      {At(ab_, 1), sib1, sib2, true, false, "siblings, at a (strict)"},
      {At(ab_, 1), sib1, sib2, false, true, "siblings, at a"},
      {At(ab_, 0), sib1, sib2, false, false, "siblings, before a"},
      {At(ab_, 2), sib1, sib2, true, true, "siblings, after a"},
      {At(c_, 0), sib1, sib2, true, true, "siblings, inside a structure between"},
      {At(de_, 0), sib1, sib2, true, true, "siblings, before b"},
      {At(de_, 1), sib1, sib2, true, false, "siblings, at b (strict)"},
      {At(de_, 1), sib1, sib2, false, true, "siblings, at b"},
      {At(de_, 2), sib1, sib2, false, false, "siblings, after b"},
      {At(c_, 0), far1, far2, true, false, "different parents, at a (strict)"},
      {At(c_, 0), far1, far2, false, true, "different parents, at a"},
      {At(c_, 1), far1, far2, true, true, "different parents, inside"},
      {At(de_, 1), far1, far2, false, true, "different parents, at b"},
      {At(de_, 1), far1, far2, true, false, "different parents, at b (strict)"},
      {At(ab_, 2), far1, far2, false, false, "different parents, before a"},
      {At(z_, 0), sib1, sib2, false, false, "different trees"},
      {At(nullptr, 0), sib1, sib2, false, false, "no node"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.p.IsWithin(c.a, c.b, c.strict), c.expected) << c.what;
}

TEST_F(CursorTest, OffsetsFromTheEndAndSteps) {
  struct Case {
    int32_t n;
    uint32_t offset;
  };
  // "ab" has 2 characters. Negative values count from the end, with -1 the position after the last
  // character: 2 + 1 - 1 = 2, and -3 gives 0. Anything further out stops at 0 or 2.
  const Case cases[] = {{0, 0}, {1, 1}, {-1, 2}, {-2, 1}, {-3, 0}, {-4, 0}, {-1000, 0}, {7, 2}};
  for (const Case& c : cases) {
    EqwCursor p = At(ab_, 0);
    p.SetOffset(c.n);
    EXPECT_EQ(p.offset, c.offset) << c.n;
  }
  EqwCursor p = At(de_, 1);
  p.Retreat(5);  // stops at the start instead of wrapping
  EXPECT_EQ(p.offset, 0u);
  p.Advance(9);
  EXPECT_EQ(p.offset, 2u);
  EqwCursor none = At(nullptr, 0);
  // Without a node there is no length to move in, so the offset stays 0.
  none.Advance(3);
  EXPECT_EQ(none.offset, 0u);
  // Set reads negative offsets the same way as SetOffset.
  p.Set(ab_, -1);
  EXPECT_EQ(p.offset, 2u);
}

TEST_F(CursorTest, EmptyParentheses) {
  CEqw5Node* row = BuildRow(u"f()x");
  // The position right after the closing parenthesis finds the empty text between the two. One
  // character further on, or with something between the parentheses, the answer is null.
  EXPECT_EQ(At(NthText(row, 2), 0).EmptyParenthesesText(), NthText(row, 1));
  EXPECT_EQ(At(NthText(row, 2), 1).EmptyParenthesesText(), nullptr);
  CEqw5Node* full = BuildRow(u"f(a)x");
  EXPECT_EQ(At(NthText(full, 2), 0).EmptyParenthesesText(), nullptr);
  delete row;
  delete full;
}

class NotificationTest : public EqwTest {
 protected:
  void SetUp() override {
    EqwTest::SetUp();
    row_ = BuildRow(u"abcd^[xy]ef");
    t_ = NthText(row_, 0);
    x_ = NthText(row_, 1);
    ef_ = NthText(row_, 2);
  }
  void TearDown() override {
    delete row_;
    EqwTest::TearDown();
  }
  // row_ owns the other three, which are its texts in document order.
  CEqw5Node *row_, *t_, *x_, *ef_;
};

TEST_F(NotificationTest, TextChangedMovesCaretAndBothEnds) {
  struct Case {
    bool strict;
    bool toNewNode;
    uint32_t caret, anchor, end;
  };
  // Caret at 2, anchor at 2, end at 3; positions from 2 on move by 1.
  const Case cases[] = {{true, false, 2, 2, 4}, {false, false, 3, 3, 4}, {false, true, 3, 3, 4}};
  for (const Case& c : cases) {
    EqwCursor caret = At(t_, 2);
    EqwSelection selection(At(t_, 2), At(t_, 3));
    EqwEditContext edit;
    edit.Init(&caret, &selection);
    // This only reports a change; the tree keeps its text. Offsets are therefore limited to the
    // characters really there, which is why the expected values go through min. In the third case
    // everything lands in "ef" with its 2 characters, so 3 and 4 both become 2.
    edit.TextChanged(t_, 2, c.strict, 1, c.toNewNode ? ef_ : nullptr);
    CEqw5Node* moved = c.toNewNode ? ef_ : t_;
    EXPECT_EQ(caret.offset, std::min<uint32_t>(c.caret, TextCount(caret.node)));
    EXPECT_EQ(selection.anchor.offset, std::min<uint32_t>(c.anchor, TextCount(selection.anchor.node)));
    EXPECT_EQ(selection.end.node, moved);
    if (!c.strict) {
      EXPECT_EQ(caret.node, moved);
    }
    // The range is rebuilt along with the ends and is null when they coincide, as happens in the
    // third case.
    EXPECT_EQ(selection.range != nullptr, !selection.anchor.Equals(selection.end));
  }
}

TEST_F(NotificationTest, RemovalsGiveTheReplacement) {
  EqwCursor caret = At(x_, 1);
  EqwSelection selection(At(x_, 0), At(ef_, 1));
  EqwEditContext edit;
  edit.Init(&caret, &selection);
  // The caret and the anchor are inside the power and both go to the end of "abcd". The end lies
  // in "ef", so the selection still spans something and keeps a range.
  edit.SubtreeRemoved(row_->ChildAt(1), At(t_, 4));
  EXPECT_EQ(caret.node, t_);
  EXPECT_EQ(caret.offset, 4u);
  EXPECT_EQ(selection.anchor.node, t_);
  EXPECT_EQ(selection.end.node, ef_);  // outside the subtree: stays
  ASSERT_NE(selection.range, nullptr);

  // A range: everything from t@1 to ef@1 (not strict) goes to t@1.
  EqwCursor inside = At(ef_, 0), after = At(ef_, 2);
  EqwEditContext range;
  range.Init(&inside, nullptr);
  range.AddCursor(&after);
  // ef@0 lies in the range and goes to t@1. ef@2 lies behind it and keeps its offset: this call
  // does not shift positions after the removed part, even in the same text.
  range.RangeRemoved(At(t_, 1), At(ef_, 1), false, At(t_, 1));
  EXPECT_EQ(inside.node, t_);
  EXPECT_EQ(inside.offset, 1u);
  EXPECT_EQ(after.node, ef_);
  EXPECT_EQ(after.offset, 2u);
  // The replacement may be one of the moving positions themselves.
  EqwCursor self = At(ef_, 1);
  EqwEditContext selfEdit;
  selfEdit.Init(&self, nullptr);
  // As the range is not strict, self at its end is moved too, and to its own value. It must come
  // out unchanged.
  selfEdit.RangeRemoved(At(t_, 1), self, false, self);
  EXPECT_EQ(self.node, ef_);
  EXPECT_EQ(self.offset, 1u);
}

TEST_F(NotificationTest, HeldPositionsWaitForRelease) {
  EqwCursor caret = At(ef_, 2);
  EqwSelection selection(At(ef_, 0), At(ef_, 2));
  EqwEditContext edit;
  edit.Init(&caret, &selection);
  // Until Release offsets may point beyond the text, which lets an edit report a change while the
  // text does not yet have its new length.
  edit.Hold();
  edit.TextChanged(ef_, 0, false, 5, nullptr);
  EXPECT_EQ(caret.offset, 7u);  // beyond the 2 characters, not clamped yet
  EXPECT_EQ(selection.end.offset, 7u);
  EXPECT_EQ(selection.lock, 1);
  // Gives back the hold on the caret and the lock on the selection, then clamps. The anchor had
  // moved from 0 to 5 and the end to 7; both come down to 2, the length of "ef".
  edit.Release();
  EXPECT_EQ(caret.offset, 2u);
  EXPECT_EQ(caret.hold, 0);
  EXPECT_EQ(selection.end.offset, 2u);
  EXPECT_EQ(selection.anchor.offset, 2u);
  EXPECT_EQ(selection.lock, 0);
  EXPECT_EQ(selection.range, nullptr);  // both ends now equal
}

TEST_F(NotificationTest, BackwardsSelectionGivesTheForwardRange) {
  EqwSelection forward(At(t_, 1), At(x_, 1));
  // The anchor stays behind the end here; only the range is put into document order.
  EqwSelection backward(At(x_, 1), At(t_, 1));
  auto* f = dynamic_cast<LineRange*>(forward.range);
  auto* b = dynamic_cast<LineRange*>(backward.range);
  ASSERT_NE(f, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(f->start.Equals(b->start));
  EXPECT_TRUE(f->end.Equals(b->end));
  // x@1 is inside the exponent, so the end of the range moves up to the root row, to the start of
  // the text after the power.
  EXPECT_EQ(f->end.node, ef_);  // the power is taken in whole
  EXPECT_EQ(f->end.offset, 0u);
}

}  // namespace
}  // namespace eqwtest
