// Text nodes on the synthetic font: caret geometry and hit positions, moves through a text,
// placeholders, sizes, the two deletions and the merge with neighbouring texts.
#include <gtest/gtest.h>

#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "eqw/nodes/nodemetrics.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/synthetic_font.h"
#include "tests/eqw/support/test_nodes.h"
#include "tests/eqw/support/tree_dump.h"
#include "ui/fonts/fontengine.h"

namespace eqwtest {
namespace {

class TextNodeTest : public EqwTest {};

// If the font's advances change, this fails and explains the failures of the pixel values below.
TEST_F(TextNodeTest, AdvancesOfTheFontUsedHere) {
  // The cases below rest on these: a 5, b 6, c 7 (a is odd), the box 3.
  EXPECT_EQ(SyntheticAdvance(u'a'), 5);
  EXPECT_EQ(SyntheticAdvance(u'b'), 6);
  EXPECT_EQ(SyntheticAdvance(u'c'), 7);
  EXPECT_EQ(SyntheticAdvance(u'\u25A3'), 3);
}

TEST_F(TextNodeTest, CharIndexAtXAndCharX) {
  CEqw5NodeText t(u"ab");
  Lay(&t, Editing());
  EXPECT_EQ(t.width, 11);
  struct Case {
    int32_t x;
    uint32_t index;
  };
  // The middle of the odd "a" (2.5) rounds up to 3: a tap there lands before it.
  const Case cases[] = {{-5, 0}, {0, 0}, {2, 0}, {3, 0}, {4, 1}, {8, 1}, {9, 2}, {11, 2}, {100, 2}};
  for (const Case& c : cases) EXPECT_EQ(t.CharIndexAtX(c.x), c.index) << "x " << c.x;
  EXPECT_EQ(t.CharX(0), 0);
  EXPECT_EQ(t.CharX(1), 5);
  EXPECT_EQ(t.CharX(2), 11);
  // An offset beyond the last character gives the right edge.
  EXPECT_EQ(t.CharX(9), 11);
}

TEST_F(TextNodeTest, MovesThroughAText) {
  CEqw5NodeText t(u"abc");  // edges 0, 5, 11, 18
  Lay(&t, Editing());
  CEqw5NodeText other(u"x");
  struct Case {
    bool right;  // EnterFromLeft, else EnterFromRight
    int32_t x;
    int answer;
    uint32_t offset;
  };
  // Entering picks the character that contains x, not the nearest edge: x 4 is past the middle of
  // "a" and still gives offset 0. At the full width the two directions differ, 2 from the left and
  // 3 from the right, and each direction refuses an x beyond its own far side.
  const Case fromElsewhere[] = {
      {true, 18, 1, 2},  // at the width: before the last character
      {true, 0, 1, 0},   {true, 5, 1, 1},  {true, 4, 1, 0},
      {true, 19, 0, 0},  // beyond the width with no parent: not placed
      {false, 18, 1, 3}, {false, 40, 1, 3}, {false, 0, 1, 0}, {false, 4, 1, 0}, {false, 5, 1, 1},
      {false, -1, 0, 0},
  };
  for (const Case& c : fromElsewhere) {
    // The caret starts in another node, because a text that already holds it takes the call as a
    // step within itself.
    EqwCursor cur = CursorAt(&other, 0);
    int answer = c.right ? t.EnterFromLeft(c.x, 0, &cur) : t.EnterFromRight(c.x, 0, &cur);
    EXPECT_EQ(answer, c.answer) << (c.right ? "right " : "left ") << c.x;
    if (answer) {
      EXPECT_EQ(cur.node, &t);
      EXPECT_EQ(cur.offset, c.offset) << (c.right ? "right " : "left ") << c.x;
    }
  }
  // With the caret already inside: one step, and nothing at the ends without a parent.
  EqwCursor cur = CursorAt(&t, 1);
  EXPECT_EQ(t.LeaveRight(nullptr, 0, 0, &cur), 1);
  EXPECT_EQ(cur.offset, 2u);
  EXPECT_EQ(t.LeaveLeft(nullptr, 0, 0, &cur), 1);
  EXPECT_EQ(t.LeaveLeft(nullptr, 0, 0, &cur), 1);
  EXPECT_EQ(cur.offset, 0u);
  EXPECT_EQ(t.LeaveLeft(nullptr, 0, 0, &cur), 0);
  cur = CursorAt(&t, -1);
  EXPECT_EQ(t.LeaveRight(nullptr, 0, 0, &cur), 0);
  // Vertical: a text has no second line.
  EXPECT_EQ(t.EnterFromAbove(9, 0, &cur), 0);
  cur = CursorAt(&other, 0);
  EXPECT_EQ(t.EnterFromBelow(9, 0, &cur), 1);
  // x 9 is past the middle of "b", which runs from 5 to 11, so the caret goes to edge 11, offset
  // 2.
  EXPECT_EQ(cur.offset, 2u);
}

TEST_F(TextNodeTest, Placeholders) {
  struct Case {
    const char* what;
    // The lambdas below capture nothing and so convert to this pointer type. The return type has
    // to match exactly, which is why those that create a CEqw5NodeLine cast it to the base class.
    CEqw5Node* (*build)();
    // Counted in document order through all slots. In the fraction case 0 is the text before the
    // template, 1 and 2 are its slots and 3 is the text after it.
    int text;  // which text node of the tree is looked at
    int32_t kindEditing;
    int32_t widthEditing;
  };
  // An empty text shows the box, 3 wide, where something is expected: as the base of a power, in
  // an exponent or in a template slot. Alone at the root, before a bracket, behind a structure or
  // inside a string it stays without width.
  const Case cases[] = {
      {"alone in the root row", [] { return BuildRow(u""); }, 0, 0, 0},
      {"before a power at the root", [] { return BuildRow(u"^[2]"); }, 0, 1, 3},
      {"an empty exponent", [] { return BuildRow(u"x^[]"); }, 1, 1, 3},
      {"before a bracket", [] { return BuildRow(u"(x)"); }, 0, 0, 0},
      {"not first in its row", [] { return BuildRow(u"x^[]"); }, 2, 0, 0},
      {"in a string",
       [] { return static_cast<CEqw5Node*>(new CEqw5NodeLine(new CEqw5NodeText(), new TestTemplate(EQW_KIND_STRING, BuildRow(u"")), new CEqw5NodeText())); },
       1, 0, 0},
      {"in a template slot",
       [] { return static_cast<CEqw5Node*>(new CEqw5NodeLine(new CEqw5NodeText(), new TestTemplate(EQW_KIND_FRACTION, BuildRow(u""), BuildRow(u"")), new CEqw5NodeText())); },
       2, 1, 3},
  };
  for (const Case& c : cases) {
    CEqw5Node* root = c.build();
    auto* t = AsText(NthText(root, c.text));
    ASSERT_NE(t, nullptr) << c.what;
    Lay(root, Editing());
    EXPECT_EQ(t->placeholderKind, c.kindEditing) << c.what;
    EXPECT_EQ(t->width, c.widthEditing) << c.what;
    if (c.kindEditing) {
      // The caret stands in the middle of the box, at 3 / 2 = 1, and not at its left edge.
      EXPECT_EQ(t->CharX(0), c.widthEditing / 2) << c.what;
    }
    // The same tree is laid out a second time, so this also shows that a placeholder set while
    // editing is taken back for display.
    Lay(root, Display());
    EXPECT_EQ(t->placeholderKind, 0) << c.what << " (display)";
    EXPECT_EQ(t->width, 0) << c.what << " (display)";
    delete root;
  }
}

TEST_F(TextNodeTest, LimitDirectionShownAsASign) {
  struct Case {
    const char16_t* direction;
    int32_t kind;
  };
  // The whole text has to match: "11" begins with a "1" but gets no sign. The hyphen and the minus
  // sign U+2212 count as the same direction.
  const Case cases[] = {{u"1", 5}, {u"-1", 6}, {u"\u22121", 6}, {u"0", 7}, {u"2", 0}, {u"11", 0}};
  for (const Case& c : cases) {
    auto* row = new CEqw5NodeLine(new CEqw5NodeText(c.direction));
    // The direction is the second slot. The limit owns both rows, so deleting it at the end frees
    // them too.
    auto* limit = new TestTemplate(EQW_KIND_LIMIT, BuildRow(u"x"), row);
    auto* t = AsText(row->firstChild);
    Lay(limit, Display());
    EXPECT_EQ(t->placeholderKind, c.kind);
    if (c.kind) {
      EXPECT_EQ(t->width, TextWidth(PLACEHOLDER_TEXTS[c.kind], 3));
      // The substitute is one position: either end, whatever the stale widths hold.
      EXPECT_EQ(t->CharIndexAtX(0), 0u);
      // Any x past the sign gives the end of the typed text, for "-1" offset 2, and no offset in
      // between.
      EXPECT_EQ(t->CharIndexAtX(t->width + 1), t->Count());
      EXPECT_EQ(t->CharX(t->Count()), t->width);
      EXPECT_EQ(t->CharX(0), 0);
    }
    // Opposite to the box of an empty slot, which shows while editing and not in display.
    Lay(limit, Editing());
    EXPECT_EQ(t->placeholderKind, 0) << "typed digits show while editing";
    delete limit;
  }
}

TEST_F(TextNodeTest, HeightAndBaselineBySize) {
  CEqw5NodeText t(u"a");
  // Indexed by size. Entry 0 only fills the place, as the loop starts at 1.
  const int32_t baselines[8] = {9, 9, 6, 8, 9, 9, 9, 9};
  for (int32_t size = 1; size < 8; ++size) {
    Lay(&t, Editing(size));
    EXPECT_EQ(t.height, GetLineHeight(size)) << size;
    EXPECT_EQ(t.baseline, baselines[size]) << size;
  }
  // Size -1 follows the setting at each layout.
  core_->persistent.fontSize = 2;
  // The same node is laid out again after the setting changed, so the size must be read from the
  // setting each time and not kept from an earlier layout.
  Lay(&t, Editing(-1));
  EXPECT_EQ(t.height, 12);
  EXPECT_EQ(t.baseline, 6);
  core_->persistent.fontSize = 4;
  Lay(&t, Editing(-1));
  EXPECT_EQ(t.height, 20);
  EXPECT_EQ(t.baseline, 9);
}

TEST_F(TextNodeTest, BackspaceMovesOnlyPositionsAfterTheRemovedCharacter) {
  struct Case {
    int32_t caret;
    int32_t other;
    const char16_t* text;
    uint32_t caretAfter;
    uint32_t otherAfter;
  };
  // Backspace at caret p removes the character at p - 1. With the caret at 2 "b" goes: a position
  // at 3 drops to 2 and one at 2 drops to 1. Offsets are unsigned, so lowering a 0 would give a
  // huge value.
  const Case cases[] = {
      {2, 1, u"ac", 1, 1},  // a position at p - 1 stays
      {2, 3, u"ac", 1, 2},  {2, 2, u"ac", 1, 1}, {1, 0, u"bc", 0, 0},  // offset 0 does not wrap
      {3, 0, u"ab", 2, 0},
  };
  for (const Case& c : cases) {
    CEqw5Node* row = BuildRow(u"abc");
    EqwCursor caret = CursorAt(row->firstChild, c.caret), other = CursorAt(row->firstChild, c.other);
    EqwEditContext edit;
    // The context works on the cursors themselves: Init registers the caret, AddCursor any further
    // position, and a deletion then corrects both in place.
    edit.Init(&caret, nullptr);
    edit.AddCursor(&other);
    EXPECT_EQ(row->firstChild->DeleteBackward(nullptr, &edit), 1);
    EXPECT_EQ(TextForm(row), c.text);
    EXPECT_EQ(caret.offset, c.caretAfter);
    EXPECT_EQ(other.offset, c.otherAfter) << c.caret << "/" << c.other;
    // Any hold taken during the deletion has been given back by the time it returns.
    EXPECT_EQ(caret.hold, 0);
    delete row;
  }
  // Delete mirrors it: the character after the caret goes, positions after it move back.
  CEqw5Node* row = BuildRow(u"abc");
  EqwCursor caret = CursorAt(row->firstChild, 1), other = CursorAt(row->firstChild, 2);
  EqwEditContext edit;
  edit.Init(&caret, nullptr);
  edit.AddCursor(&other);
  // "b" lies after the caret at 1, so the caret keeps its offset while the position at 2 moves
  // back to 1.
  EXPECT_EQ(row->firstChild->DeleteForward(nullptr, &edit), 1);
  EXPECT_EQ(TextForm(row), u"ac");
  EXPECT_EQ(caret.offset, 1u);
  EXPECT_EQ(other.offset, 1u);
  delete row;
}

TEST_F(TextNodeTest, DeletionHandedOnFromANeighbourOnlyMovesTheCaret) {
  CEqw5Node* row = BuildRow(u"ab^[2]c");
  CEqw5Node* exponentText = NthText(row, 1);
  EqwCursor caret = CursorAt(NthText(row, 2), 0);
  EqwEditContext edit;
  edit.Init(&caret, nullptr);
  // The caret stands at the start of "c", with the power before it. This call only carries it to
  // the end of the exponent, as the unchanged text below shows, and yet it answers 1. Deleting
  // starts with the next call.
  EXPECT_EQ(caret.node->DeleteBackward(nullptr, &edit), 1);
  EXPECT_EQ(caret.node, exponentText);
  EXPECT_EQ(caret.offset, 1u);
  EXPECT_EQ(TextForm(row), u"ab^2*c");
  EXPECT_EQ(caret.node->DeleteBackward(nullptr, &edit), 1);
  EXPECT_EQ(TextForm(row), u"ab^()*c");
  // At the start of the structure's first slot the structure goes and the texts join.
  EXPECT_EQ(caret.node->DeleteBackward(nullptr, &edit), 1);
  EXPECT_EQ(TextForm(row), u"abc");
  EXPECT_EQ(DumpShape(row), "line\n  text \"abc\"\n");
  EXPECT_EQ(caret.node, row->firstChild);
  EXPECT_EQ(caret.offset, 2u);
  // Forward from before a structure: the caret goes to the start of its first text.
  delete row;
  row = BuildRow(u"a^[xy]b");
  // The old row is gone, so the caret is set anew before its next use. The context still refers to
  // this same cursor and needs no new Init.
  caret = CursorAt(row->firstChild, -1);
  EXPECT_EQ(caret.node->DeleteForward(nullptr, &edit), 1);
  EXPECT_EQ(caret.node, NthText(row, 1));
  EXPECT_EQ(caret.offset, 0u);
  delete row;
}

TEST_F(TextNodeTest, MergeFromTheMiddle) {
  auto* row = new CEqw5NodeLine(new CEqw5NodeText(u"ab"), new CEqw5NodeText(u"cd"), new CEqw5NodeText(u"ef"));
  CEqw5Node* first = row->ChildAt(0);
  auto* middle = AsText(row->ChildAt(1));
  CEqw5Node* last = row->ChildAt(2);
  EqwCursor caret = CursorAt(last, 1), other = CursorAt(first, 1);
  EqwSelection selection(CursorAt(middle, 0), CursorAt(last, 2));
  EqwEditContext edit;
  edit.Init(&caret, &selection);
  edit.AddCursor(&other);
  int64_t before = CEqw5Node::LiveNodeCount();
  // The node the call is made on survives and takes in both neighbours, so two nodes disappear.
  // Offsets from "ab" keep their value, those from "cd" grow by 2 and those from "ef" by 4: the
  // caret goes from 1 to 5 and the selection's end from 2 to 6.
  middle->MergeAdjacentText(&edit);
  EXPECT_EQ(CEqw5Node::LiveNodeCount(), before - 2);
  EXPECT_EQ(row->ChildCount(), 1);
  EXPECT_EQ(TextForm(row), u"abcdef");
  EXPECT_EQ(caret.node, middle);
  EXPECT_EQ(caret.offset, 5u);
  EXPECT_EQ(other.node, middle);
  EXPECT_EQ(other.offset, 1u);
  EXPECT_EQ(selection.anchor.offset, 2u);
  EXPECT_EQ(selection.end.offset, 6u);
  EXPECT_EQ(selection.end.node, middle);
  EXPECT_EQ(selection.lock, 0);
  delete row;
}

TEST_F(TextNodeTest, TextFormOffsetsAndTheirInverse) {
  CEqw5Node* row = BuildRow(u"ab(cd)");
  CEqw5Node* ab = NthText(row, 0);
  CEqw5Node* cd = NthText(row, 1);
  struct Case {
    uint32_t target;
    CEqw5Node* node;
    uint32_t offset;
  };
  // "ab(cd)": the end of a span is found in that node.
  const Case cases[] = {{0, ab, 0}, {2, ab, 2}, {3, cd, 0}, {5, cd, 2}};
  for (const Case& c : cases) {
    EqwCursor found = CursorAt(nullptr, 0);
    // The count is a running total over the nodes passed, so each search has to start from 0.
    int32_t count = 0;
    EXPECT_EQ(row->LocateTextOffset(c.target, &count, &found), 1) << c.target;
    EXPECT_EQ(found.node, c.node) << c.target;
    EXPECT_EQ(found.offset, c.offset) << c.target;
  }
  EqwCursor found = CursorAt(nullptr, 0);
  int32_t count = 0;
  EXPECT_EQ(row->LocateTextOffset(7, &count, &found), 0);
  // The form has 6 characters. A target beyond them is not found, and the count then tells the
  // full length.
  EXPECT_EQ(count, 6);
  // The opposite direction: while the text is appended, the mark gets the offset at which its
  // cursor falls. "ab(" makes 3, and 1 more inside "cd" gives 4.
  TextMark mark{CursorAt(cd, 1), -1};
  EqwTextBuffer out;
  out.Init();
  row->AppendText(&out, &mark);
  EXPECT_EQ(mark.offset, 4);
  out.Free();
  delete row;
}

TEST_F(TextNodeTest, HitTestFindsTheNearestCaretSlot) {
  CEqw5Node* row = BuildRow(u"ab(cd)");
  Lay(row, Editing());
  struct Case {
    int32_t x, y;
    int text;
    uint32_t offset;
  };
  // "ab" 0-11, "(" 11-16, "cd" 16-29 (c 7, d 3), ")" 29-34.
  const Case cases[] = {{0, 5, 0, 0}, {4, 5, 0, 1}, {12, 5, 0, 2}, {16, 40, 1, 0}, {27, 3, 1, 2}, {33, 5, 2, 0}};
  for (const Case& c : cases) {
    EqwCursor found = CursorAt(nullptr, 0);
    // Starts at the far limit, so the first position looked at is already an improvement. Each
    // better one then replaces both the distance and the cursor.
    int32_t best = EQW_FAR;
    row->FindNearestPosition(c.x, c.y, &found, &best);
    EXPECT_EQ(found.node, NthText(row, c.text)) << c.x << "," << c.y;
    EXPECT_EQ(found.offset, c.offset) << c.x << "," << c.y;
  }
  delete row;
}

}  // namespace
}  // namespace eqwtest
