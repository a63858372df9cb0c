// Text to equation-writer trees: the parser's build mode against expected shapes, the trees it
// makes against the checker, their serialized forms and text forms, both decimal marks, deep
// texts on a small stack, and the formula's text setter in both text modes.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "core/currentsettings.h"
#include "core/memory.h"
#include "core/stringutil.h"
#include "eqw/build/eqw5nodeparser.h"
#include "eqw/build/eqwtextparser.h"
#include "eqw/formula/buildnodetree.h"
#include "eqw/nodes/eqw5nodebracket.h"
#include "eqw/nodes/eqw5nodefraction.h"
#include "eqw/nodes/eqw5nodeline.h"
#include "eqw/nodes/eqw5nodematrix.h"
#include "eqw/nodes/eqw5nodetext.h"
#include "tests/eqw/support/eqw_fixture.h"
#include "tests/eqw/support/text_oracle.h"
#include "tests/eqw/support/tree_checker.h"
#include "tests/eqw/support/tree_dump.h"

namespace eqwtest {
namespace {

// One line per tree: a row's children side by side, texts quoted, brackets as their character,
// other nodes as their kind with their rows between "[" and "]" separated by "|".
std::string Shape(const CEqw5Node* n) {
  if (n->KindCode() == EQW_KIND_LINE) {
    std::string out;
    for (const CEqw5Node* c = n->firstChild; c; c = c->next) out += (c == n->firstChild ? "" : " ") + Shape(c);
    return out;
  }
  if (n->KindCode() == EQW_KIND_TEXT) {
    const CEqw5NodeText* t = AsText(n);
    return "\"" + Utf8(std::u16string(t->text.Data(), t->Count())) + "\"";
  }
  if (const CEqw5NodeBracket* b = AsBracket(const_cast<CEqw5Node*>(n))) {
    char16_t c = BracketChar(b->type);
    return Utf8(std::u16string(1, c));
  }
  std::string out = KindName(n->KindCode());
  if (n->KindCode() == EQW_KIND_POWER_TEXT) {
    const EqwTextBuffer& chars = static_cast<const CEqw5NodePowerText*>(n)->characters;
    out += "\"" + Utf8(std::u16string(chars.Data(), chars.length)) + "\"";
  } else if (n->KindCode() == EQW_KIND_MATRIX) {
    auto* m = static_cast<const CEqw5NodeMatrix*>(n);
    out += std::string(m->editable ? " E" : " R") + " c=" + std::to_string(m->columns) + " r=" + std::to_string(m->rows);
  } else if (const CEqw5NodeText* t = AsText(n)) {
    out += "\"" + Utf8(std::u16string(t->text.Data(), t->Count())) + "\"";
  }
  if (n->firstChild) {
    out += "[";
    for (const CEqw5Node* c = n->firstChild; c; c = c->next) out += (c == n->firstChild ? "" : " | ") + Shape(c);
    out += "]";
  }
  return out;
}

class BuildNodeTreeTest : public EqwTest {
 protected:
  void TearDown() override {
    SetCurrentNumberFormatWord(0);
    EqwTest::TearDown();
  }
  // The shape of the parsed text, after the checks every parse must pass: the tree is well formed
  // and its serialized form reads back to the same tree.
  std::string Parsed(const std::u16string& text, uint8_t style = 0) {
    CEqw5NodeLine* root = BuildNodeTreeFromText(text.c_str(), style);
    EXPECT_NE(root, nullptr);
    if (!root) return "(none)";
    EXPECT_EQ(CheckTree(root), "") << Utf8(text);
    CEqw5Node* again = Read(Serialized(root));
    EXPECT_NE(again, nullptr) << Utf8(text);
    if (again) EXPECT_EQ(DumpShape(again), DumpShape(root)) << Utf8(text);
    delete again;
    std::string shape = Shape(root);
    delete root;
    return shape;
  }
};

struct ShapeCase {
  const char16_t* text;
  const char* shape;
};

TEST_F(BuildNodeTreeTest, TextsBecomeTheirStructures) {
  const ShapeCase cases[] = {
      {u"1/2", "\"\" fraction[\"1\" | \"2\"] \"\""},
      {u"(1/2)", "\"\" fraction[\"1\" | \"2\"] \"\""},
      {u"(1/2)+1", "\"\" fraction[\"1\" | \"2\"] \"+1\""},
      {u"(a+b)/(c+d)", "\"\" fraction[\"a+b\" | \"c+d\"] \"\""},
      {u"(a,b)/2", "\"\" fraction[\"\" ( \"a,b\" ) \"\" | \"2\"] \"\""},
      {u"(a,b,c)/2", "\"\" fraction[\"a,b,c\" | \"2\"] \"\""},
      {u"2*x/3", "\"\" fraction[\"2*x\" | \"3\"] \"\""},
      {u"a/b/c", "\"\" fraction[\"\" fraction[\"a\" | \"b\"] \"\" | \"c\"] \"\""},
      {u"1+a/b-c", "\"1+\" fraction[\"a\" | \"b\"] \"-c\""},
      {u"x^-2", "\"x\" power[\"-2\"] \"\""},
      {u"x^y^z", "\"x\" power[\"y\" power[\"z\"] \"\"] \"\""},
      {u"x^(n+1)", "\"x\" power[\"n+1\"] \"\""},
      {u"x.^2", "\"x.^2\""},
      {u"3 NTHROOT 8", "\"\" root[\"3\" | \"8\"] \"\""},
      {u"(3) NTHROOT (x)", "\"\" root[\"3\" | \"x\"] \"\""},
      {u"\u221A\u221Ax", "\"\" root[\"\" root[\"x\"] \"\"] \"\""},
      {u"\u221A(x+1)", "\"\" root[\"x+1\"] \"\""},
      {u"sqrt(x)", "\"\" root[\"x\"] \"\""},
      {u"abs(x)", "\"\" abs[\"x\"] \"\""},
      {u"ABS(x)", "\"\" abs[\"x\"] \"\""},
      {u"abs(x,y)", "\"abs\" ( \"x,y\" ) \"\""},
      {u"abs()", "\"abs\" ( \"\" ) \"\""},
      {u"f(x)+1", "\"f\" ( \"x\" ) \"+1\""},
      {u"factorial(x+1)", "\"\" ( \"x+1\" ) \"!\""},
      {u"factorial(x)", "\"x!\""},
      {u"PIECEWISE(x<0,-x,x)", "\"\" piecewise[\"-x\" | \"x<0\" | \"x\" | \"\"] \"\""},
      {u"PIECEWISE(x>0,x,\u2212x)", "\"\" piecewise[\"x\" | \"x>0\" | \"\u2212x\" | \"\"] \"\""},
      {u"PIECEWISE()", "\"\" piecewise[\"\" | \"\"] \"\""},
      {u"limit(f,x,0)", "\"\" limit[\"f\" | \"x\" | \"0\" | \"\"] \"\""},
      {u"limit(f,x,0,1)", "\"\" limit[\"f\" | \"x\" | \"0\" | \"1\"] \"\""},
      {u"\u222B(f,x)", "\"\" integral[\"f\" | \"x\" | \"\" | \"\"] \"\""},
      {u"\u222B(f)", "\"\" integral[\"f\" | \"\" | \"\" | \"\"] \"\""},
      {u"\u222B(f,x,a)", "\"\" integral[\"f\" | \"x\" | \"\" | \"\"] \"+a\""},
      {u"integrate(f,x,a,b)", "\"\" integral[\"f\" | \"x\" | \"a\" | \"b\"] \"\""},
      {u"\u2211(k,k,1,n)", "\"\" sigma[\"k\" | \"k\" | \"1\" | \"n\"] \"\""},
      {u"\u2202(f,x)", "\"\" derivative[\"f\" | \"x\"] \"\""},
      {u"logb(x,2)", "\"\" logb[\"x\" | \"2\"] \"\""},
      {u"logb(x/2,2)", "\"\" logb[\"\" fraction[\"x\" | \"2\"] \"\" | \"2\"] \"\""},
      {u"[1,2,3]", "\"\" matrix R c=3 r=0[\"1\" | \"2\" | \"3\"] \"\""},
      {u"[[1,2],[3]]", "\"\" matrix R c=2 r=2[\"1\" | \"2\" | \"3\" | \"\"] \"\""},
      {u"[[1,2],3]", "\"\" matrix R c=2 r=2[\"1\" | \"2\" | \"3\" | \"\"] \"\""},
      {u"[[1,2", "\"\" matrix R c=2 r=1[\"1\" | \"2\"] \"\""},
      {u"[]", "\"\" matrix R c=1 r=0[\"\"] \"\""},
      {u"\"ab\"", "\"\" string[\"ab\"] \"\""},
      {u"\"ab", "\"\" string[\"ab\"] \"\""},
      {u"3_m", "\"3\" unit[\"m\"] \"\""},
      {u"3_(m/s)", "\"3\" unit[\"\" fraction[\"m\" | \"s\"] \"\"] \"\""},
      {u")", "\"\" ) \"\""},
      {u"a+b)*c", "\"a+b\" ) \"*c\""},
      {u"a+b)/2", "\"\" fraction[\"a+b\" | \"2\"] \"\""},
      {u"x]", "\"\" matrix R c=1 r=0[\"x\"] \"\""},
      {u"{a,b}", "\"\" { \"a,b\" } \"\""},
      {u"x\u00B2", "\"x\" powertext\"\u00B2\" \"\""},
      {u"f(x)|x=2", "\"f\" ( \"x\" ) \"\" where[\"x=2\"] \"\""},
      {u"a=b|c", "\"a=b\" where[\"c\"] \"\""},
      {u"f(x)|(x=2)", "\"f\" ( \"x\" ) \"\" where[\"x=2\"] \"\""},
      {u"a b\tc\nd", "\"a b\tc\nd\""},
      {u"IF x THEN y END", "\"IF x THEN y END\""},
      {u"a;b/c", "\"a;\" fraction[\"b\" | \"c\"] \"\""},
      {u"1 / 2", "\"\" fraction[\"1 \" | \" 2\"] \"\""},
      {u"?#@", "\"?#@\""},
  };
  for (const ShapeCase& c : cases) EXPECT_EQ(Parsed(c.text), c.shape) << Utf8(c.text);
}

// Structures that keep the order in which the language reads the text: "−" between operands
// subtracts, an implicit product belongs to the term that a "/" divides, a "-" that begins a
// number goes under the root, and "_" takes the unit expression the language reads (which ends
// before a "/").
TEST_F(BuildNodeTreeTest, StructuresFollowTheLanguagesReading) {
  const ShapeCase cases[] = {
      {u"1\u22121/2", "\"1\u2212\" fraction[\"1\" | \"2\"] \"\""},
      {u"X^2\u22123*X", "\"X\" power[\"2\"] \"\u22123*X\""},
      {u"\u2212a/2", "\"\" fraction[\"\u2212a\" | \"2\"] \"\""},
      {u"2\u03C0/3", "\"\" fraction[\"2\u03C0\" | \"3\"] \"\""},
      {u"2A/7+1", "\"\" fraction[\"2A\" | \"7\"] \"+1\""},
      {u"1/2\u03C0", "\"\" fraction[\"1\" | \"2\"] \"\u03C0\""},
      {u"(a)(b)/c", "\"\" fraction[\"\" ( \"a\" ) \"\" ( \"b\" ) \"\" | \"c\"] \"\""},
      {u"\u221A-4", "\"\" root[\"-4\"] \"\""},
      {u"\u221A-x", "\"\" root[\"\"] \"-x\""},
      {u"\u221A\u2212x", "\"\" root[\"\u2212x\"] \"\""},
      {u"1_m^2", "\"1\" unit[\"m^2\"] \"\""},
      {u"1_m^2*3", "\"1\" unit[\"m^2\"] \"*3\""},
      {u"1_m/s+1", "\"\" fraction[\"1\" unit[\"m\"] \"\" | \"s\"] \"+1\""},
      {u"((a))/((b))", "\"\" fraction[\"a\" | \"b\"] \"\""},
      {u"((a,b))/2", "\"\" fraction[\"\" ( \"a,b\" ) \"\" | \"2\"] \"\""},
  };
  for (const ShapeCase& c : cases) EXPECT_EQ(Parsed(c.text), c.shape) << Utf8(c.text);
}

// What the trees write: "−" after a power needs no "*", a unit that the language reads as it
// stands loses its parentheses.
TEST_F(BuildNodeTreeTest, TextFormsWriteWhatTheLanguageReads) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"X^2\u22123*X+2", u"X^2\u22123*X+2"}, {u"1\u22121/2", u"1\u22121/2"},
      {u"2\u03C0/3", u"2\u03C0/3"},           {u"5.01_m", u"5.01_m"},
      {u"5.01_(m)", u"5.01_m"},              {u"1_m^2", u"1_m^2"},
      {u"3_m*X", u"3_m*X"},                  {u"3_(m/s)", u"3_(m/s)"},
      {u"\u221A-4", u"\u221A(-4)"},           {u"X^2 3", u"X^2 *3"},
  };
  for (auto [text, written] : cases) {
    CEqw5NodeLine* root = BuildNodeTreeFromText(text, 0);
    EXPECT_EQ(Utf8(TextForm(root)), Utf8(written)) << Utf8(text);
    delete root;
  }
}

