// The macro templates, expanded the way the plotter does it and evaluated in doubles against
// mpmath, and the exact fractions of constant subtrees.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "core/memory.h"
#include "eqw/build/exactfraction.h"
#include "eqw/build/intervalmacros.h"
#include "interval_test_support.h"
#include "platform/mirel/mirel_host.h"
#include "tests/support/oracle.h"

namespace {

using intervaltest::Dump;
using intervaltest::OwnsAllNodes;

// Each test starts from a reset host and must end with no interval node handed out. A test
// therefore has to release every tree it builds, including the ones Expand returns.
class IntervalMacroTest : public ::testing::Test {
 protected:
  void SetUp() override { mirel::host::Reset(); }
  void TearDown() override {
    // Lifts a heap limit that a test may have set before the pool is checked.
    mirel::host::FailHeapAfter(-1);
    EXPECT_EQ(IntervalNodePool()->handedOut, 0u) << "interval nodes left behind";
  }
};

// The template with its placeholders filled through the argument record, first to last.
IntervalNode* Instantiate(const IntervalNode* t, MacroArgumentRecord* record) {
  // In a template a variable's code is an operand index: variable 0 asks for the macro's first
  // operand, variable 1 for its second. The record decides whether the original or a copy comes
  // back.
  if (t->kind == INTERVAL_NODE_VARIABLE) return TakeMacroArgument(record, t->code);
  // Template constants are static nodes, so they are cloned and the expansion owns nodes it can
  // release.
  if (t->kind != INTERVAL_NODE_OPERATION) return CloneIntervalNode(t);
  IntervalNode* node = NewIntervalOp(t->code, t->count);
  // Operands are filled left to right, so the leftmost use of a placeholder gets the original
  // subtree and later uses get copies. A failed allocation skips the loop and returns null.
  for (uint16_t i = 0; node && i < t->count; ++i) node->operands[i] = Instantiate(t->operands[i], record);
  return node;
}

// Pre-order expansion: a macro node becomes its template over its operands, which are moved in
// on first use and copied after; operands the template does not use are released.
IntervalNode* Expand(IntervalNode* node) {
  // One step can leave another macro at the root, hence the loop: 2002(2002(x)) first becomes
  // 2002(x), then x. IntervalMacroTemplate answers null for ordinary operations, which ends it.
  // The node passed in must not be null.
  while (node->kind == INTERVAL_NODE_OPERATION && IntervalMacroTemplate(node->code)) {
    // Both used flags start at 0, so nothing counts as moved yet. The count is the macro's own,
    // which lets the record refuse an index the macro has no operand for.
    MacroArgumentRecord record{node->count, {nullptr, nullptr}, {0, 0}};
    for (uint16_t i = 0; i < node->count && i < 2; ++i) record.operands[i] = node->operands[i];
    IntervalNode* expanded = Instantiate(IntervalMacroTemplate(node->code), &record);
    // A flag still at 0 means the template never asked for that operand, so no part of the
    // expansion owns it. With one-operand macros the second slot is null and passes through here
    // too.
    for (int i = 0; i < 2; ++i)
      if (!record.used[i]) ReleaseIntervalTree(record.operands[i]);
    node->count = 0;  // the operands went to the expansion or were released
    // With its count at zero the macro node goes back alone; with the old count, operands now
    // living in the expansion would be released as well.
    ReleaseIntervalTree(node);
    node = expanded;
  }
  // Operands are expanded after their parent, so a macro inside an operand that the template uses
  // twice is expanded separately in the original and in the copy.
  if (node->kind == INTERVAL_NODE_OPERATION)
    for (uint16_t i = 0; i < node->count; ++i) node->operands[i] = Expand(node->operands[i]);
  return node;
}

// Stands for "no value". NaN carries through the arithmetic below, so an undefined operand makes a
// sum or product undefined.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Truth values are 1 and 0; a guard that fails, or an operation outside its domain, gives NaN.
double Evaluate(const IntervalNode* n, double a, double b) {
  if (n->kind == INTERVAL_NODE_CONSTANT) return n->value;
  if (n->kind == INTERVAL_NODE_VARIABLE) return n->code == 0 ? a : b;
  std::vector<double> v;
  // All operands are evaluated before the operation is chosen, even a value whose guard fails;
  // out-of-domain doubles give NaN or infinity and do not stop the run.
  for (uint16_t i = 0; i < n->count; ++i) v.push_back(Evaluate(n->operands[i], a, b));
  // Folds from the neutral element, 0 for sums and 1 for products.
  auto all = [&](double start, auto combine) {
    for (double x : v) start = combine(start, x);
    return start;
  };
  switch (n->code) {
    // Comparisons with NaN are false in C++, so an undefined operand gives 0 here and in the next
    // two cases, not NaN.
    case 2: return v[0] == v[1];
    case 3: return v[0] < v[1];
    case 4: return v[0] <= v[1];
    case 5: return std::isnan(v[0]) ? kNone : 1 - v[0];
    case 6: return all(0.0, [](double s, double x) { return s + x; });
    case 7: return v[0] - v[1];
    case 9: return all(1.0, [](double s, double x) { return s * x; });
    case 10: return v[0] / v[1];
    case 11: return -v[0];
    case 13: return std::pow(v[0], v[1]);
    case 16: return std::fabs(v[0]);
    case 17: {  // logical or of truth values, union of guarded values
      // Starting from NaN lets the first defined operand replace it: NaN and 3 give 3, truth
      // values 0 and 1 give 1, and the result stays NaN if no operand is defined.
      double r = kNone;
      for (double x : v)
        if (!std::isnan(x)) r = std::isnan(r) ? x : std::max(r, x);
      return r;
    }
    // The value passes when the condition is exactly 1; a condition of 0 or NaN yields no value.
    case 18: return v[0] == 1 ? v[1] : kNone;
    case 20: return std::sin(v[0]);
    case 21: return std::cos(v[0]);
    // The base comes first and the argument second: operands 2 and 8 give ln 8 / ln 2 = 3.
    case 22: return std::log(v[1]) / std::log(v[0]);
    case 26: return std::atan(v[0]);
    // Both operands must agree to a relative 1e-13, and the first is returned. Template 2021 uses
    // this to join two forms of one function, so a mistake in either form turns the result into
    // NaN.
    case 34: return std::fabs(v[0] - v[1]) <= 1e-13 * std::fabs(v[0]) ? v[0] : kNone;
    case 35: return std::log(v[0]);
    case 45: return std::exp(v[0]);
    case 47: return std::sqrt(v[0]);
    case 48: return v[0] * v[0];
    // Macro codes have no case above, so a macro that Expand left in place shows up as NaN.
    default: return kNone;
  }
}

// Values for variables 0 and 1. One-operand macros leave b at 0, and their expansions do not read
// it.
struct Sample {
  double a, b;
};
struct MacroSamples {
  uint16_t code;
  uint16_t operands;
  std::initializer_list<Sample> samples;
};

// Covers codes 2002 to 2031. Several rows include both signs or equal operands, so different
// branches of a piecewise template are reached. The E and PI macros take no operands and are
// checked apart.
const MacroSamples kSamples[] = {
    {2002, 1, {{1.5, 0}, {-3, 0}}},
    {2003, 2, {{1, 2}, {2, 2}}},
    {2004, 2, {{3, 2}, {2, 3}, {2, 2}}},
    {2005, 2, {{3, 2}, {2, 3}, {2, 2}}},
    {2006, 2, {{3, 2}, {2, 3}, {2, 2}}},
    {2007, 1, {{4, 0}, {-0.3, 0}}},
    {2008, 1, {{0.5, 0}, {-0.7, 0}}},
    {2009, 1, {{0.7, 0}, {2.5, 0}}},
    {2010, 1, {{1.5, 0}, {-3, 0}}},
    {2011, 1, {{0.3, 0}, {-0.8, 0}}},
    {2012, 1, {{0.4, 0}, {2, 0}}},
    {2013, 1, {{2, 0}, {-1.25, 0}}},
    {2014, 1, {{0.7, 0}, {-1.2, 0}}},
    {2015, 1, {{0.7, 0}, {2, 0}}},
    {2016, 1, {{0.5, 0}, {-2, 0}}},
    {2017, 1, {{0.7, 0}, {-1.5, 0}}},
    {2018, 1, {{0.8, 0}, {-2.5, 0}, {0, 0}}},
    {2019, 1, {{0.7, 0}, {-1.5, 0}}},
    {2020, 1, {{1.5, 0}, {3, 0}}},
    {2021, 1, {{0.5, 0}, {-1.3, 0}}},
    {2022, 1, {{0.4, 0}, {-0.6, 0}}},
    {2023, 1, {{0.5, 0}, {-2, 0}}},
    {2024, 2, {{3, 2}, {1.5, -1}}},
    {2025, 1, {{0.7, 0}, {-1, 0}}},
    {2026, 1, {{0.5, 0}, {2, 0}}},
    {2027, 2, {{8, 2}, {100, 10}, {5, 3}}},
    {2028, 2, {{50, 30}}},
    {2029, 2, {{40, 50}, {80, 20}}},
    {2030, 2, {{40, 10}}},
    {2031, 2, {{3, 1}, {1, 4}}},
};

// Where in the expanded tree the macro's operands went: the original once, copies elsewhere.
int CountNode(const IntervalNode* tree, const IntervalNode* target) {
  if (!tree) return 0;
  // Compares addresses, not shapes, so an equal copy does not count. A total of 1 means the
  // original was moved into exactly one place.
  int n = tree == target;
  if (tree->kind == INTERVAL_NODE_OPERATION)
    for (uint16_t i = 0; i < tree->count; ++i) n += CountNode(tree->operands[i], target);
  return n;
}

// True when no node in the tree is marked as a pool block; one pooled node at any depth is enough
// to fail.
bool AllUnpooled(const IntervalNode* t) {
  if (t->pooled != 0) return false;
  if (t->kind == INTERVAL_NODE_OPERATION)
    for (uint16_t i = 0; i < t->count; ++i)
      if (!AllUnpooled(t->operands[i])) return false;
  return true;
}

// Writes the constant enclosures as H lines and the evaluated samples as V lines, then leaves the
// numerical verdict to the Python oracle, which reports through its exit code.
TEST_F(IntervalMacroTest, TemplatesEvaluateToTheirFunctions) {
  std::string file = testsupport::TempCaseFile("interval-macros");
  std::ofstream out(file);
  for (uint16_t code : {INTERVAL_MACRO_E, INTERVAL_MACRO_PI}) {
    const IntervalNode* t = IntervalMacroTemplate(code);
    // The bounds are neighbouring doubles around the constant; between 2 and 4 doubles lie about
    // 4.4e-16 apart.
    ASSERT_EQ(Dump(t), code == INTERVAL_MACRO_E ? "15(2.7182818284590451, 2.7182818284590455)"
                                                 : "15(3.1415926535897931, 3.1415926535897936)");
    char line[96];
    // %a prints hexadecimal floating point, so the oracle reads exactly the doubles used here,
    // without decimal rounding.
    std::snprintf(line, sizeof line, "H %d %a %a\n", code, t->operands[0]->value, t->operands[1]->value);
    out << line;
  }
  for (const MacroSamples& m : kSamples) {
    for (const Sample& s : m.samples) {
      // Operands that are trees of their own, so that moving and copying show.
      IntervalNode* a = NewIntervalOp1(INTERVAL_MACRO_PARENTHESIS, NewIntervalVar(0));
      IntervalNode* b = NewIntervalOp1(INTERVAL_MACRO_PARENTHESIS, NewIntervalVar(1));
      IntervalNode* macro = m.operands == 1 ? NewIntervalOp1(m.code, a) : NewIntervalOp2(m.code, a, b);
      // A one-operand macro does not take b, so it must be released here or the pool check below
      // would fail.
      if (m.operands == 1) ReleaseIntervalTree(b);
      ASSERT_NE(macro, nullptr);
      // Expand consumes the macro tree; from here on just the returned root may be used.
      IntervalNode* expanded = Expand(macro);
      EXPECT_TRUE(OwnsAllNodes(expanded)) << m.code << ": " << Dump(expanded);
      double result = Evaluate(expanded, s.a, s.b);
      char line[128];
      std::snprintf(line, sizeof line, "V %d %a %a %a\n", m.code, s.a, s.b, result);
      out << line;
      ReleaseIntervalTree(expanded);
      // Checking after each sample ties a leak to its macro code, which the check in TearDown
      // could not do.
      ASSERT_EQ(IntervalNodePool()->handedOut, 0u) << m.code;
    }
  }
  // Closing flushes the buffered lines, so the oracle sees the complete file.
  out.close();
  testsupport::OracleResult r = testsupport::RunOracle("tests/eqw/oracles/interval_macros.py", file);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::remove(file.c_str());
}

TEST_F(IntervalMacroTest, TemplatesAreStaticAndCoverEveryMacro) {
  // The codes just outside both ends of the macro range, and an ordinary operation, must have no
  // template; Expand relies on that null to stop.
  EXPECT_EQ(IntervalMacroTemplate(1999), nullptr);
  EXPECT_EQ(IntervalMacroTemplate(2032), nullptr);
  EXPECT_EQ(IntervalMacroTemplate(9), nullptr);
  for (uint16_t code = INTERVAL_MACRO_FIRST; code <= INTERVAL_MACRO_LAST; ++code) {
    const IntervalNode* t = IntervalMacroTemplate(code);
    ASSERT_NE(t, nullptr) << code;
    EXPECT_TRUE(AllUnpooled(t)) << code;
    // Releasing a template does nothing; its copy is a pool tree of the same shape.
    std::string before = Dump(t);
    ReleaseIntervalTree(const_cast<IntervalNode*>(t));
    EXPECT_EQ(Dump(IntervalMacroTemplate(code)), before);
    IntervalNode* copy = CloneIntervalNode(t);
    EXPECT_EQ(Dump(copy), before);
    EXPECT_TRUE(OwnsAllNodes(copy)) << code;
    ReleaseIntervalTree(copy);
  }
  // Templates may contain other macros, here 2031 twice, which is why Expand goes on into the
  // operands of its result.
  EXPECT_EQ(Dump(IntervalMacroTemplate(2021)), "34(2031(45(9(2, x)), 1), 2031(1, 45(9(-2, x))))");
  // The operands swap places: the macro takes the argument first and the base second, while
  // operation 22 wants the base first.
  EXPECT_EQ(Dump(IntervalMacroTemplate(2027)), "22(y, x)");
}

TEST_F(IntervalMacroTest, TakeMacroArgumentMovesOnceThenCopies) {
  IntervalNode* a = NewIntervalOp2(INTERVAL_OP_SUM, NewIntervalVar(0), NewIntervalConst(1));
  MacroArgumentRecord record{1, {a, nullptr}, {0, 0}};
  // The first take hands over the very node stored in the record, not an equal one.
  EXPECT_EQ(TakeMacroArgument(&record, 0), a);
  EXPECT_EQ(record.used[0], 1);
  IntervalNode* copy = TakeMacroArgument(&record, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, a);
  EXPECT_EQ(Dump(copy), "6(x, 1)");
  // The record holds one operand: the second and any beyond give nothing.
  EXPECT_EQ(TakeMacroArgument(&record, 1), nullptr);
  // Index 2 lies beyond the record's two slots, so it has to be refused before any slot is read.
  EXPECT_EQ(TakeMacroArgument(&record, 2), nullptr);
  // A refused take leaves the flag at 0.
  EXPECT_EQ(record.used[1], 0);
  ReleaseIntervalTree(copy);
  // The record does not release anything itself; the original and the copy are two separate trees
  // for the caller to give back.
  ReleaseIntervalTree(a);

  // Expanding 2014 (TAN) uses its operand twice: the original once, a copy the other time.
  IntervalNode* operand = NewIntervalOp1(INTERVAL_OP_ABS, NewIntervalVar(1));
  IntervalNode* tan = Expand(NewIntervalOp1(2014, operand));
  EXPECT_EQ(Dump(tan), "10(20(16(y)), 21(16(y)))");
  EXPECT_EQ(CountNode(tan, operand), 1);
  EXPECT_TRUE(OwnsAllNodes(tan));
  ReleaseIntervalTree(tan);
  // A second operand the template does not use is released by the expansion.
  IntervalNode* paren = Expand(NewIntervalOp2(2002, NewIntervalVar(0), NewIntervalVar(1)));
  EXPECT_EQ(Dump(paren), "x");
  ReleaseIntervalTree(paren);
}

// ---- Exact fractions ----

IntervalNode* K(double v) { return NewIntervalConst(v); }
// Builds an operation with any number of operands, and the new node takes ownership of them.
IntervalNode* Op(uint16_t code, std::initializer_list<IntervalNode*> operands) {
  IntervalNode* n = NewIntervalOp(code, static_cast<uint16_t>(operands.size()));
  uint16_t i = 0;
  for (IntervalNode* o : operands) n->operands[i++] = o;
  return n;
}

// Consumes the tree: the fraction is taken first, then the tree is released, so the caller's
// pointer is dead afterwards. The text reads {sign, numerator, denominator}, with sign 1 for zero
// or positive and 0 for negative.
std::string Fraction(IntervalNode* tree) {
  ExactFraction f = ExactFractionOf(tree);
  ReleaseIntervalTree(tree);
  return "{" + std::to_string(f.sign) + ", " + std::to_string(f.numerator) + ", " + std::to_string(f.denominator) + "}";
}

// Fractions come back in lowest terms with both parts in 32 unsigned bits: -3 / -6 gives {1, 1,
// 2}. 2^-31 still fits, while 2^-32 would need the denominator 4294967296 and is invalid. One
// operand without a fraction spoils a sum, product or power.
TEST_F(IntervalMacroTest, ExactFractions) {
  // Denominator 0 marks "no exact fraction", which keeps it distinct from a true zero, {1, 0, 1}.
  const std::string invalid = "{1, 0, 0}";
  struct Case {
    IntervalNode* tree;
    std::string fraction;
  } cases[] = {
      {K(0.75), "{1, 3, 4}"},
      {K(-0.5), "{0, 1, 2}"},
      {K(0), "{1, 0, 1}"},
      {K(-0.0), "{1, 0, 1}"},
      {K(7), "{1, 7, 1}"},
      {K(4294967295.0), "{1, 4294967295, 1}"},
      {K(-4294967295.0), "{0, 4294967295, 1}"},
      {K(0x1p-31), "{1, 1, 2147483648}"},
      {K(0x1p-32), invalid},
      {K(1 + 0x1p-31), "{1, 2147483649, 2147483648}"},
      {K(1048576 + 0x1p-12), invalid},  // a mantissa of 33 bits
      {K(4294967296.0), invalid},
      {K(-4294967296.0), invalid},
      {K(1e10), invalid},
      {K(std::numeric_limits<double>::quiet_NaN()), invalid},
      {K(std::numeric_limits<double>::infinity()), invalid},
      {Op(13, {K(2), K(-3)}), "{1, 1, 8}"},
      {Op(13, {K(-1.5), K(3)}), "{0, 27, 8}"},
      {Op(13, {K(2), K(0.5)}), invalid},
      {Op(13, {K(2), K(32)}), invalid},
      {Op(13, {K(2), K(31)}), "{1, 2147483648, 1}"},
      {Op(13, {NewIntervalVar(0), K(2)}), invalid},
      {Op(13, {K(0), K(-1)}), invalid},
      {Op(13, {K(0), K(0)}), "{1, 1, 1}"},
      {Op(13, {K(1), K(-2147483648.0)}), "{1, 1, 1}"},
      {Op(13, {K(1), K(2147483648.0)}), invalid},  // beyond the signed 32-bit range
      {Op(6, {K(1), K(2), K(0.5)}), "{1, 7, 2}"},
      {Op(6, {K(4294967295.0), K(1)}), invalid},
      {Op(9, {K(3), K(0.5), K(0.25)}), "{1, 3, 8}"},
      {Op(9, {K(65536), K(65536)}), invalid},
      {Op(9, {K(1), Op(10, {K(1), K(10)})}), "{1, 1, 10}"},
      {Op(7, {K(1), K(0.25)}), "{1, 3, 4}"},
      {Op(7, {K(0.25), K(1)}), "{0, 3, 4}"},
      {Op(7, {K(1), K(1)}), "{1, 0, 1}"},
      {Op(10, {K(3), K(4)}), "{1, 3, 4}"},
      {Op(10, {K(-3), K(-6)}), "{1, 1, 2}"},
      {Op(10, {K(1), K(0)}), invalid},
      {Op(11, {K(0.5)}), "{0, 1, 2}"},
      {Op(11, {K(0)}), "{1, 0, 1}"},
      {Op(11, {K(0.3)}), invalid},
      {Op(48, {K(-1.5)}), "{1, 9, 4}"},
      {Op(48, {K(65536)}), invalid},
      {Op(6, {NewIntervalVar(0), K(1)}), invalid},
      // The other n-ary operations answer their last operand's fraction.
      {Op(17, {NewIntervalVar(0), K(0.5)}), "{1, 1, 2}"},
      {Op(25, {K(3), K(0.25)}), "{1, 1, 4}"},
      {Op(27, {K(3), K(-2), K(5)}), "{1, 5, 1}"},
      {Op(28, {K(3), K(0.1)}), invalid},
      {Op(34, {K(3), K(6)}), "{1, 6, 1}"},
      {Op(38, {K(12), K(18)}), "{1, 18, 1}"},
      {Op(39, {K(12), K(0.5)}), "{1, 1, 2}"},
      // Anything else has no exact value.
      {Op(20, {K(0)}), invalid},
      {Op(15, {K(1), K(1)}), invalid},
      {Op(2007, {K(10)}), invalid},
      {NewIntervalVar(0), invalid},
  };
  for (Case& c : cases) {
    // The shape is taken before Fraction releases the tree, so a failure message can still show
    // it.
    std::string shape = Dump(c.tree);
    EXPECT_EQ(Fraction(c.tree), c.fraction) << shape;
  }
  // A null tree has no fraction and must not be dereferenced.
  EXPECT_EQ(Fraction(nullptr), invalid);
}

// All four power codes must fold like the plain power, including when the exponent is itself a
// subtree.
TEST_F(IntervalMacroTest, EverySpecialisedPowerKeepsItsExactExponent) {
  for (uint16_t code : {INTERVAL_OP_POWER, INTERVAL_OP_POW_ODD_ODD, INTERVAL_OP_POW_EVEN_ODD, INTERVAL_OP_POW_ODD_EVEN}) {
    // X^(2^2) and X^(2^3) alike: the exponent subtree folds exactly.
    EXPECT_EQ(Fraction(Op(code, {K(3), Op(13, {K(2), K(2)})})), "{1, 81, 1}") << code;
    // The exponent folds first, 2^3 = 8, and then 2^8 = 256.
    EXPECT_EQ(Fraction(Op(code, {K(2), Op(62, {K(2), K(3)})})), "{1, 256, 1}") << code;
    // A negative exponent turns the fraction over: 3^-2 = 1/9, with the sign still positive.
    EXPECT_EQ(Fraction(Op(code, {K(3), K(-2)})), "{1, 1, 9}") << code;
    // The exponent 1/2 is exact but not whole, and the square root of 2 is no fraction, so the
    // result is invalid.
    EXPECT_EQ(Fraction(Op(code, {K(2), K(0.5)})), "{1, 0, 0}") << code;
  }
}

}  // namespace
