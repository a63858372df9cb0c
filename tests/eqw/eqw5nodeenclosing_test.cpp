// The nodes that enclose one row (absolute value, quotes, strings, units, containers) and the
// bracket's own moves: text forms and their offsets, boxes on the synthetic font, placeholders,
// serialized forms with the reader's shape checks, and the family's shared row operations.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "core/currentsettings.h"
#include "eqw/formula/eqwcursor.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodeenclosing.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "eqw/nodes/mathnode.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"

namespace eqwtest {
namespace {

using Maker = std::function<CEqw5Node*(CEqw5Node*)>;

// A row holding only node, between two empty texts.
CEqw5Node* Alone(CEqw5Node* node) {
  // The row takes the node into its tree, so a test that deletes the row deletes the node as well.
  // The leading empty text is text 0, which is why the tests below find the first text inside the
  // node at NthText(row, 1).
  auto* row = new CEqw5NodeLine(new CEqw5NodeText(), node, new CEqw5NodeText());
  return row;
}

// The number format word is global state that one test sets to 1. It goes back to 0 here, even
// after a failed assertion, because the argument separator depends on it and later tests would
// otherwise see a semicolon.
class EnclosingTest : public EqwTest {
 protected:
  void TearDown() override {
    SetCurrentNumberFormatWord(0);
    EqwTest::TearDown();
  }
};

// The name only labels failures. The maker receives the row built from inner and returns the node
// around it, and text is the expected form of that node when it stands alone in a row.
struct FormCase {
  const char* name;
  Maker make;
  const char16_t* inner;
  const char16_t* text;
};

// The table drives the text form, clone and read-back tests, so a new case must hold in all of
// them. In the last two cases a character of 0 stands for no bracket and adds no unit: '{' with 0
// around k gives "{k", and 0 with 0 gives just "k".
const FormCase FORM_CASES[] = {
    {"abs", [](CEqw5Node* r) { return new CEqw5NodeAbs(r); }, u"x+1", u"ABS(x+1)"},
    {"empty abs", [](CEqw5Node* r) { return new CEqw5NodeAbs(r); }, u"", u"ABS()"},
    {"quote", [](CEqw5Node* r) { return new CEqw5NodeQuote(r); }, u"a+b", u"'a+b'"},
    {"back quote", [](CEqw5Node* r) { return new CEqw5NodeBackQuote(r); }, u"x", u"`x`"},
    {"string", [](CEqw5Node* r) { return new CEqw5NodeString(r); }, u"ab", u"\"ab\""},
    {"unit", [](CEqw5Node* r) { return new CEqw5NodeUnit(r); }, u"m/s", u"_(m/s)"},
    {"parentheses", [](CEqw5Node* r) { return new CEqw5NodeContainer(u'(', u')', r); }, u"a(b)", u"(a(b))"},
    {"square", [](CEqw5Node* r) { return new CEqw5NodeContainer(u'[', u']', r); }, u"1,2", u"[1,2]"},
    {"opening only", [](CEqw5Node* r) { return new CEqw5NodeContainer(u'{', 0, r); }, u"k", u"{k"},
    {"no characters", [](CEqw5Node* r) { return new CEqw5NodeContainer(0, 0, r); }, u"k", u"k"},
};

TEST_F(EnclosingTest, TextFormsAndTheirOffsets) {
  for (const FormCase& c : FORM_CASES) {
    CEqw5Node* row = Alone(c.make(BuildRow(c.inner)));
    std::u16string text = TextForm(row);
    EXPECT_EQ(text, c.text) << c.name;
    // Every caret position maps to its offset through the mark, and back through LocateTextOffset.
    std::vector<int32_t> offsets;
    // NthText gives null once n passes the last text, and that ends the loop.
    for (int n = 0; CEqw5Node* t = NthText(row, n); ++n) {
      // The bound is inclusive because the caret can also stand behind the last unit. An empty
      // text therefore still has one position, 0.
      for (uint32_t i = 0; i <= TextCount(t); ++i) {
        // The offset starts at -1 and AppendText fills it in when it writes the marked position,
        // so a value still negative afterwards means that the caret was never reached.
        TextMark mark{CursorAt(t, int32_t(i)), -1};
        EqwTextBuffer out;
        out.Init();
        row->AppendText(&out, &mark);
        out.Free();
        ASSERT_GE(mark.offset, 0) << c.name;
        offsets.push_back(mark.offset);
        EqwCursor found = CursorAt(nullptr, 0);
        int32_t count = 0;
        ASSERT_EQ(row->LocateTextOffset(uint32_t(mark.offset), &count, &found), 1) << c.name << " " << mark.offset;
        TextMark again{found, -1};
        out.Init();
        row->AppendText(&out, &again);
        out.Free();
        // Offsets are compared, not cursors, since two carets can share one offset. In the
        // container without characters, the end of the empty text before it and the start of "k"
        // are both offset 0, so the search may return either.
        EXPECT_EQ(again.offset, mark.offset) << c.name;
      }
    }
    // The literals count: the offset past the end is the length and finds nothing.
    EqwCursor found = CursorAt(nullptr, 0);
    int32_t count = 0;
    // A failed search still leaves in count the units it passed. For "ABS(x+1)" the length is 8,
    // so asking for 9 returns 0 with count at 8.
    EXPECT_EQ(row->LocateTextOffset(uint32_t(text.size()) + 1, &count, &found), 0) << c.name;
    EXPECT_EQ(count, int32_t(text.size())) << c.name;
    // The last caret visited is in the empty text behind the node, so its offset must include the
    // closing literal.
    EXPECT_EQ(offsets.back(), int32_t(text.size())) << c.name;
    delete row;
  }
}

TEST_F(EnclosingTest, InnerOffsetsSkipThePrefix) {
  // "ABS(" is 4 units: offset 5 is after the x; "_(" is 2: offset 2 is the unit's start, but a
  // unit name the language reads as it stands is written "_m": offset 1.
  CEqw5Node* abs = Alone(new CEqw5NodeAbs(BuildRow(u"xy")));
  EqwCursor found = CursorAt(nullptr, 0);
  int32_t count = 0;
  ASSERT_EQ(abs->LocateTextOffset(5, &count, &found), 1);
  EXPECT_EQ(found.node, NthText(abs, 1));
  EXPECT_EQ(found.offset, 1u);
  delete abs;
  // The second value is the length of the prefix, and so the offset of the first caret inside the
  // unit: 1 for "_m" and 2 for "_(xy)".
  for (auto [name, start] : {std::pair{u"m", 1}, std::pair{u"xy", 2}}) {
    CEqw5Node* unit = Alone(new CEqw5NodeUnit(BuildRow(name)));
    EXPECT_EQ(TextForm(unit), start == 1 ? u"_m" : u"_(xy)");
    found = CursorAt(nullptr, 0);
    count = 0;
    ASSERT_EQ(unit->LocateTextOffset(start, &count, &found), 1);
    EXPECT_EQ(found.node, NthText(unit, 1));
    EXPECT_EQ(found.offset, 0u);
    delete unit;
  }
}

// Boxes on the synthetic font (advance 3 + code % 5): "'" 7, "`" 4, "\"" 7, "_" 3, "[" 4, "]" 6.
TEST_F(EnclosingTest, BoxesWhileEditingAndDisplayed) {
  // childX and childY place the inner row within the node. dw, dh and db are what the node adds to
  // that row's width, height and baseline, so the same numbers hold for rows of different sizes.
  struct Case {
    const char* name;
    Maker make;
    bool editing;
    int32_t childX, childY, dw, dh, db;  // the node against its row
  };
  // Parentheses and braces take 5 on their side and add 1 above and 1 below, while square brackets
  // take their font advance and add no height. One curved side is enough for the extra height: "(
  // ]" is 5 + 6 = 11 wide and 2 higher. An edited unit shows its parentheses, so its row starts at
  // 3 + 5 = 8 and the total is 8 + 5 = 13; displayed, only the 3 of "_" remains.
  const Case cases[] = {
      {"abs", [](CEqw5Node* r) { return new CEqw5NodeAbs(r); }, true, 3, 1, 6, 2, 1},
      {"quote", [](CEqw5Node* r) { return new CEqw5NodeQuote(r); }, false, 7, 0, 14, 0, 0},
      {"back quote", [](CEqw5Node* r) { return new CEqw5NodeBackQuote(r); }, false, 4, 0, 8, 0, 0},
      {"string", [](CEqw5Node* r) { return new CEqw5NodeString(r); }, true, 7, 0, 14, 0, 0},
      {"unit edited", [](CEqw5Node* r) { return new CEqw5NodeUnit(r); }, true, 8, 1, 13, 2, 1},
      {"unit displayed", [](CEqw5Node* r) { return new CEqw5NodeUnit(r); }, false, 3, 0, 3, 0, 0},
      {"( )", [](CEqw5Node* r) { return new CEqw5NodeContainer(u'(', u')', r); }, false, 5, 1, 10, 2, 1},
      {"{ }", [](CEqw5Node* r) { return new CEqw5NodeContainer(u'{', u'}', r); }, true, 5, 1, 10, 2, 1},
      {"[ ]", [](CEqw5Node* r) { return new CEqw5NodeContainer(u'[', u']', r); }, false, 4, 0, 10, 0, 0},
      {"( ]", [](CEqw5Node* r) { return new CEqw5NodeContainer(u'(', u']', r); }, false, 5, 1, 11, 2, 1},
      {"[ }", [](CEqw5Node* r) { return new CEqw5NodeContainer(u'[', u'}', r); }, false, 4, 1, 9, 2, 1},
      {"0 0", [](CEqw5Node* r) { return new CEqw5NodeContainer(0, 0, r); }, false, 0, 0, 0, 0, 0},
      {"( 0", [](CEqw5Node* r) { return new CEqw5NodeContainer(u'(', 0, r); }, false, 5, 1, 5, 2, 1},
  };
  for (const Case& c : cases) {
    for (const char16_t* inner : {u"ab", u"x^[2]"}) {
      CEqw5Node* node = c.make(BuildRow(inner));
      CEqw5Node* row = Alone(node);
      Lay(row, c.editing ? Editing() : Display());
      CEqw5Node* child = node->firstChild;
      EXPECT_EQ(child->x, c.childX) << c.name;
      EXPECT_EQ(child->y, c.childY) << c.name;
      EXPECT_EQ(node->width, child->width + c.dw) << c.name;
      EXPECT_EQ(node->height, child->height + c.dh) << c.name;
      EXPECT_EQ(node->baseline, child->baseline + c.db) << c.name;
      delete row;
    }
  }
}

// The placeholder is set by layout and belongs to the editing mode: laying out the same tree for
// display clears it again. It never enters the text form, which stays "ABS()" while it is shown.
TEST_F(EnclosingTest, EmptySlotsShowTheirPlaceholderExceptInAString) {
  CEqw5Node* abs = Alone(new CEqw5NodeAbs(BuildRow(u"")));
  Lay(abs, Editing());
  EXPECT_EQ(AsText(NthText(abs, 1))->placeholderKind, 1);
  EXPECT_EQ(TextForm(abs), u"ABS()");
  Lay(abs, Display());
  EXPECT_EQ(AsText(NthText(abs, 1))->placeholderKind, 0);
  delete abs;
  CEqw5Node* string = Alone(new CEqw5NodeString(BuildRow(u"")));
  Lay(string, Editing());
  EXPECT_EQ(AsText(NthText(string, 1))->placeholderKind, 0);
  EXPECT_EQ(TextForm(string), u"\"\"");
  delete string;
}

// A shallow clone has no row, so it gets a freshly built one before the text forms are compared;
// equal forms then show that the bracket characters were copied. Each node owns its own row, and
// both are deleted separately.
TEST_F(EnclosingTest, ClonesKeepTheirClassAndCharacters) {
  for (const FormCase& c : FORM_CASES) {
    CEqw5Node* node = c.make(BuildRow(c.inner));
    CEqw5Node* clone = node->CloneShallow();
    EXPECT_EQ(clone->KindCode(), node->KindCode()) << c.name;
    EXPECT_EQ(clone->firstChild, nullptr) << c.name;
    CEqw5Node::AddChild(BuildRow(c.inner), clone, -1);
    EXPECT_EQ(TextForm(clone), TextForm(node)) << c.name;
    delete clone;
    delete node;
  }
}

// After the kind 14 comes the row, opened by 1, with its text "x" as 2, 1, 0, 'x'. The first
// closing 0 ends the row and the second ends the node. A container writes its two characters
// between its kind and its row, and a missing one is written as 0, so its place is kept.
TEST_F(EnclosingTest, ByteExactForms) {
  CEqw5Node* abs = new CEqw5NodeAbs(BuildRow(u"x"));
  EXPECT_EQ(Serialized(abs), (Units{14, 1, 2, 1, 0, u'x', 0, 0}));
  delete abs;
  CEqw5Node* container = new CEqw5NodeContainer(u'[', 0, BuildRow(u""));
  EXPECT_EQ(Serialized(container), (Units{26, u'[', 0, 1, 2, 0, 0, 0, 0}));
  delete container;
  struct Case {
    Maker make;
    char16_t kind;
  };
  const Case kinds[] = {{[](CEqw5Node* r) { return new CEqw5NodeString(r); }, 3},
                        {[](CEqw5Node* r) { return new CEqw5NodeQuote(r); }, 4},
                        {[](CEqw5Node* r) { return new CEqw5NodeBackQuote(r); }, 5},
                        {[](CEqw5Node* r) { return new CEqw5NodeUnit(r); }, 27}};
  for (const Case& c : kinds) {
    CEqw5Node* n = c.make(BuildRow(u""));
    EXPECT_EQ(Serialized(n), (Units{c.kind, 1, 2, 0, 0, 0, 0})) << int(c.kind);
    delete n;
  }
}

// The reader must use up exactly the units written: stopping early or running on would misplace
// whatever follows the node in a longer stream.
TEST_F(EnclosingTest, ReadBackToTheSameDump) {
  for (const FormCase& c : FORM_CASES) {
    CEqw5Node* row = Alone(c.make(BuildRow(c.inner)));
    Units units = Serialized(row);
    size_t consumed = 0;
    CEqw5Node* back = Read(units, &consumed);
    ASSERT_NE(back, nullptr) << c.name;
    EXPECT_EQ(consumed, units.size()) << c.name;
    EXPECT_EQ(DumpShape(back), DumpShape(row)) << c.name;
    EXPECT_EQ(CheckTree(back), "") << c.name;
    delete back;
    delete row;
  }
}

// A refusal means three things: a null result, a consumed count that stays within the input even
// when it is cut short, and no node left alive from the part already read. In the last case the
// inner row begins with a bracket instead of a text, so that row, the absolute value around it and
// the outer row must all fail.
TEST_F(EnclosingTest, ReaderRefusesWrongShapes) {
  struct Case {
    Units units;
    const char* why;
  };
  // A row holding one empty text is 1, 2, 0, 0, 0.
  const Case cases[] = {
      {{14, 0}, "no row"},
      {{14, 1, 2, 0, 0, 0, 1, 2, 0, 0, 0, 0}, "two rows"},
      {{3, 2, 0, 0, 0}, "a text where the row belongs"},
      {{27, 6, u'(', 0}, "a bracket where the row belongs"},
      {{4, 1, 2, 0, 0, 0}, "the closing 0 missing"},
      {{5, 1, 2, 0, 0}, "the row cut short"},
      {{26, u'('}, "a container cut in its characters"},
      {{26}, "a container without characters"},
      {{26, u'(', u')', 0}, "a container without its row"},
      {{26, u'(', u')', 1, 2, 0, 0, 0, 14, 0, 0}, "a container with a bad second child"},
      {{1, 2, 0, 0, 14, 1, 6, u'(', 0, 0, 2, 0, 0, 0}, "a slot that breaks the row rule fails every ancestor"},
  };
  for (const Case& c : cases) {
    size_t consumed = 0;
    CEqw5Node* n = Read(c.units, &consumed);
    EXPECT_EQ(n, nullptr) << c.why;
    // Deleting null does nothing. Should a case be read after all, this frees the tree so that
    // only the null check fails and not the live count too.
    delete n;
    EXPECT_LE(consumed, c.units.size()) << c.why;
    EXPECT_EQ(CEqw5Node::LiveNodeCount(), liveAtStart_) << c.why;
  }
}

// A bracket holds no caret, so the move goes to the nearer neighbour in the row. The texts end at
// 5 and start at 10: column 3 in the bracket is 8 in the row, 3 from "a" and 2 from "b", so "b"
// wins; column 2 is 7, and "a" wins.
TEST_F(EnclosingTest, BracketEnteredFromAboveOrBelowPassesToASibling) {
  // "a(b": the bracket at x 5 (a is 5 wide), width 5.
  CEqw5Node* row = BuildRow(u"a(b");
  Lay(row, Editing());
  CEqw5Node* bracket = row->ChildAt(1);
  ASSERT_EQ(bracket->x, 5);
  struct Case {
    int32_t x;
    bool below;
    CEqw5Node* text;
  };
  const Case cases[] = {{3, false, NthText(row, 1)}, {2, false, NthText(row, 0)},
                        {3, true, NthText(row, 1)}, {0, true, NthText(row, 0)}};
  for (const Case& c : cases) {
    EqwCursor cursor = CursorAt(nullptr, 0);
    int r = c.below ? bracket->EnterFromBelow(c.x, 0, &cursor) : bracket->EnterFromAbove(c.x, 0, &cursor);
    EXPECT_EQ(r, 1) << c.x;
    EXPECT_EQ(cursor.node, c.text) << c.x << (c.below ? " below" : " above");
  }
  delete row;
}

// A parent that records which leave a bracket without siblings passes to it.
class LeaveRecorder : public CEqw5NodeLine {
 public:
  // Returning 1 reports the move as done, so it ends here. The cursor is left alone, and the test
  // looks only at the recorded arguments.
  int LeaveDown(CEqw5Node* from, int32_t x, int32_t y, EqwCursor*) override {
    seen = "down", fromNode = from, px = x, py = y;
    return 1;
  }
  int LeaveUp(CEqw5Node* from, int32_t x, int32_t y, EqwCursor*) override {
    seen = "up", fromNode = from, px = x, py = y;
    return 1;
  }
  const char* seen = "";
  CEqw5Node* fromNode = nullptr;
  int32_t px = 0, py = 0;
};

// With no sibling to take the caret, the move keeps its direction: entering from above leaves
// downwards, entering from below leaves upwards. The point is converted to the parent's
// coordinates by adding the bracket's position, so (3,1) at (10,4) becomes (13,5).
TEST_F(EnclosingTest, BracketWithoutSiblingsLeavesThroughItsParent) {
  LeaveRecorder parent;
  auto* bracket = new CEqw5NodeBracket(BRACKET_OPEN_PAREN);
  // From here the parent owns the bracket and destroys it at the end of the test, so there is no
  // delete.
  CEqw5Node::AddChild(bracket, &parent, -1);
  bracket->x = 10;
  bracket->y = 4;
  EqwCursor cursor = CursorAt(nullptr, 0);
  EXPECT_EQ(bracket->EnterFromAbove(3, 1, &cursor), 1);
  EXPECT_STREQ(parent.seen, "down");
  EXPECT_EQ(parent.fromNode, bracket);
  EXPECT_EQ(parent.px, 13);
  EXPECT_EQ(parent.py, 5);
  EXPECT_EQ(bracket->EnterFromBelow(1, 2, &cursor), 1);
  EXPECT_STREQ(parent.seen, "up");
  EXPECT_EQ(parent.px, 11);
  EXPECT_EQ(parent.py, 6);
}

// Texts stand between the brackets, which puts the brackets at the odd indexes 1, 3, 5 and 7. Each
// family is matched by itself, so the pairs may cross: "(" at 1 pairs with ")" at 5 although "{"
// opens between them.
TEST_F(EnclosingTest, MatchingBracketSkipsTheOtherFamily) {
  CEqw5Node* row = BuildRow(u"(a{b)}");
  auto* open = AsBracket(row->ChildAt(1));
  auto* brace = AsBracket(row->ChildAt(3));
  EXPECT_EQ(MatchingBracket(open), AsBracket(row->ChildAt(5)));
  EXPECT_EQ(MatchingBracket(AsBracket(row->ChildAt(5))), open);
  EXPECT_EQ(MatchingBracket(brace), AsBracket(row->ChildAt(7)));
  delete row;
  // The only ")" belongs to the inner "(", so the outer one at index 1 has no partner and the
  // result is null.
  CEqw5Node* unmatched = BuildRow(u"((a)");
  EXPECT_EQ(MatchingBracket(AsBracket(unmatched->ChildAt(1))), nullptr);
  delete unmatched;
}

// The wrapping changes the row in place, so the caller's pointer stays valid. Empty texts are
// added outside both brackets because a row must begin and end with a text.
TEST_F(EnclosingTest, WrapInParenthesesKeepsTheRowRule) {
  CEqw5Node* row = BuildRow(u"a+b");
  WrapInParentheses(row);
  EXPECT_EQ(DumpShape(row), "line\n  text \"\"\n  bracket (\n  text \"a+b\"\n  bracket )\n  text \"\"\n");
  EXPECT_EQ(CheckTree(row), "");
  EXPECT_EQ(TextForm(row), u"(a+b)");
  delete row;
}

// Emptiness is judged by what the node writes, not by its inner row: an empty absolute value still
// writes "ABS()", while a container without characters writes nothing.
TEST_F(EnclosingTest, TextTestsAndTheSeparator) {
  CEqw5Node* empty = BuildRow(u"");
  EXPECT_TRUE(IsNodeTextEmpty(empty));
  CEqw5Node* abs = new CEqw5NodeAbs(BuildRow(u""));
  EXPECT_FALSE(IsNodeTextEmpty(abs));
  CEqw5Node* bare = new CEqw5NodeContainer(0, 0, BuildRow(u""));
  EXPECT_TRUE(IsNodeTextEmpty(bare));
  delete empty;
  delete abs;
  delete bare;
  EXPECT_EQ(std::u16string(ArgumentSeparator()), u",");
  SetCurrentNumberFormatWord(1);
  EXPECT_EQ(std::u16string(ArgumentSeparator()), u";");
}

// Boxes are set by hand without a layout, so the choices rest on these numbers alone. Bit i of the
// last argument leaves out child i, and leaving out every child gives null.
TEST_F(EnclosingTest, NearestChildChoices) {
  // Three children stacked and side by side: boxes (0,0 10x10), (20,0 10x10), (0,20 10x10).
  auto* node = new CEqw5NodeLine();
  const int32_t boxes[3][2] = {{0, 0}, {20, 0}, {0, 20}};
  for (const auto& b : boxes) {
    auto* t = new CEqw5NodeText();
    CEqw5Node::AddChild(t, node, -1);
    t->x = b[0], t->y = b[1], t->width = 10, t->height = 10;
  }
  EXPECT_EQ(node->ChildNearestBox(25, 5, 0), node->ChildAt(1));
  EXPECT_EQ(node->ChildNearestBox(15, 5, 0), node->ChildAt(0));  // a tie goes to the earlier child
  // With child 1 left out, the point is 15 to the right of child 0, but 15 to the right of and 15
  // above child 2, so child 0 is nearer.
  EXPECT_EQ(node->ChildNearestBox(25, 5, 0b010), node->ChildAt(0));
  EXPECT_EQ(node->ChildNearestBox(5, 28, 0), node->ChildAt(2));
  EXPECT_EQ(node->ChildNearestBox(5, 28, 0b111), nullptr);
  EXPECT_EQ(node->ChildNearestY(5, 0), node->ChildAt(0));  // 0 and 1 share the span: the earlier
  EXPECT_EQ(node->ChildNearestY(5, 0b001), node->ChildAt(1));
  // Below all boxes the nearest edge counts: 40 is 10 under child 2, which ends at 30, and 30
  // under the other two.
  EXPECT_EQ(node->ChildNearestY(40, 0), node->ChildAt(2));
  EXPECT_EQ(node->ChildNearestY(15, 0), node->ChildAt(0));  // 5 from either
  delete node;
}

}  // namespace
}  // namespace eqwtest