TEST_F(BuildNodeTreeTest, EditedFormulasGetMatricesWithHandles) {
  CEqw5NodeLine* root = BuildNodeTreeFromText(u"[[1,2],[3,4]]", 1);
  auto* m = static_cast<CEqw5NodeMatrix*>(root->ChildAt(1));
  ASSERT_EQ(m->KindCode(), EQW_KIND_MATRIX);
  EXPECT_TRUE(m->editable);
  EXPECT_EQ(m->ChildCount(), m->RowsWithHandles() * m->CellStride());
  EXPECT_EQ(Shape(m->CellAt(1, 1)), "\"4\"");
  EXPECT_EQ(CheckTree(root), "");
  delete root;
}

TEST_F(BuildNodeTreeTest, TheCommaDecimalMark) {
  SetCurrentNumberFormatWord(1);
  const ShapeCase cases[] = {
      {u"1,5/2", "\"\" fraction[\"1,5\" | \"2\"] \"\""},
      {u"logb(x;2)", "\"\" logb[\"x\" | \"2\"] \"\""},
      {u"(a;b)/2", "\"\" fraction[\"\" ( \"a;b\" ) \"\" | \"2\"] \"\""},
      {u"(a,b)/2", "\"\" fraction[\"a,b\" | \"2\"] \"\""},
      {u"PIECEWISE(x>0;x;\u2212x)", "\"\" piecewise[\"x\" | \"x>0\" | \"\u2212x\" | \"\"] \"\""},
      {u"[1,5;2]", "\"\" matrix R c=2 r=0[\"1,5\" | \"2\"] \"\""},
  };
  for (const ShapeCase& c : cases) EXPECT_EQ(Parsed(c.text), c.shape) << Utf8(c.text);
}

