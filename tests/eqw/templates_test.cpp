// Fractions, powers, roots, logarithms, the calculus templates and piecewise definitions: text
// forms and their offsets, deletions in slot order, dissolving a fraction, caret moves between
// slots, the operand before the caret, distances, strokes and the serialized form.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/currentsettings.h"
#include "core/memory.h"
#include "eqw/formula/eqwtextbuffer.h"
#include "eqw/formula/formula.h"
#include "eqw/formula/selectoperand.h"
#include "eqw/nodes/nodemetrics.h"
#include "eqw/nodes/templatestrokes.h"
#include "tests/eqw/support/random_templates.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"
#include "tests/eqw/support/template_builders.h"

namespace eqwtest {
namespace {

// Resets the number format after each test, since it is global and some cases switch it to the
// decimal comma.
class TemplatesTest : public EqwTest {
 protected:
  void TearDown() override {
    // Comes before the base class ends the fixture. A comma case left in force would make the next
    // test write ";" between arguments where it expects ",".
    SetCurrentNumberFormatWord(0);
    EqwTest::TearDown();
  }
};

// One tree with the text it must write. The tree is a function because several tests use the same
// table and each deletes what it builds. With comma set, the number format word is 1 and arguments
// are separated by ";".
struct FormCase {
  std::function<CEqw5Node*()> tree;
  const char16_t* text;
  bool comma = false;
};

// The table that the text form, offset and serialization tests share. Its pairs of similar cases
// show when a bracket or "*" is added. The denominator c*d gets brackets because a/c*d would
// divide by c alone, while the numerator a*b needs none. A digit before a fraction gives 2(a/b), a
// letter x*(a/b), since x(a/b) would read as a call.
std::vector<FormCase> FormCases() {
  return {
      {[] { return Around(u"", Frac(R(u""), R(u"")), u""); }, u"()/()"},
      {[] { return Around(u"2", Frac(R(u"a"), R(u"b")), u""); }, u"2(a/b)"},
      {[] { return Around(u"x", Frac(R(u"a"), R(u"b")), u""); }, u"x*(a/b)"},
      {[] { return Around(u"+", Frac(R(u"a"), R(u"b")), u""); }, u"+a/b"},
      {[] { return Around(u"+", Frac(R(u"a"), R(u"b")), u"+1"); }, u"+(a/b)+1"},
      {[] { return Around(u"", Frac(R(u"a+b"), R(u"c*d")), u""); }, u"(a+b)/(c*d)"},
      {[] { return Around(u"", Frac(R(u"a*b"), R(u"c^2")), u""); }, u"a*b/c^2"},
      // Directly inside "(" ")" bracket nodes the fraction gets a pair of its own.
      {[] { return L({T(u""), Br(0), T(u""), Frac(R(u"a"), R(u"b")), T(u""), Br(1), T(u"")}); }, u"((a/b))"},
      {[] { return L({T(u""), Br(1), T(u""), Frac(R(u"a"), R(u"b")), T(u""), Br(0), T(u"")}); }, u"()a/b()"},
      {[] { return Around(u"x", Pow(R(u"n+1")), u""); }, u"x^(n+1)"},
      {[] { return Around(u"x", Pow(R(u"")), u""); }, u"x^()"},
      {[] { return Around(u"x", Pow(R(u"2")), u"(y)"); }, u"x^2*(y)"},
      {[] { return Around(u"x", Pow(R(u"2")), u"+1"); }, u"x^2+1"},
      {[] { return Around(u"x", Pow(R(u"2")), u"3"); }, u"x^2*3"},
      {[] { return L({T(u"x"), Pow(R(u"2")), T(u""), Sqrt(R(u"y")), T(u"")}); }, u"x^2*\u221A(y)"},
      {[] { return L({T(u"x"), Pow(R(u"2")), T(u""), Br(0), T(u"y"), Br(1), T(u"")}); }, u"x^2*(y)"},
      {[] { return L({T(u""), Br(0), T(u"x"), Pow(R(u"2")), T(u""), Br(1), T(u"")}); }, u"(x^2)"},
      {[] { return L({T(u"2*x"), Pow(R(u"2")), T(u"!")}); }, u"2*(x^2)!"},
      {[] { return L({T(u"x"), new CEqw5NodePowerText(u"23", 9), T(u"")}); }, u"x23"},
      {[] { return Around(u"", NthRoot(R(u"3"), R(u"x")), u""); }, u"(3) NTHROOT (x)"},
      {[] { return Around(u"a", NthRoot(R(u"3"), R(u"x")), u""); }, u"a*((3) NTHROOT (x))"},
      {[] { return Around(u"2", NthRoot(R(u"3"), R(u"x")), u""); }, u"2((3) NTHROOT (x))"},
      {[] { return Around(u"", NthRoot(R(u""), R(u"x")), u""); }, u"\u221A(x)"},
      {[] { return Around(u"", Sqrt(R(u"x+1")), u""); }, u"\u221A(x+1)"},
      {[] { return Around(u"", Logb(R(u"x"), R(u"2")), u""); }, u"logb(x,2)"},
      {[] { return Around(u"", Logb(R(u"x"), R(u"2")), u""); }, u"logb(x;2)", true},
      {[] { return Around(u"", Integral(u"E", u"V", u"", u""), u""); }, u"\u222B(E,V)"},
      {[] { return Around(u"", Integral(u"E", u"", u"", u""), u""); }, u"\u222B(E)"},
      {[] { return Around(u"", Integral(u"E", u"V", u"L", u""), u""); }, u"\u222B(E,V,L,)"},
      {[] { return Around(u"", Integral(u"E", u"V", u"", u"U"), u""); }, u"\u222B(E,V,,U)"},
      {[] { return Around(u"", Sum(u"S", u"V", u"L", u"U"), u""); }, u"\u2211(S,V,L,U)"},
      {[] { return Around(u"", Sum(u"S", u"V", u"L", u"U"), u""); }, u"\u2211(S;V;L;U)", true},
      {[] { return Around(u"", Limit(u"F", u"V", u"T", u"-1"), u""); }, u"limit(F,V,T,-1)"},
      {[] { return Around(u"", Limit(u"F", u"V", u"T", u""), u""); }, u"limit(F,V,T)"},
      {[] { return Around(u"", new CEqw5NodeDerivative(R(u"F"), R(u"V")), u""); }, u"\u2202(F,V)"},
      {[] { return Around(u"", new CEqw5NodeDerivative(R(u"F")), u""); }, u"\u2202(F)"},
      {[] { return Around(u"f", new CEqw5NodeWhere(R(u"W")), u""); }, u"f|(W)"},
      {[] { return Around(u"", new CEqw5NodePiecewise(R(u"x"), R(u"x>0"), R(u"\u2212x"), R(u"")), u""); },
       u"PIECEWISE(x>0,x,\u2212x)"},
      {[] { return Around(u"", new CEqw5NodePiecewise(R(u"x"), R(u"x>0"), R(u"\u2212x"), R(u"")), u""); },
       u"PIECEWISE(x>0;x;\u2212x)", true},
      {[] { return Around(u"", new CEqw5NodePiecewise(R(u"1"), R(u"x<0"), R(u"2"), R(u"x>5")), u""); },
       u"PIECEWISE(x<0,1,x>5,2)"},
  };
}

int Compare(const EqwCursor& a, const EqwCursor& b) { return EqwCursor::Compare(a, b); }

// Lists the text nodes in tree order, a node before its children. That is the order in which the
// children are stored, not the order on the screen or in the text form: a piecewise stores the
// value before its condition but writes the condition first.
void CollectTexts(CEqw5Node* n, std::vector<CEqw5Node*>* out) {
  if (n->IsTextNode()) out->push_back(n);
  for (CEqw5Node* c = n->firstChild; c; c = c->next) CollectTexts(c, out);
}

TEST_F(TemplatesTest, TextForms) {
  for (const FormCase& c : FormCases()) {
    // Set for every case, so a comma case does not carry over to the one after it.
    SetCurrentNumberFormatWord(c.comma ? 1 : 0);
    CEqw5Node* root = c.tree();
    std::u16string text = TextForm(root);
    EXPECT_EQ(text, c.text) << DumpShape(root);
    EXPECT_EQ(CheckTree(root), "");
    delete root;
  }
}

// The offset of every caret position that the text form marks leads back to that position (or
// an earlier one at the same offset), except after the factorial's inserted "(", which offsets
// do not count.
TEST_F(TemplatesTest, LocateTextOffsetInvertsTheMarks) {
  for (const FormCase& c : FormCases()) {
    SetCurrentNumberFormatWord(c.comma ? 1 : 0);
    CEqw5Node* root = c.tree();
    std::u16string form = TextForm(root);
    bool factorial = form.find(u'!') != std::u16string::npos;
    // After an n-th root the offset stops in its radicand (see the special stops below).
    if (form.find(u"NTHROOT") != std::u16string::npos) {
      delete root;
      continue;
    }
    std::vector<CEqw5Node*> texts;
    CollectTexts(root, &texts);
    for (CEqw5Node* t : texts) {
      for (uint32_t o = 0; o <= TextCount(t); ++o) {
        // Writes the whole tree once for each caret position. The mark carries the position in,
        // and the writer puts the offset where that position falls into mark.offset. The -1 set
        // beforehand survives when the row is not written, as with the empty bounds of an
        // integral.
        TextMark mark{};
        mark.cursor.Init(t, 0);
        mark.cursor.offset = o;
        mark.offset = -1;
        EqwTextBuffer scratch;
        scratch.Init();
        root->AppendText(&scratch, &mark);
        scratch.Free();
        if (mark.offset < 0) continue;  // a row the text form leaves out
        int32_t count = 0;
        EqwCursor found{};
        // In the form with the factorial a position past 0 is asked for one lower, to allow for
        // the inserted "(", and its answer is not compared. Every other position must be found.
        int answer = root->LocateTextOffset(uint32_t(mark.offset) - (factorial && mark.offset > 0 ? 1 : 0),
                                            &count, &found);
        if (factorial && mark.offset > 0) continue;
        EXPECT_EQ(answer, 1) << DumpShape(root) << " offset " << mark.offset;
        // Positions with no literal between them share an offset: the first of them is found.
        TextMark again{};
        // Writes the tree again with the found position as the mark. Comparing the two offsets,
        // and not the positions, allows for places that share one.
        again.cursor.Init(found.node, 0);
        again.cursor.offset = found.offset;
        again.offset = -1;
        scratch.Init();
        root->AppendText(&scratch, &again);
        scratch.Free();
        EXPECT_EQ(again.offset, mark.offset) << DumpShape(root);
        // In "+a/b" the end of "+" and the start of "a" both stand at offset 1. The search may
        // answer the first of them when the second was asked for, but not a later place.
        if (found.node != t || found.offset != o) EXPECT_EQ(Compare(found, CursorAt(t, o)), -1);
      }
    }
    delete root;
  }
}

// The n-th root's offsets after ") " stop at the end of the index; a derivative without its
// variable counts 2, F, 1.
TEST_F(TemplatesTest, LocateTextOffsetSpecialStops) {
  CEqw5Node* root = Around(u"", NthRoot(R(u"3"), R(u"x")), u"");  // (3) NTHROOT (x)
  // Text 0 is the empty one before the root, 1 the index and 2 the radicand. In "(3) NTHROOT (x)"
  // the index is the character at 1, its ")" at 2, the space at 3 and the radicand at 13, and the
  // whole form is 15 long.
  CEqw5Node* index = NthText(root, 1);
  for (uint32_t target : {3u, 4u}) {
    // Starts at zero for every search, because the nodes add to it as the search passes them.
    int32_t count = 0;
    EqwCursor found{};
    EXPECT_EQ(root->LocateTextOffset(target, &count, &found), 1);
    EXPECT_TRUE(found.node == index && found.offset == 1) << target;
  }
  // Right after the radicand's ")" the offset stays at the radicand's end.
  int32_t count15 = 0;
  EqwCursor atEnd{};
  EXPECT_EQ(root->LocateTextOffset(15, &count15, &atEnd), 1);
  EXPECT_TRUE(atEnd.node == NthText(root, 2) && atEnd.offset == 1);
  int32_t count5 = 0;
  EXPECT_EQ(root->LocateTextOffset(5, &count5, &atEnd), 1);  // inside "NTHROOT": the radicand's start
  EXPECT_TRUE(atEnd.node == NthText(root, 2) && atEnd.offset == 0);
  delete root;
  // The sign and "(" take offsets 0 and 1, F takes 2 and ")" takes 3, so "z" is the character at
  // 4. Offset 5 is the place after it, which is offset 1 in the third text.
  root = Around(u"", new CEqw5NodeDerivative(R(u"F")), u"z");
  int32_t count = 0;
  EqwCursor found{};
  EXPECT_EQ(root->LocateTextOffset(5, &count, &found), 1);  // ∂(F)z: "z" starts at 5
  EXPECT_TRUE(found.node == NthText(root, 2) && found.offset == 1);
  delete root;
}

// ---- Deletion ----

struct EditCase {
  // Printed with each failed expectation, so it has to tell the cases apart.
  const char* what;
  std::function<CEqw5Node*()> tree;
  int caretText;       // the n-th text, depth first
  int32_t caretOffset; // -1 the end
  bool forward;
  const char16_t* text;   // the text form afterwards
  const char16_t* caret;  // the caret's text node afterwards, "|" at the caret
};

// Spells the caret's whole text node, so a case shows both where the caret stands and which texts
// were joined: offset 2 in "pabq" gives "pa|bq". The offset must not exceed the character count,
// or insert throws. A caret outside a text gives "?".
std::u16string CaretSpelling(const EqwCursor& c) {
  const CEqw5NodeText* t = AsText(c.node);
  if (!t) return u"?";
  std::u16string s(t->text.Data(), t->Count());
  s.insert(c.offset, u"|");
  return s;
}

// Backspace or Delete at the edge of a slot either changes the template or only moves the caret to
// the slot before or after. Each case checks the answer, the tree, the text form and the caret.
TEST_F(TemplatesTest, Deletions) {
  // The first value is a row with a fraction in it, so it takes four texts. Counted depth first, 0
  // is "f", 1 to 4 are "a", "1", "2" and "b", 5 is the first condition, 6 the second value and 7
  // its condition.
  auto piecewise = [] {
    return Around(u"f", new CEqw5NodePiecewise(L({T(u"a"), Frac(R(u"1"), R(u"2")), T(u"b")}), R(u"x>0"), R(u"c"),
                                                R(u"x<0")),
                  u"");
  };
  // The calculus cases leave the text form as it was and show the order in which the caret visits
  // the slots. An integral goes L, U, E, V, a sum V, L, U, S and a limit V, T, D, F. The texts are
  // still numbered as stored, so in an integral 1 is E, 2 is V, 3 is L and 4 is U.
  const EditCase cases[] = {
      {"backspace at the denominator's start dissolves", [] { return Around(u"p", Frac(R(u"a+b"), R(u"c")), u"q"); },
       2, 0, false, u"p(a+b)cq", u"|cq"},
      {"delete at the numerator's end dissolves", [] { return Around(u"p", Frac(R(u"a+b"), R(u"c")), u"q"); }, 1, -1,
       true, u"p(a+b)cq", u"a+b|"},
      {"a plain fraction joins its texts", [] { return Around(u"p", Frac(R(u"a"), R(u"b")), u"q"); }, 2, 0, false,
       u"pabq", u"pa|bq"},
      {"backspace at the numerator's start removes the fraction",
       [] { return Around(u"p", Frac(R(u"a"), R(u"b")), u"q"); }, 1, 0, false, u"pq", u"p|q"},
      {"integral: U back to L", [] { return Around(u"", Integral(u"e", u"v", u"l", u"u"), u""); }, 4, 0, false,
       u"\u222B(e,v,l,u)", u"l|"},
      {"integral: E back to U", [] { return Around(u"", Integral(u"e", u"v", u"l", u"u"), u""); }, 1, 0, false,
       u"\u222B(e,v,l,u)", u"u|"},
      {"integral: V back to E", [] { return Around(u"", Integral(u"e", u"v", u"l", u"u"), u""); }, 2, 0, false,
       u"\u222B(e,v,l,u)", u"e|"},
      {"integral: L forward to U", [] { return Around(u"", Integral(u"e", u"v", u"l", u"u"), u""); }, 3, -1, true,
       u"\u222B(e,v,l,u)", u"|u"},
      {"integral: after it, into V", [] { return Around(u"", Integral(u"e", u"v", u"l", u"u"), u"z"); }, 5, 0, false,
       u"\u222B(e,v,l,u)z", u"v|"},
      {"sum: L back to V", [] { return Around(u"", Sum(u"s", u"v", u"l", u"u"), u""); }, 3, 0, false,
       u"\u2211(s,v,l,u)", u"v|"},
      {"sum: S back to U", [] { return Around(u"", Sum(u"s", u"v", u"l", u"u"), u""); }, 1, 0, false,
       u"\u2211(s,v,l,u)", u"u|"},
      {"sum: after it, into S", [] { return Around(u"", Sum(u"s", u"v", u"l", u"u"), u""); }, 5, 0, false,
       u"\u2211(s,v,l,u)", u"s|"},
      {"limit: T back to V", [] { return Around(u"", Limit(u"f", u"v", u"t", u"1"), u""); }, 3, 0, false,
       u"limit(f,v,t,1)", u"v|"},
      {"limit: F back to D", [] { return Around(u"", Limit(u"f", u"v", u"t", u"1"), u""); }, 1, 0, false,
       u"limit(f,v,t,1)", u"1|"},
      {"limit: D forward to F", [] { return Around(u"", Limit(u"f", u"v", u"t", u"1"), u""); }, 4, -1, true,
       u"limit(f,v,t,1)", u"|f"},
      {"limit: after it, into F", [] { return Around(u"", Limit(u"f", u"v", u"t", u"1"), u""); }, 5, 0, false,
       u"limit(f,v,t,1)", u"f|"},
      {"piecewise: the second value's start removes its pair", piecewise, 6, 0, false, u"fPIECEWISE(x>0,a*(1/2)b)",
       u"x>0|"},
      {"piecewise: the first value's start goes before the template", piecewise, 1, 0, false,
       u"fPIECEWISE(x>0,a*(1/2)b,x<0,c)", u"f|"},
      {"piecewise: delete at a condition's end removes its pair", piecewise, 5, -1, true, u"fPIECEWISE(x<0,c)",
       u"c|"},
  };
  for (const EditCase& c : cases) {
    CFormula f(EntryLineContext());
    // The tree goes to the formula here and is not deleted by the test, unlike the trees that
    // other tests build without a formula.
    f.ReplaceRoot(c.tree());
    Lay(f.root, Editing());
    f.cursor.Init(NthText(f.root, c.caretText), c.caretOffset);
    EqwEditContext edit;
    edit.Init(&f.cursor, f.selection);
    CEqw5Node* at = f.cursor.node;
    // The edit can delete the node it is called on: dissolving the plain fraction leaves one text
    // "pabq" where there were four. From here on only the formula's cursor is read, not this
    // pointer.
    int done = c.forward ? at->DeleteForward(nullptr, &edit) : at->DeleteBackward(nullptr, &edit);
    EXPECT_EQ(done, 1) << c.what;
    EXPECT_EQ(CheckFormula(f), "") << c.what;
    EXPECT_EQ(TextForm(f.root), c.text) << c.what;
    EXPECT_EQ(CaretSpelling(f.cursor), c.caret) << c.what;
  }
}

// ---- Moves ----

enum Move { LEFT, RIGHT, UP, DOWN };

// One step of the caret in its text node, from its own x and the middle of its line.
int Step(EqwCursor* c, Move m) {
  // LEFT and RIGHT ask to leave the text node and do not step over a character, so the left moves
  // in the table start at offset 0 and the right moves at the end. The point is in the text node's
  // own coordinates.
  auto* t = AsText(c->node);
  int32_t px = t->CharX(c->offset), py = t->height / 2;
  switch (m) {
    case LEFT: return t->LeaveLeft(nullptr, px, py, c);
    case RIGHT: return t->LeaveRight(nullptr, px, py, c);
    case UP: return CEqw5Node::MoveCursorUp(t, px, py, c);
    // Stands for DOWN; as a default it also gives the function a return on every path.
    default: return CEqw5Node::MoveCursorDown(t, px, py, c);
  }
}

struct MoveCase {
  const char* what;
  std::function<CEqw5Node*()> tree;
  int caretText;
  int32_t caretOffset;
  Move move;
  int toText;  // -1: nothing moved
  int32_t toOffset;  // -1 the end, ANY where the column decides
};
// Differs from -1, which means the end. Both are negative, so the test for ANY has to come before
// the one that turns a negative offset into the end.
constexpr int32_t ANY = -2;

// Moves the caret one step out of a slot and checks which text receives it. Text 0 is the one
// before the template, the slots follow in stored order, and the last number is the text after the
// template.
TEST_F(TemplatesTest, Moves) {
  auto frac = [] { return Around(u"p", Frac(R(u"ab"), R(u"cdefgh")), u"q"); };
  auto root3 = [] { return Around(u"", NthRoot(R(u"3"), R(u"x")), u""); };
  auto logb = [] { return Around(u"", Logb(R(u"x"), R(u"2")), u""); };
  auto integral = [] { return Around(u"", Integral(u"e", u"v", u"l", u"u"), u""); };
  // With eight letters above the sign the upper bound is the wide one, so the way up from L leads
  // to U. The variant below has ten letters in V, which push L to the right until the summand is
  // nearer.
  auto sum = [] { return Around(u"", Sum(u"sss", u"i", u"1", u"nnnnnnnn"), u""); };
  auto wideSum = [] { return Around(u"", Sum(u"s", u"iiiiiiiiii", u"1", u"n"), u""); };
  auto limit = [] { return Around(u"", Limit(u"f", u"v", u"t", u"1"), u""); };
  auto deriv = [] { return Around(u"", new CEqw5NodeDerivative(R(u"f"), R(u"x")), u""); };
  auto pw = [] { return Around(u"", new CEqw5NodePiecewise(R(u"a"), R(u"b"), R(u"c"), R(u"d")), u""); };
  auto power = [] { return Around(u"xx", Pow(R(u"2")), u"yyyyyy"); };
  auto where = [] { return Around(u"fff", new CEqw5NodeWhere(R(u"x=1")), u"gggggg"); };
  // A vertical move aims at the same x in the other slot. In the fraction, offset 1 is the middle
  // of "ab" and lands at 3, the middle of "cdefgh", while offset 5 lies to the right of the
  // numerator and lands at its end. Where widths alone decide the offset, the case says ANY and
  // checks only the text.
  const MoveCase cases[] = {
      {"fraction: down from the numerator", frac, 1, 1, DOWN, 2, 3},
      {"fraction: up from the denominator", frac, 2, 5, UP, 1, -1},
      {"fraction: right out of the numerator", frac, 1, -1, RIGHT, 3, 0},
      {"fraction: left out of the denominator", frac, 2, 0, LEFT, 0, 1},
      {"fraction: down out of the denominator", frac, 2, 0, DOWN, -1, 0},
      {"root: radicand left into the index", root3, 2, 0, LEFT, 1, 1},
      {"root: index right into the radicand", root3, 1, -1, RIGHT, 2, 0},
      {"logb: argument left into the base", logb, 1, 0, LEFT, 2, 1},
      {"logb: base right into the argument", logb, 2, -1, RIGHT, 1, 0},
      {"integral: E left to the nearer bound", integral, 1, 0, LEFT, 4, 1},
      {"integral: V left to E", integral, 2, 0, LEFT, 1, 1},
      {"integral: E right to V", integral, 1, -1, RIGHT, 2, 0},
      {"integral: L right to E", integral, 3, -1, RIGHT, 1, 0},
      {"integral: U down to L", integral, 4, 0, DOWN, 3, 0},
      {"integral: L up to U", integral, 3, 0, UP, 4, 0},
      {"sum: V right to L", sum, 2, -1, RIGHT, 3, 0},
      {"sum: L right to S", sum, 3, -1, RIGHT, 1, 0},
      {"sum: U right to S", sum, 4, -1, RIGHT, 1, 0},
      {"sum: L left to V", sum, 3, 0, LEFT, 2, 1},
      {"sum: S up to U", sum, 1, 0, UP, 4, ANY},
      {"sum: V up to U", sum, 2, 0, UP, 4, ANY},
      {"sum: S down to L", sum, 1, 0, DOWN, 3, ANY},
      {"sum: L up to U when U is nearer by x", sum, 3, 0, UP, 4, ANY},
      {"sum: L up to S when S is nearer by x", wideSum, 3, -1, UP, 1, ANY},
      {"limit: F left to D", limit, 1, 0, LEFT, 4, 1},
      {"limit: D left to T", limit, 4, 0, LEFT, 3, 1},
      {"limit: T left to V", limit, 3, 0, LEFT, 2, 1},
      {"limit: V left out", limit, 2, 0, LEFT, 0, 0},
      {"limit: V right to T", limit, 2, -1, RIGHT, 3, 0},
      {"limit: D right to F", limit, 4, -1, RIGHT, 1, 0},
      {"derivative: F down to V", deriv, 1, 0, DOWN, 2, 0},
      {"derivative: V up to F", deriv, 2, 0, UP, 1, 0},
      {"piecewise: first value down to the second", pw, 1, 0, DOWN, 3, 0},
      {"piecewise: second condition up to the first", pw, 4, 0, UP, 2, 0},
      {"piecewise: value right to its condition", pw, 3, -1, RIGHT, 4, 0},
      {"piecewise: condition left to its value", pw, 2, 0, LEFT, 1, 1},
      {"piecewise: last value down leaves", pw, 3, 0, DOWN, -1, 0},
      {"power: down from the exponent's end to the next text", power, 1, -1, DOWN, 2, 0},
      {"power: down from the exponent's start to the text before", power, 1, 0, DOWN, 0, -1},
      {"where: up from the bar to the nearer text before", where, 1, 0, UP, 0, 3},
  };
  for (const MoveCase& c : cases) {
    CEqw5Node* root = c.tree();
    // The moves compare positions and sizes, which exist only after a layout.
    Lay(root, Editing());
    EqwCursor caret = CursorAt(NthText(root, c.caretText), c.caretOffset);
    EqwCursor start = caret;
    int moved = Step(&caret, c.move);
    if (c.toText < 0) {
      // A move that finds no target may answer 0 or may leave the caret where it was; either one
      // passes.
      EXPECT_TRUE(!moved || caret.Equals(start)) << c.what;
    } else {
      EXPECT_EQ(moved, 1) << c.what;
      EXPECT_EQ(caret.node, NthText(root, c.toText)) << c.what << "\n" << DumpTree(root);
      if (c.toOffset != ANY)
        EXPECT_EQ(caret.offset, uint32_t(c.toOffset < 0 ? TextCount(caret.node) : c.toOffset)) << c.what;
    }
    delete root;
  }
}

// The column survives a move down through a fraction nested in a numerator, past its shorter
// denominator and out into the outer denominator.
TEST_F(TemplatesTest, MovingDownKeepsTheColumn) {
  // Depth first, the texts are 0 and 1, both empty, then 2 "abcdef", 3 "x", 4 empty, 5
  // "abcdefghij" and 6 empty.
  CEqw5Node* root = Around(u"", Frac(Around(u"", Frac(R(u"abcdef"), R(u"x")), u""), R(u"abcdefghij")), u"");
  Lay(root, Editing());
  CEqw5Node* top = NthText(root, 2);  // "abcdef"
  EqwCursor caret = CursorAt(top, 4);
  // The column is kept in the root's coordinates, since each text counts x from its own left edge.
  int32_t column = CEqw5Node::XInRoot(top) + AsText(top)->CharX(4);
  ASSERT_EQ(Step(&caret, DOWN), 1);
  EXPECT_EQ(caret.node, NthText(root, 3));  // "x", shorter: its end
  EXPECT_EQ(caret.offset, 1u);
  // The next step starts from where the caret stands now, as the editor does after each move.
  int32_t px = column - CEqw5Node::XInRoot(caret.node);
  ASSERT_EQ(CEqw5Node::MoveCursorDown(caret.node, px, 0, &caret), 1);
  CEqw5Node* bottom = NthText(root, 5);
  EXPECT_EQ(caret.node, bottom);
  EXPECT_EQ(caret.offset, AsText(bottom)->CharIndexAtX(column - CEqw5Node::XInRoot(bottom)));
  // Rules out a pass in which both the caret and the computed index are 0.
  EXPECT_GT(caret.offset, 0u);
  delete root;
}

// The four entries of a fraction choose by the vertical span: inside the numerator's or the
// denominator's, or nearer to either across the bar.
TEST_F(TemplatesTest, FractionEntriesChooseByY) {
  CEqw5Node* root = Around(u"", Frac(R(u"ab"), R(u"cd")), u"");
  Lay(root, Editing());
  CEqw5Node* f = root->firstChild->next;
  CEqw5Node* n = f->firstChild;
  CEqw5Node* d = n->next;
  using Enter = int (CEqw5Node::*)(int32_t, int32_t, EqwCursor*);
  // The four entries go through one member pointer type, and a call through it still reaches the
  // fraction's own override.
  for (Enter e : {&CEqw5Node::EnterFromLeft, &CEqw5Node::EnterFromRight, &CEqw5Node::EnterFromAbove,
                  &CEqw5Node::EnterFromBelow}) {
    // The heights are relative to the fraction. The values n->height + 1 and + 2 lie on the two
    // sides of the point where the choice changes from the numerator to the denominator; -50 and
    // f->height + 50 lie outside the fraction.
    for (auto [y, row] : {std::pair{0, n}, std::pair{n->height + 1, n}, std::pair{n->height + 2, d},
                          std::pair{-50, n}, std::pair{f->height + 50, d}}) {
      // Starts outside the fraction every time. An entry that did nothing would leave a caret
      // whose parent is the root and not one of the two rows.
      EqwCursor caret = CursorAt(NthText(root, 0), 0);
      EXPECT_EQ((f->*e)(f->width / 2, y, &caret), 1);
      EXPECT_EQ(caret.node->parent, row) << "y " << y;
    }
  }
  delete root;
}

// ---- The operand before the caret ----

TEST_F(TemplatesTest, SelectOperandBefore) {
  struct Case {
    std::function<CEqw5Node*()> tree;
    int caretText;
    bool comma;
    const char16_t* selected;
  };
  // Shows what ends the operand when going left from the caret. A "+" ends it in "2+3", but not in
  // "1E+5", where it belongs to the exponent; "*" does not end it. A comma ends it unless the
  // number format makes it the decimal mark, as in "2,5". A bracketed group is taken whole, and an
  // opening bracket without its partner stops the search. With only a closing bracket, the
  // selection reaches the row's start and its text gains the missing "(".
  const Case cases[] = {
      {[] { return R(u"2+3"); }, 0, false, u"3"},
      {[] { return R(u"2-1E+5"); }, 0, false, u"1E+5"},
      {[] { return R(u"2*1\u1D07-5"); }, 0, false, u"2*1\u1D07-5"},
      {[] { return R(u"a=b,c"); }, 0, false, u"c"},
      {[] { return R(u"a<b;c"); }, 0, false, u"c"},
      {[] { return R(u"x 2,5"); }, 0, true, u"2,5"},
      {[] { return R(u"x\u22602"); }, 0, false, u"2"},
      {[] { return R(u"a\u2264b"); }, 0, false, u"b"},
      {[] { return L({T(u"2+"), Br(0), T(u"a+b"), Br(1), T(u"")}); }, 2, false, u"(a+b)"},
      {[] { return L({T(u"2+x"), Br(1), T(u"y")}); }, 1, false, u"(2+x)y"},
      {[] { return L({T(u"1+"), Br(0), T(u"x")}); }, 1, false, u"x"},
      {[] { return L({T(u"1+a"), Frac(R(u"b"), R(u"c")), T(u"d")}); }, 3, false, u"a*(b/c)d"},
  };
  for (const Case& c : cases) {
    SetCurrentNumberFormatWord(c.comma ? 1 : 0);
    CFormula f(EntryLineContext());
    f.ReplaceRoot(c.tree());
    f.cursor.Init(NthText(f.root, c.caretText), -1);
    SelectOperandBefore(&f, f.cursor);
    // The text is a new buffer that the caller frees, and null becomes "(none)" for the message.
    char16_t* text = f.SelectedText();
    EXPECT_EQ(std::u16string(text ? text : u"(none)"), c.selected) << DumpShape(f.root);
    MemFree(text);
    // Also compares the new selection's range with one computed afresh from its ends.
    EXPECT_EQ(CheckFormula(f), "");
  }
}

TEST_F(TemplatesTest, PointBoxDistanceSaturates) {
  struct Case {
    int32_t px, py, x, y, w, h, distance;
  };
  // The distance is squared: from (13, 14) to the corner (10, 10) it is 9 + 16 = 25. A square of
  // 46340 is 2147395600 and still fits in 32 bits, while 46341 gives 2147488281, which does not,
  // so the answer becomes EQW_FAR. In the last case even the difference between the coordinates is
  // too large for 32 bits.
  const Case cases[] = {
      {5, 5, 0, 0, 10, 10, 0},
      {10, 10, 0, 0, 10, 10, 0},  // the far edges belong to the box
      {13, 14, 0, 0, 10, 10, 9 + 16},
      {-3, 5, 0, 0, 10, 10, 9},
      {46340, 0, 0, 0, 0, 0, 46340 * 46340},
      {46341, 0, 0, 0, 0, 0, EQW_FAR},
      {0, -46341, 0, 0, 0, 0, EQW_FAR},
      {40000, 40000, 0, 0, 0, 0, EQW_FAR},  // each square fits, their sum does not
      {INT32_MIN, 0, INT32_MAX, 0, 0, 0, EQW_FAR},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointBoxDistance(c.px, c.py, c.x, c.y, c.w, c.h), c.distance) << c.px << "," << c.py;
}

// ---- Serialized form ----

TEST_F(TemplatesTest, SerializedFormsReadBack) {
  // Uses the trees of the text form table, so a template added there is tested here as well.
  std::vector<std::function<CEqw5Node*()>> trees;
  for (const FormCase& c : FormCases()) trees.push_back(c.tree);
  for (auto& make : trees) {
    CEqw5Node* root = make();
    Units units = Serialized(root);
    size_t consumed = 0;
    CEqw5Node* back = Read(units, &consumed);
    ASSERT_NE(back, nullptr) << DumpShape(root);
    // The reader must stop exactly at the end: units left over would be taken for the next node
    // when the tree stands inside a larger stream.
    EXPECT_EQ(consumed, units.size());
    // Compares without positions, because neither tree has been laid out.
    EXPECT_EQ(DumpShape(back), DumpShape(root));
    // Writing the copy again also catches stored fields that the dump does not show.
    EXPECT_EQ(Serialized(back), units);
    delete back;
    delete root;
  }
}

TEST_F(TemplatesTest, ReaderShapeChecks) {
  const Units row = {1, 2, 0, 0, 0};  // a row of one empty text
  // Builds a stream from the kind, the given number of equal rows and a closing 0. Two rows give 1
  // + 2 * 5 + 1 = 12 units.
  auto with = [&](char16_t kind, int rows) {
    Units u = {kind};
    for (int i = 0; i < rows; ++i) u.insert(u.end(), row.begin(), row.end());
    u.push_back(0);
    return u;
  };
  struct Case {
    char16_t kind;
    int minimum, maximum;
  };
  const Case cases[] = {{EQW_KIND_FRACTION, 2, 2}, {EQW_KIND_LOGB, 2, 2},     {EQW_KIND_ROOT, 1, 2},
                        {EQW_KIND_DERIVATIVE, 1, 2}, {EQW_KIND_INTEGRAL, 4, 4}, {EQW_KIND_SIGMA, 4, 4},
                        {EQW_KIND_LIMIT, 3, 4},    {EQW_KIND_POWER, 1, 1},    {EQW_KIND_WHERE, 1, 1}};
  for (const Case& c : cases) {
    // Zero to five rows go below the least and above the greatest count of every kind in the
    // table.
    for (int rows = 0; rows <= 5; ++rows) {
      CEqw5Node* n = Read(with(c.kind, rows));
      bool fits = rows >= c.minimum && rows <= c.maximum;
      EXPECT_EQ(n != nullptr, fits) << KindName(c.kind) << " with " << rows;
      if (n) {
        // A limit may be stored with three rows, and the reader then supplies the fourth. The tree
        // checker wants four, so the check after this one would fail without it.
        EXPECT_EQ(n->ChildCount(), c.kind == EQW_KIND_LIMIT ? 4 : rows);
        EXPECT_EQ(CheckTree(n), "");
      }
      delete n;
    }
  }
  for (int rows = 0; rows <= 5; ++rows) {
    CEqw5Node* n = Read(with(EQW_KIND_PIECEWISE, rows));
    // In this range only two and four rows pass, since each value needs its condition's row.
    EXPECT_EQ(n != nullptr, rows >= 2 && rows % 2 == 0) << rows;
    delete n;
  }
  // A slot that is not a row, a power text whose count runs past the stream.
  EXPECT_EQ(Read({EQW_KIND_FRACTION, 2, 0, 0, 1, 2, 0, 0, 0, 0}), nullptr);
  EXPECT_EQ(Read({EQW_KIND_POWER_TEXT, 3, 0, u'a', u'b'}), nullptr);
  // The same characters with the matching count are read, which shows that the count 3 caused the
  // refusal before.
  CEqw5Node* pt = Read({EQW_KIND_POWER_TEXT, 2, 0, u'a', u'b'});
  ASSERT_NE(pt, nullptr);
  EXPECT_EQ(TextForm(pt), u"ab");
  delete pt;
}

// ---- Strokes ----

TEST_F(TemplatesTest, StrokesOfTheSigns) {
  LayoutContext context = Editing();
  // Lays the tree out and collects the strokes of the node after its first text, with (100, 50) as
  // the origin. The cast holds only for trees whose second child is a template. The returned
  // pointer belongs to the tree, so it is valid until the root is deleted.
  auto strokesOf = [&](CEqw5Node* root) {
    Lay(root, context);
    auto* t = static_cast<CEqw5NodeTemplate*>(root->firstChild->next);
    EqwStrokeList out;
    t->Strokes(100, 50, &context, &out);
    return std::make_pair(t, out);
  };
  {
    CEqw5Node* root = Around(u"", Frac(R(u"a"), R(u"bc")), u"");
    auto [f, s] = strokesOf(root);
    ASSERT_EQ(s.size(), 1u);
    // The bar lies on the fraction's baseline and stops two pixels short of its width: a width of
    // 20 gives a line from x 100 to 118.
    EXPECT_EQ(s[0], (EqwStroke{EqwStrokeKind::HLINE, 100, 50 + f->baseline, 100 + f->width - 2, 50 + f->baseline,
                              nullptr}));
    delete root;
  }
  {
    // The sum sign: 19 wide and 31 high, centred on the baseline row.
    CEqw5Node* root = Around(u"", Sum(u"s", u"i", u"1", u"n"), u"");
    auto [t, s] = strokesOf(root);
    // The limits start inside out, so the first stroke sets all four of them.
    int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
    for (const EqwStroke& k : s) {
      // These two kinds do not keep a second end point in x1 and y1. A pair of parentheses has its
      // width and height there, which would spoil the limits.
      if (k.kind == EqwStrokeKind::GLYPHS || k.kind == EqwStrokeKind::PARENTHESIS_PAIR) continue;
      left = std::min({left, k.x0, k.x1});
      right = std::max({right, k.x0, k.x1});
      top = std::min({top, k.y0, k.y1});
      bottom = std::max({bottom, k.y0, k.y1});
    }
    // Both ends belong to the sign, hence the + 1: columns 100 to 118 are 19 wide.
    EXPECT_EQ(right - left + 1, 19);
    EXPECT_EQ(bottom - top + 1, 31);
    // Of 31 rows counted from 0, row 15 is the middle one.
    EXPECT_EQ(top + 15, 50 + t->baseline);
    CEqw5Node* s0 = t->firstChild;
    // The parentheses are drawn last. They reach five pixels past the summand on each side and one
    // pixel above and below it.
    EXPECT_EQ(s.back(), (EqwStroke{EqwStrokeKind::PARENTHESIS_PAIR, 100 + s0->x - 5, 50 + s0->y - 1,
                                   s0->width + 10, s0->height + 2, nullptr}));
    delete root;
  }
  {
    // " if " on every line while editing; outside editing not on a last pair with an empty condition.
    auto make = [] { return Around(u"", new CEqw5NodePiecewise(R(u"x"), R(u"x>0"), R(u"y"), R(u"")), u""); };
    for (bool editing : {true, false}) {
      context = editing ? Editing() : Display();
      CEqw5Node* root = make();
      auto [t, s] = strokesOf(root);
      int ifs = 0;
      // A comparison counts as 0 or 1, so this adds up the glyph strokes.
      for (const EqwStroke& k : s) ifs += k.kind == EqwStrokeKind::GLYPHS;
      EXPECT_EQ(ifs, editing ? 2 : 1);
      EXPECT_EQ(s[0], (EqwStroke{EqwStrokeKind::CURLY_BRACE_LEFT, 100, 50, 4, t->height, nullptr}));
      delete root;
    }
  }
}

// Placeholders: "□" for an optional slot, "▣" for one that must be filled, only while editing.
TEST_F(TemplatesTest, PlaceholdersOfTheSlots) {
  struct Case {
    std::function<CEqw5Node*()> tree;
    std::vector<int32_t> kinds;  // per text, depth first, while editing
  };
  // Kind 1 marks a slot that must be filled and 2 an optional one; 0 is none, as in the texts
  // around the template. With both bounds of an integral empty each is optional, but once L holds
  // "1" the empty U becomes 1. A root's index, a limit's direction and the last condition of a
  // piecewise are optional.
  const Case cases[] = {
      {[] { return Around(u"", NthRoot(R(u""), R(u"")), u""); }, {0, 2, 1, 0}},
      {[] { return Around(u"", Integral(u"", u"", u"", u""), u""); }, {0, 1, 1, 2, 2, 0}},
      {[] { return Around(u"", Integral(u"", u"", u"1", u""), u""); }, {0, 1, 1, 0, 1, 0}},
      {[] { return Around(u"", Limit(u"", u"", u"", u""), u""); }, {0, 1, 1, 1, 2, 0}},
      {[] { return Around(u"", new CEqw5NodePiecewise(R(u""), R(u""), R(u""), R(u"")), u""); }, {0, 1, 1, 1, 2, 0}},
      {[] { return Around(u"", Frac(R(u""), R(u"")), u""); }, {0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    CEqw5Node* root = c.tree();
    Lay(root, Editing());
    for (size_t i = 0; i < c.kinds.size(); ++i)
      EXPECT_EQ(AsText(NthText(root, int(i)))->placeholderKind, c.kinds[i]) << DumpShape(root) << " text " << i;
    // The same tree is laid out again, so the marks set for editing have to be cleared and not
    // merely left unset.
    Lay(root, Display());
    for (size_t i = 0; i < c.kinds.size(); ++i) EXPECT_EQ(AsText(NthText(root, int(i)))->placeholderKind, 0);
    delete root;
  }
}


// The Parts' named layout cases, beside the model's random trees.
TEST_F(TemplatesTest, NamedLayoutCases) {
  // (1/2)/3: the outer bar is one "0" wider than the inner fraction.
  CEqw5Node* root = Around(u"", Frac(Around(u"", Frac(R(u"1"), R(u"2")), u""), R(u"3")), u"");
  Lay(root, Display());
  CEqw5Node* outer = root->firstChild->next;
  // The numerator is a row whose first child is an empty text, so the inner fraction is the second
  // child.
  CEqw5Node* inner = outer->firstChild->firstChild->next;
  EXPECT_EQ(outer->width, inner->width + CharWidth(u'0', 3) + 3);
  delete root;
  // Limits narrower than 20 pixels: the summand at x = 25, inside the sum's width.
  root = Around(u"", Sum(u"k", u"k", u"1", u"9"), u"");
  Lay(root, Editing());
  CEqw5Node* sum = root->firstChild->next;
  // The column of the limits is at least 20 wide, and five more pixels hold the opening
  // parenthesis: 20 + 5 = 25. The 10 in the width below is this parenthesis and the closing one.
  EXPECT_EQ(sum->firstChild->x, 25);
  EXPECT_EQ(sum->width, 20 + sum->firstChild->width + 10);
  delete root;
}


void CollectAllTexts(CEqw5Node* n, std::vector<CEqw5Node*>* out) {
  if (n->IsTextNode()) out->push_back(n);
  for (CEqw5Node* c = n->firstChild; c; c = c->next) CollectAllTexts(c, out);
}

// Seeded random Backspace, Delete and caret moves anywhere in random template trees: after every
// step the formula passes the checker, and at the end its stored form reads back as itself.
TEST_F(TemplatesTest, RandomEditsKeepTheTreeSound) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    // The numbers of this generator are fixed by the standard and are reduced with % and not by a
    // library distribution, so a seed from a failure message repeats the same run everywhere.
    std::mt19937 rng(seed);
    CFormula f(EntryLineContext());
    // The items of a braced list are evaluated from left to right, so the two random trees draw
    // their numbers in a fixed order.
    f.ReplaceRoot(L({T(u"f"), RandomTemplate(rng, 0), T(u"+1"), RandomTemplate(rng, 1), T(u"")}));
    for (int step = 0; step < 40; ++step) {
      Lay(f.root, Editing());
      // Collected anew in every step, because an edit may have deleted nodes and an older list
      // would point to them.
      std::vector<CEqw5Node*> texts;
      CollectAllTexts(f.root, &texts);
      CEqw5Node* t = texts[rng() % texts.size()];
      // The + 1 lets the caret also stand after the last character, and it keeps the divisor above
      // 0 for an empty text.
      f.cursor.Init(t, int32_t(rng() % (TextCount(t) + 1)));
      EqwEditContext edit;
      edit.Init(&f.cursor, f.selection);
      uint32_t op = rng() % 6;
      const char* what = "move";
      if (op == 0) {
        what = "backspace";
        t->DeleteBackward(nullptr, &edit);
      } else if (op == 1) {
        what = "delete";
        t->DeleteForward(nullptr, &edit);
      } else {
        // Values 2 to 5 become LEFT, RIGHT, UP and DOWN, so this depends on the order of the
        // enumerators. The answer is ignored, since a move may have nowhere to go.
        Step(&f.cursor, Move(op - 2));
      }
      ASSERT_EQ(CheckFormula(f), "") << "seed " << seed << " step " << step << " " << what << "\n"
                                     << DumpShape(f.root);
    }
    Units units = Serialized(f.root);
    CEqw5Node* back = Read(units);
    ASSERT_NE(back, nullptr) << "seed " << seed;
    // The shape dump includes the placeholder numbers, which layout sets. Both trees therefore get
    // the same layout before they are compared.
    Lay(f.root, Editing());
    Lay(back, Editing());
    EXPECT_EQ(DumpShape(back), DumpShape(f.root));
    delete back;
  }
}


// The helpers fill every field of a stroke, as the comparison of the lists needs. For a pixel the
// second end repeats the first.
EqwStroke Px(int32_t x, int32_t y) { return {EqwStrokeKind::PIXEL, x, y, x, y, nullptr}; }
EqwStroke H(int32_t x0, int32_t x1, int32_t y) { return {EqwStrokeKind::HLINE, x0, y, x1, y, nullptr}; }
EqwStroke V(int32_t x, int32_t y0, int32_t y1) { return {EqwStrokeKind::VLINE, x, y0, x, y1, nullptr}; }
// Glyphs have a place but no second end, so x1 and y1 are 0.
EqwStroke G(const char16_t* s, int32_t x, int32_t y) { return {EqwStrokeKind::GLYPHS, x, y, 0, 0, s}; }
// The width and height take the fields that hold the second end of a line.
EqwStroke Pair(int32_t x, int32_t y, int32_t w, int32_t h) { return {EqwStrokeKind::PARENTHESIS_PAIR, x, y, w, h, nullptr}; }

// The strokes of each template at (x, y) = (30, 20), written out from the drawing rules.
TEST_F(TemplatesTest, StrokeLists) {
  const int32_t x = 30, y = 20;
  const int32_t tb = 8;  // the text baseline at size 3
  struct Case {
    const char* what;
    std::function<CEqw5Node*()> make;
    bool editing;
    // A function of the node, because the expected strokes use widths, heights and baselines that
    // exist only after the layout in the loop.
    std::function<EqwStrokeList(const CEqw5Node*)> expected;
  };
  // The expected radical for a box at (X, Y), W wide and h high: four pixels going down to the
  // right, the upright, the bar and one pixel hanging from the bar's end. With Y = 20 and h = 12
  // the pixels are in rows 27 to 30 and the upright runs from 21 to 31. The order counts, because
  // the lists are compared element by element.
  auto radical = [](int32_t X, int32_t Y, int32_t W, int32_t h) {
    return EqwStrokeList{Px(X, Y + h - 5), Px(X + 1, Y + h - 4), Px(X + 2, Y + h - 3), Px(X + 3, Y + h - 2),
                         V(X + 4, Y + 1, Y + h - 1), H(X + 5, X + W - 1, Y + 1), Px(X + W - 1, Y + 2)};
  };
  const Case cases[] = {
      {"square root", [] { return Sqrt(R(u"ab")); }, true,
       [&](const CEqw5Node* n) { return radical(x, y, n->width, n->height); }},
      {"n-th root", [] { return NthRoot(R(u"3"), Around(u"", Frac(R(u"a"), R(u"b")), u"")); }, true,
       [&](const CEqw5Node* n) {
         const CEqw5Node* i = n->firstChild;
         const CEqw5Node* r = i->next;
         // The radical starts at the index's right edge and is fitted to the radicand, eight
         // pixels wider and two higher. Its bottom is the node's bottom, so a tall index rises
         // above it.
         return radical(x + i->width, y + n->height - (r->height + 2), r->width + 8, r->height + 2);
       }},
      {"integral while editing", [] { return Integral(u"e", u"", u"", u""); }, true,
       [&](const CEqw5Node* n) {
         int32_t h = n->height;
         const CEqw5Node* e = n->firstChild;
         // The sign's hooks keep their size and only the upright between them grows with h. The
         // "d" stands right after the integrand, raised by the text baseline so that its own
         // baseline meets the node's.
         return EqwStrokeList{H(x + 5, x + 6, y),      Px(x + 7, y + 1),      H(x + 7, x + 8, y + 2),
                              H(x + 7, x + 8, y + 3),  V(x + 4, y + 1, y + h - 2), H(x + 2, x + 3, y + h - 1),
                              Px(x + 1, y + h - 2),    H(x, x + 1, y + h - 3), H(x, x + 1, y + h - 4),
                              G(u"d", x + e->x + e->width, y + n->baseline - tb)};
       }},
      {"integral displayed without a variable has no d", [] { return Integral(u"e", u"", u"", u""); }, false,
       [&](const CEqw5Node* n) {
         int32_t h = n->height;
         // The same nine strokes of the sign as while editing, without the "d".
         return EqwStrokeList{H(x + 5, x + 6, y),      Px(x + 7, y + 1),      H(x + 7, x + 8, y + 2),
                              H(x + 7, x + 8, y + 3),  V(x + 4, y + 1, y + h - 2), H(x + 2, x + 3, y + h - 1),
                              Px(x + 1, y + h - 2),    H(x, x + 1, y + h - 3), H(x, x + 1, y + h - 4)};
       }},
      {"derivative with a variable", [] { return new CEqw5NodeDerivative(R(u"f"), R(u"xy")); }, false,
       [&](const CEqw5Node* n) {
         const CEqw5Node* f = n->firstChild;
         const CEqw5Node* v = f->next;
         int32_t p = CharWidth(u'\u2202', 3);
         // Each sign ends where its row begins, hence x minus the sign's width p, and shares that
         // row's baseline. The bar stops two pixels short of the width, like a fraction's.
         return EqwStrokeList{G(u"\u2202", x + f->x - p, y + f->y + f->baseline - tb), H(x, x + n->width - 2, y + n->baseline),
                              G(u"\u2202", x + v->x - p, y + v->y + v->baseline - tb)};
       }},
      {"where bar", [] { return new CEqw5NodeWhere(R(u"x=1")); }, false,
       [&](const CEqw5Node* n) { return EqwStrokeList{V(x + 1, y, y + n->height - 1)}; }},
      {"logarithm", [] { return Logb(R(u"x"), R(u"2")); }, false,
       [&](const CEqw5Node* n) {
         const CEqw5Node* a = n->firstChild;
         // The name sits at the node's left edge on the argument's baseline, and the base row gets
         // no stroke of its own.
         return EqwStrokeList{G(u"logb", x, y + a->y + a->baseline - tb),
                              Pair(x + a->x - 5, y + a->y - 1, a->width + 10, a->height + 2)};
       }},
      {"limit", [] { return Limit(u"f", u"x", u"0", u"1"); }, false,
       [&](const CEqw5Node* n) {
         const CEqw5Node* f = n->firstChild;
         const CEqw5Node* v = f->next;
         const CEqw5Node* t = v->next;
         int32_t lim = TextWidth(u"lim", 3);
         // The span runs from the variable's left edge to the target's right edge, but is never
         // less than the word "lim". With a word of 15 and a row of 21, the word starts (21 - 15)
         // / 2 = 3 pixels in.
         int32_t span = std::max(lim, t->x + t->width - v->x);
         return EqwStrokeList{G(u"lim", x + (span - lim) / 2, y + f->y + f->baseline - tb),
                              G(u"\u2192", x + v->x + v->width, y + v->y + v->baseline - tb),
                              Pair(x + f->x - 5, y + f->y - 1, f->width + 10, f->height + 2)};
       }},
  };
  for (const Case& c : cases) {
    CEqw5Node* root = Around(u"", c.make(), u"");
    // The same context serves the layout and the strokes. The integral shows why: its "d" is drawn
    // with an empty variable while editing and left out otherwise.
    LayoutContext context = c.editing ? Editing() : Display();
    Lay(root, context);
    auto* t = static_cast<CEqw5NodeTemplate*>(root->firstChild->next);
    EqwStrokeList actual;
    t->Strokes(x, y, &context, &actual);
    EqwStrokeList expected = c.expected(t);
    EXPECT_TRUE(actual == expected) << c.what << ": " << actual.size() << " strokes, " << expected.size()
                                    << " expected";
    delete root;
  }
}

// Equal distances to both neighbours go to the next one: an empty exponent is 0 wide outside
// editing, so both neighbours touch the point.
TEST_F(TemplatesTest, NeighbourTiesGoToTheNext) {
  CEqw5Node* root = Around(u"ab", Pow(R(u"")), u"cd");
  Lay(root, Display());
  EqwCursor caret = CursorAt(NthText(root, 1), 0);
  EXPECT_EQ(Step(&caret, DOWN), 1);
  // Text 2 is "cd". The text before, "ab", is just as near, so only the rule for ties decides.
  EXPECT_EQ(caret.node, NthText(root, 2));
  delete root;
}

}  // namespace
}  // namespace eqwtest
