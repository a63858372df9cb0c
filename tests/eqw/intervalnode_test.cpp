// Interval expression nodes: construction, cloning and release through the shared node pool, and
// the exact decimal form of reals that the number engine builds with them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/memory.h"
#include "eqw/build/intervalnode.h"
#include "eqw/eqwservices.h"
#include "numbers/conversions.h"
#include "numbers/eqwnodehooks.h"
#include "platform/mirel/mirel_host.h"
#include "tests/numbers/bcd_test_util.h"

namespace {

// "9(75,2007(100))": operation code(operands), constants with 17 digits, variables "v<index>".
std::string Shape(const IntervalNode* n) {
  if (!n) return "null";
  char buf[40];
  switch (n->kind) {
    case INTERVAL_NODE_CONSTANT: std::snprintf(buf, sizeof buf, "%.17g", n->value); return buf;
    case INTERVAL_NODE_VARIABLE: return "v" + std::to_string(n->code);
    case INTERVAL_NODE_OPERATION: {
      std::string s = std::to_string(n->code) + "(";
      for (uint16_t i = 0; i < n->count; ++i) s += (i ? "," : "") + Shape(n->operands[i]);
      return s + ")";
    }
    default: return "kind" + std::to_string(n->kind);
  }
}

class IntervalNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mirel::host::Reset();
    InstallEqwServices();
  }
  // Every test gives back every node it made.
  void TearDown() override {
    mirel::host::FailHeapAfter(-1);
    EXPECT_EQ(IntervalNodePool()->handedOut, 0u);
  }
};

TEST_F(IntervalNodeTest, NodeLayoutAndConstructors) {
  IntervalNode* sum = NewIntervalOp2(6, NewIntervalVar(0), NewIntervalConst(2.5));
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->kind, INTERVAL_NODE_OPERATION);
  EXPECT_EQ(sum->pooled, 1);
  EXPECT_EQ(sum->aux, 0);
  EXPECT_EQ(Shape(sum), "6(v0,2.5)");
  EXPECT_EQ(IntervalNodePool()->handedOut, 3u);
  ReleaseIntervalTree(sum);

  IntervalNode* empty = NewIntervalOp(17, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->operands, nullptr);
  ReleaseIntervalTree(empty);

  IntervalNode* three = NewIntervalOp(28, 3);
  ASSERT_NE(three, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(three->operands[i], nullptr);
  three->operands[0] = NewIntervalVar(1);
  ReleaseIntervalTree(three);  // null operands are skipped
}

TEST_F(IntervalNodeTest, IntegerConstantsAreEnclosures) {
  struct Case {
    int64_t value;
    const char* shape;
  } cases[] = {
      {0, "0"},
      {-7, "-7"},
      {(int64_t{1} << 53), "9007199254740992"},
      // 2^53 + 1 has no double: the hull of its two neighbours.
      {(int64_t{1} << 53) + 1, "15(9007199254740992,9007199254740994)"},
      {-((int64_t{1} << 53) + 1), "15(-9007199254740994,-9007199254740992)"},
  };
  for (const Case& c : cases) {
    IntervalNode* n = CompileIntegerConstant(c.value);
    EXPECT_EQ(Shape(n), c.shape) << c.value;
    ReleaseIntervalTree(n);
  }
}

TEST_F(IntervalNodeTest, CloneIsDeepAndKeepsAux) {
  IntervalNode* tree = NewIntervalOp2(13, NewIntervalOp1(11, NewIntervalVar(1)), NewIntervalConst(3));
  ASSERT_NE(tree, nullptr);
  tree->aux = 7;
  IntervalNode* copy = CloneIntervalNode(tree);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(Shape(copy), "13(11(v1),3)");
  EXPECT_EQ(copy->aux, 7);
  EXPECT_NE(copy->operands, tree->operands);
  EXPECT_NE(copy->operands[0], tree->operands[0]);
  EXPECT_NE(copy->operands[0]->operands[0], tree->operands[0]->operands[0]);
  ReleaseIntervalTree(tree);
  EXPECT_EQ(Shape(copy), "13(11(v1),3)");
  ReleaseIntervalTree(copy);
}

TEST_F(IntervalNodeTest, FixedTableNodesAreNeverReleasedButTheirCopiesAre) {
  IntervalNode fixed{};
  fixed.kind = INTERVAL_NODE_CONSTANT;
  fixed.value = 0.5;
  ReleaseIntervalTree(&fixed);  // not a pool block: untouched
  EXPECT_EQ(fixed.value, 0.5);
  IntervalNode* copy = CloneIntervalNode(&fixed);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->pooled, 1);
  EXPECT_EQ(copy->value, 0.5);
  ReleaseIntervalTree(copy);  // TearDown sees the pool empty again
}