// Depth of the deepest node, the root at 1.
int32_t Depth(const CEqw5Node* n) {
  int32_t deepest = 0;
  for (const CEqw5Node* c = n->firstChild; c; c = c->next) deepest = std::max(deepest, Depth(c));
  return deepest + 1;
}

int32_t CountKind(const CEqw5Node* n, int32_t kind) {
  int32_t count = n->KindCode() == kind;
  for (const CEqw5Node* c = n->firstChild; c; c = c->next) count += CountKind(c, kind);
  return count;
}

TEST_F(BuildNodeTreeTest, StructuresBelowTheDepthLimitBecomeText) {
  // Root row at level 1, each root and its radicand two more: the ninth root is at level 18, and
  // its radicand row holds the rest as its own text form.
  std::u16string roots = std::u16string(25, u'\u221A') + u"x";
  CEqw5NodeLine* root = BuildNodeTreeFromText(roots.c_str(), 0);
  EXPECT_EQ(CheckTree(root), "");
  EXPECT_EQ(CountKind(root, EQW_KIND_ROOT), 9);
  EXPECT_EQ(Depth(root), 20);
  // Structure or text, every root writes its radicand in parentheses.
  std::u16string written;
  for (int i = 0; i < 25; ++i) written += u"\u221A(";
  written += u"x" + std::u16string(25, u')');
  EXPECT_EQ(Utf8(TextForm(root)), Utf8(written));
  delete root;
  // Eight nested fractions end in texts at level 18 and stay whole; a ninth is the last kept.
  for (int levels : {8, 10}) {
    std::u16string fractions = u"x";
    for (int i = 0; i < levels; ++i) fractions = u"(" + fractions + u")/2";
    root = BuildNodeTreeFromText(fractions.c_str(), 0);
    EXPECT_EQ(CheckTree(root), "");
    EXPECT_EQ(CountKind(root, EQW_KIND_FRACTION), levels == 8 ? 8 : 9);
    EXPECT_EQ(Depth(root), levels == 8 ? 18 : 20);
    delete root;
  }
}

