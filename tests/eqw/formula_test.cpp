// The formula context as tables: content and its linear offsets, the text-form mode against the
// settings, the kind of place the caret is in, relayout geometry and placement on both axes.
#include <gtest/gtest.h>

#include <functional>

#include "core/memory.h"
#include "core/persistentblock.h"
#include "eqw/formula/formatstate.h"
#include "eqw/formula/formula.h"
#include "eqw/nodes/eqw5nodedocument.h"
#include "eqw/nodes/eqw5nodeformattedtext.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "tests/eqw/support/test_nodes.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"

namespace eqwtest {
namespace {

// Small formulas are built with a known context, the caret or a setting is changed, and the text,
// offsets, geometry or tree shape is compared with worked-out values. Content comes in through the
// CFormula constructor or ReplaceRoot. Relayout then fills the positions and caret fields, so
// cursor, alignment and size must be set before it. The entry settings live in core_'s persistent
// flags, outside the formulas, so a change there reaches formulas that already exist.
LayoutContext Context(int32_t mode, uint8_t caret = 1) { return LayoutContext{caret, 1, caret, 0, mode, 0, 3}; }

// Takes ownership: the text is copied, then released with MemFree, so the caller must not use the
// pointer again. A null becomes "(null)", because building a string from a null pointer is
// undefined; the comparison then fails readably.
std::u16string Take(char16_t* text) {
  std::u16string s = text ? text : u"(null)";
  MemFree(text);
  return s;
}

class FormulaTest : public EqwTest {
 protected:
  // Clears the entry field and the textbook bit before setting them, so calls replace each other
  // while the other flags stay. The field is shifted in unmasked, so it must fit FLAGS_ENTRY_MASK.
  void SetEntryMode(uint32_t field, bool textbook) {
    uint32_t& flags = core_->persistent.flags;
    flags = (flags & ~FLAGS_ENTRY_MASK & ~FLAGS_TEXTBOOK_DISPLAY) | (field << FLAGS_ENTRY_SHIFT) |
            (textbook ? FLAGS_TEXTBOOK_DISPLAY : 0);
  }
};

TEST_F(FormulaTest, EmptyFormula) {
  for (int32_t mode : {0, 1}) {
    CFormula f(Context(mode), u"");
    EXPECT_EQ(DumpFormula(f), "line @0,0 0x0 b0\n  text \"|\" @0,0 0x0 b0\n") << mode;
    EXPECT_TRUE(f.IsEmpty());
    EXPECT_EQ(Take(f.GetText()), u"");
    EXPECT_EQ(f.CursorTextOffset(), 0);
    EXPECT_EQ(CheckFormula(f), "");
    // Without a text argument there is no caret text to measure: both offsets are -1, while
    // GetText still answers an empty string and not null. An empty text argument gives a row with
    // one empty text and offset 0.
    CFormula nothing(Context(0));
    EXPECT_TRUE(nothing.IsEmpty());
    EXPECT_EQ(Take(nothing.GetText()), u"");
    EXPECT_EQ(nothing.CursorTextOffset(), -1);
    EXPECT_EQ(nothing.FormulaTextLength(), -1);
  }
  CFormula linear(Context(1), u"a+b");
  // Mode 1 keeps the operator inside one text node, so the caret offset counts the whole string: 3
  // after "a+b".
  EXPECT_EQ(DumpShape(linear.root), "line\n  text \"a+b\"\n");
  EXPECT_EQ(linear.cursor.offset, 3u);
}

// A lone bracket gets its partner only in the linear text, yet the offsets count it. In "()ab()"
// the caret after "a" is at 3, and the start of the first, empty text is at 1, behind the added
// "(".
TEST_F(FormulaTest, LinearOffsetsThroughTheTextMark) {
  CFormula f(Context(0), u"");
  f.ReplaceRoot(BuildRow(u")ab("));
  EXPECT_EQ(Take(f.GetText()), u"()ab()");
  EXPECT_EQ(f.FormulaTextLength(), 5);  // the end of the last text, before the ")" added for "("
  f.cursor.Set(NthText(f.root, 1), 1);
  EXPECT_EQ(f.CursorTextOffset(), 3);
  f.cursor.Set(NthText(f.root, 0), 0);
  EXPECT_EQ(f.CursorTextOffset(), 1);
}

// Modes 0 to 2 ignore the settings. Mode 3 follows the entry field, with field 3 answering 1 like
// field 1. Modes 4 and 5 answer 0 with textbook display and 1 without it.
TEST_F(FormulaTest, TextFormModeFollowsTheSettingsAtEachQuery) {
  struct Setting {
    uint32_t field;
    bool textbook;
    int32_t expected[6];  // modes 0-5
  };
  const Setting settings[] = {
      {0, false, {0, 1, 2, 0, 1, 1}}, {1, false, {0, 1, 2, 1, 1, 1}}, {2, false, {0, 1, 2, 2, 1, 1}},
      {3, false, {0, 1, 2, 1, 1, 1}}, {0, true, {0, 1, 2, 0, 0, 0}},  {2, true, {0, 1, 2, 2, 0, 0}},
  };
  // Built once, before the settings change, so a mode worked out at construction and kept would
  // fail in the later rows.
  CFormula formulas[6] = {CFormula(Context(0), u""), CFormula(Context(1), u""), CFormula(Context(2), u""),
                          CFormula(Context(3), u""), CFormula(Context(4), u""), CFormula(Context(5), u"")};
  for (const Setting& s : settings) {
    SetEntryMode(s.field, s.textbook);
    for (int32_t mode = 0; mode < 6; ++mode) {
      EXPECT_EQ(formulas[mode].TextFormMode(), s.expected[mode]) << "mode " << mode << " field " << s.field;
      EXPECT_EQ(formulas[mode].IsLinearText(), s.expected[mode] != 0);
    }
  }
}

// Content has to be rebuilt because the same text has another tree in another mode; the linear
// text survives. With the same effective mode, or with no content, the root pointer stays valid.
TEST_F(FormulaTest, ChangingTheModeRebuildsOnlyAFormulaWithContent) {
  SetEntryMode(0, true);
  CFormula f(Context(1), u"ab");
  CEqw5Node* before = f.root;
  f.SetTextFormMode(1);  // same effective mode
  EXPECT_EQ(f.root, before);
  f.SetTextFormMode(0);
  EXPECT_NE(f.root, nullptr);
  EXPECT_EQ(Take(f.GetText()), u"ab");
  CFormula empty(Context(1), u"");
  CEqw5Node* emptyRoot = empty.root;
  empty.SetTextFormMode(0);
  EXPECT_EQ(empty.root, emptyRoot);
}

// The expected codes are 0 for two-dimensional entry, 1 too deep, 2 in a string, 3 on a matrix
// handle, 4 linear at the top level and 5 in a formatted run. Plain-text entry holds for these
// except 0 and 3.
TEST_F(FormulaTest, EntryKind) {
  SetEntryMode(1, false);  // mode 3 is linear: 1
  struct Case {
    const char* what;
    int32_t mode;
    CEqw5Node* (*tree)();
    int text;
    int32_t expected;
  };
  // Each power adds two levels, its row and itself, around the innermost row and text. So 8 powers
  // put "x" at level 8 * 2 + 2 = 18 and 9 put it at 20; the limit lies between them. The "b" texts
  // come first, so "x" is text number 8 or 9.
  auto nested = [](int powers) {
    CEqw5Node* inner = BuildRow(u"x");
    for (int i = 0; i < powers; ++i) inner = new CEqw5NodeLine(new CEqw5NodeText(u"b"), new CEqw5NodePower(inner), new CEqw5NodeText());
    return inner;
  };
  // Case::tree is a plain function pointer, which only a lambda without captures converts to.
  // Static storage lets those lambdas call deep without capturing it.
  static std::function<CEqw5Node*(int)> deep;
  deep = nested;
  const Case cases[] = {
      {"top-level text, two-dimensional", 0, [] { return BuildRow(u"ab"); }, 0, 0},
      {"top-level text, linear", 3, [] { return BuildRow(u"ab"); }, 0, 4},
      {"inside a power, linear", 3, [] { return BuildRow(u"a^[b]"); }, 1, 0},
      {"a string's row", 0,
       [] { return static_cast<CEqw5Node*>(new CEqw5NodeLine(new CEqw5NodeText(), new TestTemplate(EQW_KIND_STRING, BuildRow(u"s")), new CEqw5NodeText())); },
       1, 2},
      {"a matrix handle", 0,
       [] { return static_cast<CEqw5Node*>(new CEqw5NodeLine(new TestTextOfKind(EQW_KIND_MATRIX_EDITING, u"h"))); }, 0, 3},
      {"a formatted run", 0,
       [] {
         // NewDocument returns the root and hands the inner run back through the last argument, so
         // the run can be filled before the tree goes into the formula.
         CEqw5NodeFormattedText* run = nullptr;
         CEqw5Node* note = NewDocument(0, ParagraphFormat{0, 0}, DefaultTextFormat(), &run);
         run->text.AppendString(u"w");
         return note;
       },
       0, 5},
      {"18 levels", 0, [] { return deep(8); }, 8, 0},
      {"20 levels", 0, [] { return deep(9); }, 9, 1},
  };
  for (const Case& c : cases) {
    CFormula f(Context(c.mode), u"");
    f.ReplaceRoot(c.tree());
    f.cursor.Set(NthText(f.root, c.text), 0);
    EXPECT_EQ(f.EntryKind(), c.expected) << c.what;
    EXPECT_EQ(f.IsPlainTextEntry(), c.expected == 1 || c.expected == 2 || c.expected == 4 || c.expected == 5);
  }
  CFormula none(Context(3));
  // With no tree to look at, the answer rests on the mode alone: 4 for the linear mode 3, 0 for
  // mode 0.
  EXPECT_EQ(none.EntryKind(), 4);
  CFormula none2d(Context(0));
  EXPECT_EQ(none2d.EntryKind(), 0);
}

TEST_F(FormulaTest, RelayoutGeometry) {
  CFormula f(Context(0), u"");
  f.ReplaceRoot(BuildRow(u"ab^[c]d"));  // ab 11, power 7, "" 0, d 3
  f.cursor.Set(NthText(f.root, 2), 1);
  f.Relayout(nullptr);  // without a window nothing happens
  EXPECT_EQ(f.root->width, 0);
  f.Relayout(LayoutWindow());
  CEqw5Node* d = NthText(f.root, 2);
  // caretX counts from the root's left edge: the text's x plus the 3 units of "d" before the
  // caret. CursorScreenX adds the root's own x.
  EXPECT_EQ(f.caretX, d->x + 3);
  EXPECT_EQ(f.caretY, d->y);
  EXPECT_EQ(f.caretWidth, 1);
  EXPECT_EQ(f.caretHeight, d->height);
  EXPECT_EQ(f.root->width, 11 + 7 + 3 + 2);
  EXPECT_EQ(f.CursorScreenX(), f.caretX + f.root->x);
  // The caret inside the exponent: its position sums the ancestors below the root.
  CEqw5Node* c = NthText(f.root, 1);
  f.cursor.Set(c, 0);
  f.Relayout(LayoutWindow());
  // The power starts after "ab", so 11 is the width of that text; the exponent's row and text add
  // nothing across.
  EXPECT_EQ(f.caretX, 11);
  EXPECT_EQ(f.caretY, f.root->ChildAt(1)->y + c->parent->y + c->y);
  // Display-only: the caret's y is its node's baseline, the rest 0.
  CFormula shown(Context(0, 0), u"");
  shown.ReplaceRoot(BuildRow(u"ab"));
  shown.Relayout(LayoutWindow());
  EXPECT_EQ(shown.caretX, 0);
  EXPECT_EQ(shown.caretWidth, 0);
  EXPECT_EQ(shown.caretHeight, 0);
  EXPECT_EQ(shown.caretY, 8);
}

// An area of 0 or less gives 0. Content that fits is aligned and its old position ignored. Wider
// content is clamped between available - size and 0, then moved just enough to show the selection
// and after it the caret, so the caret wins if both cannot show. Hold skips the two moves but not
// the clamp.
TEST_F(FormulaTest, PlaceAxis) {
  struct Case {
    int32_t position, available, size, caret, caretSize, sel, selSize, alignment;
    bool hold;
    int32_t expected;
    const char* what;
  };
  // Centre: (100 - 31) / 2 = 34. End: 100 - 30 - 1 = 69, leaving room for the caret. Caret at 150,
  // 1 wide: 100 - 151 = -51. Selection 120 to 160 with the caret at 180: first 100 - 160 = -60,
  // then 100 - 181 = -81.
  const Case cases[] = {
      {40, 0, 30, 0, 1, 0, 0, 0, false, 0, "no area"},
      {40, -5, 30, 0, 1, 0, 0, 3, false, 0, "negative area"},
      {40, 100, 30, 0, 1, 0, 0, 0, false, 0, "fits, start"},
      {40, 100, 30, 0, 1, 0, 0, 1, false, 0, "fits, start (1)"},
      {40, 100, 31, 0, 1, 0, 0, 3, false, 34, "fits, centre truncated"},
      {40, 100, 30, 0, 1, 0, 0, 2, false, 69, "fits, end one caret inside"},
      {40, 100, 30, 0, 0, 0, 0, 2, false, 70, "fits, end without a caret"},
      {50, 100, 200, 20, 1, 0, 0, 0, false, 0, "wider: kept at most 0"},
      {-300, 100, 200, 120, 1, 0, 0, 0, false, -100, "wider: kept at least available - size"},
      {0, 100, 200, 150, 1, 0, 0, 0, false, -51, "scrolled to show the caret"},
      {-100, 100, 200, 5, 1, 0, 0, 0, false, -5, "scrolled back to the caret"},
      {0, 100, 200, 150, 1, 20, 10, 0, false, -51, "the selection in view, then the caret"},
      {0, 100, 200, 15, 1, 10, 140, 0, false, -10, "a selection too wide: its start wins"},
      {0, 100, 200, 160, 1, 10, 140, 0, false, -61, "then the caret is brought into view"},
      {0, 100, 200, 50, 120, 0, 0, 0, false, -50, "a caret too tall: its start wins"},
      {0, 100, 200, 180, 1, 120, 40, 0, false, -81, "caret after the selection"},
      {-20, 100, 200, 190, 1, 0, 0, 0, true, -20, "held: the position stays"},
      {-150, 100, 200, 190, 1, 0, 0, 0, true, -100, "held: still clamped"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlaceAxis(c.position, c.available, c.size, c.caret, c.caretSize, c.sel, c.selSize, c.alignment, c.hold),
              c.expected)
        << c.what;
}

TEST_F(FormulaTest, PlacementOnBothAxesAndTheTouchState) {
  CFormula f(Context(0), u"");
  f.ReplaceRoot(BuildRow(u"abcabcabcabc"));  // 72 wide, 16 high
  // The low two bits align across and the next two down, with the codes PlaceAxis takes.
  f.context.alignment = 3 | (2 << 2);          // centre, bottom
  f.SetSize(100, 40);
  f.Relayout(LayoutWindow());
  EXPECT_EQ(f.root->x, (100 - 74) / 2);
  // Bottom alignment leaves one caret size free, and down this axis that is the caret's height of
  // 16, giving 8.
  EXPECT_EQ(f.root->y, 40 - 16 - 16);
  f.SetSize(30, 10);  // too small: the caret at the end comes into view
  f.Relayout(LayoutWindow());
  // The caret stands at 72 and is 1 wide, so its right edge meets the area's edge at x = -43.
  EXPECT_EQ(f.root->x, 30 - (72 + 1));
  EXPECT_EQ(f.root->y, 0);  // the caret is taller than the area: its top wins
  f.cursor.Set(f.root->firstChild, 0);
  f.touchState = 1;  // a finger on the formula: no scrolling toward the caret
  f.Relayout(LayoutWindow());
  // The caret is now at the start, outside the view, yet x stays at -43 until touchState is 0
  // again; the next Relayout then scrolls to 0.
  EXPECT_EQ(f.root->x, 30 - 73);
  f.touchState = 0;
  f.Relayout(LayoutWindow());
  EXPECT_EQ(f.root->x, 0);
  f.SetScrollYPinned(-3, true);
  EXPECT_EQ(f.touchState, 5);
  // The pinned position takes effect without a Relayout call here, and -3 is within the range of
  // 10 - 16 = -6 to 0.
  EXPECT_EQ(f.root->y, -3);
}

TEST_F(FormulaTest, SelectionOperations) {
  CFormula f(Context(0), u"");
  f.ReplaceRoot(BuildRow(u"ab(cd)"));
  EXPECT_TRUE(f.HasNoSelection());
  f.SelectAll();
  EXPECT_EQ(Take(f.SelectedText()), u"ab(cd)");
  EXPECT_EQ(CheckFormula(f), "");
  f.StartOrResetSelection();
  // HasNoSelection is also true for a selection object that spans nothing, so it does not tell
  // whether the pointer is null. DropEmptySelection removes that object.
  EXPECT_TRUE(f.HasNoSelection());
  EXPECT_NE(f.selection, nullptr);
  f.DropEmptySelection();
  EXPECT_EQ(f.selection, nullptr);
  f.cursor.Set(f.root->firstChild, 1);
  f.SetSelectionAnchorAtCaret();
  f.cursor.Set(NthText(f.root, 1), 1);
  f.SetSelectionEndAtCaret();
  // The range runs from after "a" to after "c" and cuts the bracket pair, so the selected text
  // gains a ")". Deleting it takes the "(" away, and the ")" left behind gains one in GetText.
  EXPECT_EQ(Take(f.SelectedText()), u"b(c)");
  f.DeleteSelection();
  EXPECT_EQ(Take(f.GetText()), u"(ad)");  // "a", "d", ")" left
  EXPECT_EQ(f.selection, nullptr);
  EXPECT_EQ(CheckFormula(f), "");
  // A formula whose text is empty selects nothing.
  CFormula empty(Context(0), u"");
  empty.SelectAll();
  EXPECT_EQ(empty.selection, nullptr);
}

TEST_F(FormulaTest, CopiesAndFormatState) {
  CFormula f(Context(0), u"");
  f.ReplaceRoot(BuildRow(u"a^[b]c"));
  CFormula copy(f);
  EXPECT_EQ(DumpShape(copy.root), DumpShape(f.root));
  // The copied caret must point into the copy's own tree; one left on the source's node would
  // dangle once the source is gone.
  EXPECT_EQ(copy.cursor.node, NthText(copy.root, 2));
  EXPECT_EQ(copy.context.textFormMode, 0);
  FormatState state;
  f.GetFormatState(&state);
  EXPECT_EQ(state.mask, 0x7Fu);
  state.context.editing = 0;
  state.context.fontSize = 5;
  // Gives ApplyFormatState a selection to remove: clearing selectionAllowed through the mask must
  // also drop the existing one.
  f.StartSelection();
  state.context.selectionAllowed = 0;
  f.ApplyFormatState(state, FORMAT_EDITING | FORMAT_SELECTION_ALLOWED);
  EXPECT_EQ(f.context.editing, 0);
  EXPECT_EQ(f.context.fontSize, 3);  // not in the mask
  EXPECT_EQ(f.selection, nullptr);
  f.SetAllFlags(true);
  EXPECT_EQ(f.context.caretShown + f.context.selectionAllowed + f.context.editing, 3);
  // The caller owns the returned formula and releases it with DeleteFormula, which accepts null as
  // well. Its mode 4 follows the textbook setting.
  CFormula* shown = CFormula::NewDisplayFormula(u"xy", LayoutWindow());
  EXPECT_EQ(shown->context.textFormMode, 4);
  EXPECT_GT(shown->RootWidth(), 0);
  CFormula::DeleteFormula(shown);
  CFormula::DeleteFormula(nullptr);
}

}  // namespace
}  // namespace eqwtest