TEST_F(IntervalNodeTest, ConstructorsReleaseTheirOperandsOnFailure) {
  // Null operands (an earlier constructor failed) make the operation fail too.
  EXPECT_EQ(NewIntervalOp2(6, NewIntervalConst(1), nullptr), nullptr);
  EXPECT_EQ(NewIntervalOp2(6, nullptr, NewIntervalVar(0)), nullptr);
  EXPECT_EQ(NewIntervalOp1(11, nullptr), nullptr);
  // The heap gives out: every allocation count from 0 up to what the tree needs.
  for (int64_t ok = 0; ok < 8; ++ok) {
    mirel::host::FailHeapAfter(ok);
    IntervalNode* tree = NewIntervalOp2(9, NewIntervalVar(0), NewIntervalOp1(2007, NewIntervalConst(10)));
    IntervalNode* copy = CloneIntervalNode(tree);
    mirel::host::FailHeapAfter(-1);
    if (tree) {
      EXPECT_EQ(Shape(tree), "9(v0,2007(10))");
    }
    if (copy) {
      EXPECT_EQ(Shape(copy), "9(v0,2007(10))");
    }
    ReleaseIntervalTree(tree);
    ReleaseIntervalTree(copy);
    EXPECT_EQ(IntervalNodePool()->handedOut, 0u) << "after " << ok << " allocations";
    if (ok == 7) {
      EXPECT_NE(copy, nullptr);  // enough memory for both trees
    }
  }
}

// ---- The exact decimal form of a real ----

struct RatioCase {
  const char* real;
  const char* shape;
};

TEST_F(IntervalNodeTest, ExactRatioOfReals) {
  const RatioCase cases[] = {
      {"0", "0"},
      {"-7", "-7"},
      {"2.5E3", "2500"},
      {"4294967295", "4294967295"},
      {"-4294967295", "-4294967295"},
      // Below 2^32 but not whole: eleven digits over 10.
      {"4294967295.5", "9(42949672955,2007(10))"},
      {"0.75", "9(75,2007(100))"},
      {"1.2500", "9(125,2007(100))"},  // trailing zeros are dropped
      {"-0.5", "9(-5,2007(10))"},
      {"-3.25", "9(-325,2007(100))"},
      {"0.123456789012345", "9(123456789012345,2007(1000000000000000))"},
      // The last digit at 10^-21 is the smallest step the form can carry.
      {"1E-21", "9(1,2007(1e+21))"},
      {"1.5E-20", "9(15,2007(1e+21))"},
      {"-9.99999999999999E-7", "9(-999999999999999,2007(1e+21))"},
      // The last digit below 10^-21.
      {"1.5E-21", "null"},
      {"1E-22", "null"},
      // |x| of 2^32 or more.
      {"4294967296", "null"},
      {"-4294967296", "null"},
      {"123456789012", "null"},
      {"1E300", "null"},
      // No value, so no exact form.
      {"inf", "null"},
      {"-inf", "null"},
      {"undef", "null"},
  };
  for (const RatioCase& c : cases) {
    BcdReal x = bcdtest::Num(c.real);
    IntervalNode* n = BcdToExactRatio(&x);
    EXPECT_EQ(Shape(n), c.shape) << c.real;
    ReleaseIntervalTree(n);
  }
}

TEST_F(IntervalNodeTest, ExactRatioScaleIsTheExactPowerOfTen) {
  BcdReal x = bcdtest::Num("3.1E-20");  // 31 * 10^-21
  IntervalNode* n = BcdToExactRatio(&x);
  ASSERT_NE(n, nullptr);
  ASSERT_EQ(n->code, INTERVAL_OP_PRODUCT);
  const IntervalNode* reciprocal = n->operands[1];
  EXPECT_EQ(reciprocal->kind, INTERVAL_NODE_OPERATION);
  EXPECT_EQ(reciprocal->code, INTERVAL_MACRO_RECIPROCAL);
  ASSERT_EQ(reciprocal->count, 1);
  EXPECT_EQ(reciprocal->operands[0]->kind, INTERVAL_NODE_CONSTANT);
  EXPECT_EQ(reciprocal->operands[0]->value, 1e21);
  ReleaseIntervalTree(n);
}

TEST_F(IntervalNodeTest, ExactRatioWithoutBuildersOrMemoryIsNull) {
  BcdReal x = bcdtest::Num("0.75");
  EqwNodeHooks saved = GetEqwNodeHooks();
  *MutableEqwNodeHooks() = EqwNodeHooks{};
  EXPECT_EQ(BcdToExactRatio(&x), nullptr);
  *MutableEqwNodeHooks() = saved;
  for (int64_t ok = 0; ok < 4; ++ok) {
    mirel::host::FailHeapAfter(ok);
    IntervalNode* n = BcdToExactRatio(&x);
    mirel::host::FailHeapAfter(-1);
    EXPECT_TRUE(n == nullptr || Shape(n) == "9(75,2007(100))") << Shape(n);
    ReleaseIntervalTree(n);
    EXPECT_EQ(IntervalNodePool()->handedOut, 0u) << "after " << ok << " allocations";
  }
}

}  // namespace