TEST_F(BuildNodeTreeTest, GroupsPastTheNestingBoundStayText) {
  // 64 groups are bracket nodes; the 65th opens as one, and what it holds stays text.
  std::u16string text = std::u16string(70, u'(') + u"x" + std::u16string(70, u')');
  CEqw5NodeLine* root = BuildNodeTreeFromText(text.c_str(), 0);
  EXPECT_EQ(CheckTree(root), "");
  EXPECT_EQ(CountKind(root, EQW_KIND_BRACKET), 2 * 65);
  EXPECT_EQ(Utf8(TextForm(root)), Utf8(text));
  delete root;
  // Within the bound every group is a pair of nodes, and every group around a fraction goes.
  text = std::u16string(60, u'(') + u"a+b" + std::u16string(60, u')');
  root = BuildNodeTreeFromText(text.c_str(), 0);
  EXPECT_EQ(CountKind(root, EQW_KIND_BRACKET), 2 * 60);
  delete root;
  text = std::u16string(60, u'(') + u"1/2" + std::u16string(60, u')');
  root = BuildNodeTreeFromText(text.c_str(), 0);
  EXPECT_EQ(Shape(root), "\"\" fraction[\"1\" | \"2\"] \"\"");
  delete root;
}

// Roots nested in their indices once wrote each index twice per level (an emptiness test, then
// the text): 32 levels took minutes. Once each, they end at once (a stall shows as the test's
// time-out); the text form still reads back to the same tree.
TEST_F(BuildNodeTreeTest, RootsNestedInTheirIndicesBuildInLinearTime) {
  for (int levels : {18, 32, 64}) {
    std::u16string chained = u"2";
    std::u16string grouped = u"2";
    for (int i = 0; i < levels; ++i) {
      chained += u" NTHROOT 2";
      grouped = u"(" + grouped + u") NTHROOT 2";
    }
    for (const std::u16string& text : {chained, grouped}) {
      SCOPED_TRACE(Utf8(text).substr(0, 40) + " … " + std::to_string(levels));
      CEqw5NodeLine* root = BuildNodeTreeFromText(text.c_str(), 0);
      ASSERT_NE(root, nullptr);
      EXPECT_EQ(CheckTree(root), "");
      std::u16string written = TextForm(root);
      CEqw5NodeLine* again = BuildNodeTreeFromText(written.c_str(), 0);
      ASSERT_NE(again, nullptr);
      EXPECT_EQ(Utf8(TextForm(again)), Utf8(written));
      delete again;
      delete root;
    }
  }
}

// The fuzzer's 65-byte inputs (a control byte, then 64 pieces of text, 34 of them " NTHROOT ")
// that took minutes: roots nested past the depth bound of 18, whose rows are flattened to text
// there, in 18 open parentheses and in a chain of roots each the index of the next. They end at
// once (a stall shows as the test's time-out) with a tree of a few nodes per piece.
TEST_F(BuildNodeTreeTest, ThirtyFourRootsPastTheDepthBoundBuildAtOnce) {
  const std::u16string root = u" NTHROOT ";
  std::u16string opened, chained = u"2";
  for (int i = 0; i < 18; ++i) opened += u"(";
  for (int i = 0; i < 34; ++i) opened += root;
  for (int i = 0; i < 12; ++i) opened += u"2";
  for (int i = 0; i < 29; ++i) chained += root + u"2";
  for (int i = 0; i < 5; ++i) chained += root;
  for (const std::u16string& text : {opened, chained}) {
    SCOPED_TRACE(Utf8(text).substr(0, 40));
    const int64_t before = CEqw5Node::LiveNodeCount();
    CEqw5NodeLine* tree = BuildNodeTreeFromText(text.c_str(), 0);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(CheckTree(tree), "");
    EXPECT_LE(CEqw5Node::LiveNodeCount() - before, 5 * 64 + 2);
    EXPECT_FALSE(TextForm(tree).empty());
    delete tree;
    EXPECT_EQ(CEqw5Node::LiveNodeCount(), before);
  }
}

struct DeepParse {
  std::u16string text;
  std::string shape;
  std::string check;
};

void* ParseDeep(void* arg) {
  auto* r = static_cast<DeepParse*>(arg);
  CEqw5NodeLine* root = BuildNodeTreeFromText(r->text.c_str(), 0);
  r->check = CheckTree(root);
  r->shape = DumpShape(root).substr(0, 200);
  delete root;
  return nullptr;
}

// Builds on a thread with a 256 KiB stack.
DeepParse ParseOnSmallStack(const std::u16string& text) {
  DeepParse r{text, "", "not run"};
  RunOnSmallStack(256 * 1024, ParseDeep, &r);
  return r;
}

TEST_F(BuildNodeTreeTest, DeepTextsBuildOnASmallStack) {
  std::u16string powers;
  for (int i = 0; i < 30000; ++i) powers += u"x^";
  std::u16string mixed;
  for (int i = 0; i < 20000; ++i) mixed += u"f([{\u221A1/";
  for (const std::u16string& text : {std::u16string(100000, u'(') + u"x", std::u16string(100000, u'\u221A') + u"x",
                                     powers + u"y", mixed}) {
    DeepParse r = ParseOnSmallStack(text);
    EXPECT_EQ(r.check, "");
    EXPECT_FALSE(r.shape.empty());
  }
}

TEST_F(BuildNodeTreeTest, ParsedTreesWriteTextsThatParseToThemselves) {
  const char16_t* const texts[] = {
      u"1/2+3",        u"(a+b)/(c+d)",        u"x^-2",          u"x^y^z",          u"3 NTHROOT 8",
      u"\u221A\u221Ax", u"abs(x)",            u"PIECEWISE(x<0,-x,x)", u"limit(f,x,0)", u"\u222B(f,x,a,b)",
      u"\u2211(k,k,1,n)", u"\u2202(f,x)",     u"logb(x,2)",     u"[[1,2],[3]]",    u"\"ab\"",
      u"3_m",          u"f(x)|x=2",           u"2*x/3",         u"a/b/c",          u"(a,b)/2",
  };
  for (const char16_t* text : texts) {
    CEqw5NodeLine* first = BuildNodeTreeFromText(text, 0);
    std::u16string written = TextForm(first);
    CEqw5NodeLine* second = BuildNodeTreeFromText(written.c_str(), 0);
    EXPECT_EQ(Shape(second), Shape(first)) << Utf8(text) << " wrote " << Utf8(written);
    EXPECT_EQ(Utf8(TextForm(second)), Utf8(written));
    delete first;
    delete second;
  }
}

TEST_F(BuildNodeTreeTest, TheHolderOfMatrixRowsTakesPartInNothing) {
  CEqw5Parser::CEqw5NodeParser holder;
  CEqw5Node::AddChild(new CEqw5NodeLine(new CEqw5NodeText(u"x")), &holder, -1);
  EXPECT_EQ(holder.KindCode(), 0);
  EXPECT_EQ(holder.CloneShallow(), nullptr);
  EXPECT_EQ(Serialized(&holder).size(), 0u);
  EXPECT_EQ(TextForm(&holder), u"");
  EqwCursor c = CursorAt(holder.firstChild->firstChild, 0);
  EXPECT_EQ(holder.EnterFromLeft(0, 0, &c), 0);
  EXPECT_EQ(holder.EnterFromAbove(0, 0, &c), 0);
  EXPECT_EQ(holder.LeaveRight(holder.firstChild, 0, 0, &c), 0);
  LayoutContext context = Editing();
  holder.Layout(LayoutWindow(), &context);
  EXPECT_EQ(holder.width, 0);
  EXPECT_EQ(holder.height, 0);
}

TEST_F(BuildNodeTreeTest, SetTextParsesInTwoDimensionsAndKeepsLinearTextAsCharacters) {
  CFormula formula(Editing());
  formula.SetText(u"1/2+x");
  EXPECT_EQ(CheckFormula(formula), "");
  EXPECT_EQ(Shape(formula.root), "\"\" fraction[\"1\" | \"2\"] \"+x\"");
  // The caret stands at the end of the last text.
  EXPECT_EQ(formula.cursor.node, CEqw5Node::FindLastText(formula.root));
  EXPECT_EQ(formula.cursor.offset, 2u);
  CFormula linear(LayoutContext{1, 1, 1, 0, 1, 0, 3});
  linear.SetText(u"1/2+x");
  EXPECT_EQ(CheckFormula(linear), "");
  EXPECT_EQ(Shape(linear.root), "\"1/2+x\"");
}

}  // namespace
}  // namespace eqwtest
