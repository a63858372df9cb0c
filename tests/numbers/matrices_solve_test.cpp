// Row reduction of augmented systems, its statuses and row order, and the linear solve.
#include "matrices_support.h"

namespace {

using bcdtest::Num;
using mattest::Holds;
using mattest::Keep;
using mattest::Real;
using mattest::SameReal;
using mattest::Texts;
using mattest::Vec;

using MatricesSolveTest = valuetest::ValuesTest;

constexpr uint32_t G = MATRIX_SHAPE_MATRIX;

TEST_F(MatricesSolveTest, Reductions) {
  struct Case {
    uint32_t rows, columns;
    Texts m;
    int status;
    Texts want;
  } cases[] = {
      {2, 3, {"1", "1", "2", "1", "-1", "0"}, 0, {"1", "0", "1", "0", "1", "1"}},
      // Many solutions: the zero row last.
      {2, 3, {"1", "1", "2", "2", "2", "4"}, 27, {"1", "1", "2", "0", "0", "0"}},
      {2, 3, {"2", "2", "4", "1", "1", "2"}, 27, {"2", "2", "4", "0", "0", "0"}},
      // No solution: a row 0 0 c.
      {2, 3, {"1", "1", "2", "1", "1", "3"}, 27, {"1", "1", "2", "0", "0", "1"}},
      // A nonzero leading entry is the pivot without a search: row 1 stays on top, unscaled.
      {2, 3, {"1", "1", "2", "2", "2", "5"}, 27, {"1", "1", "2", "0", "0", "1"}},
      // A zero leading entry takes the largest entry below it.
      {2, 3, {"0", "1", "2", "2", "0", "4"}, 0, {"1", "0", "2", "0", "1", "2"}},
      {3, 4, {"2", "1", "-1", "8", "-3", "-1", "2", "-11", "-2", "1", "2", "-3"}, 0,
       {"1", "0", "0", "2", "0", "1", "0", "3", "0", "0", "1", "-1"}},
      // Thirds: the clean-up packs 0.999999999999 and 1.00000000001 as 1.
      {2, 3, {"3", "3", "3", "1", "2", "1"}, 0, {"1", "0", "1", "0", "1", "0"}},
      {3, 4, {"3", "1", "1", "1", "1", "3", "1", "1", "1", "1", "3", "1"}, 0,
       {"1", "0", "0", "0.2", "0", "1", "0", "0.2", "0", "0", "1", "0.2"}},
      // A square matrix reduces to the identity.
      {2, 2, {"4", "1", "2", "3"}, 0, {"1", "0", "0", "1"}},
      // Zero rows above a row 0 … 0 | c are moved below it.
      {4, 5, {"1", "1", "1", "1", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0"}, 27,
       {"1", "1", "1", "1", "1", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
      {3, 3, {"0", "0", "1", "0", "0", "0", "1", "1", "1"}, 27, {"1", "1", "1", "0", "0", "1", "0", "0", "0"}},
      {3, 4, {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, 27,
       {"0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}},
  };
  for (const Case& c : cases) {
    Keep keep;
    CalcValue* m = keep(Real(c.rows, c.columns, c.m));
    CalcValue* out = nullptr;
    const int status = MatrixSolve(m, &out, 1, 1);
    keep(out);
    EXPECT_EQ(status, c.status) << c.rows << "x" << c.columns << " " << c.m[0] << "," << c.m[1];
    EXPECT_TRUE(Holds(out, G, c.rows, c.columns, false, c.want)) << c.rows << "x" << c.columns << " " << c.m[0];
    EXPECT_TRUE(Holds(m, G, c.rows, c.columns, false, c.m)) << "the operand is not changed";
  }
}

TEST_F(MatricesSolveTest, KeepAndSlots) {
  Keep keep;
  CalcValue* many = keep(Real(2, 3, {"1", "1", "2", "2", "2", "4"}));
  CalcValue* out = nullptr;
  EXPECT_EQ(MatrixSolve(many, &out, 1, 0), 27);
  EXPECT_EQ(out, nullptr) << "without keep a result made here is released";
  CalcValue* slot = keep(NewMatrixValue(G, 2, 3, 1, false));
  out = slot;
  EXPECT_EQ(MatrixSolve(many, &out, 1, 0), 27);
  EXPECT_EQ(out, slot) << "a reused slot stays, reordered";
  EXPECT_TRUE(Holds(slot, G, 2, 3, false, {"1", "1", "2", "0", "0", "0"}));
  CalcValue* good = keep(Real(2, 3, {"1", "1", "2", "1", "-1", "0"}));
  out = slot;
  EXPECT_EQ(MatrixSolve(good, &out, 1, 0), 0);
  EXPECT_TRUE(Holds(slot, G, 2, 3, false, {"1", "0", "1", "0", "1", "1"}));
  struct Bad {
    uint32_t shape, rows, columns;
    bool complex;
  } bad[] = {{G, 3, 2, false}, {G, 2, 4, false}, {G, 2, 3, true}, {MATRIX_SHAPE_VECTOR, 1, 6, false}};
  for (const Bad& b : bad) {
    CalcValue* wrong = keep(NewMatrixValue(b.shape, b.rows, b.columns, 1, b.complex));
    out = wrong;
    EXPECT_EQ(MatrixSolve(good, &out, 1, 1), 57) << b.shape << " " << b.rows << "x" << b.columns;
    EXPECT_EQ(out, wrong);
  }
  out = nullptr;
  EXPECT_EQ(MatrixSolve(keep(Vec({"1", "2", "3"})), &out, 1, 1), 57) << "a vector";
  EXPECT_EQ(out, nullptr);
}

TEST_F(MatricesSolveTest, CleanupFlagOff) {
  Keep keep;
  // x + y = 1 after 1/3 steps: without the clean-up y keeps the residue 1 − 3 × 0.333333333333333.
  CalcValue* m = keep(Real(2, 3, {"3", "3", "3", "1", "2", "1"}));
  CalcValue* out = nullptr;
  ASSERT_EQ(MatrixSolve(m, &out, 0, 1), 0);
  keep(out);
  EXPECT_TRUE(Holds(out, G, 2, 3, false, {"1", "0", "1", "0", "1", "1E-15"}));
}

TEST_F(MatricesSolveTest, SolveVector) {
  struct Case {
    uint32_t rows, columns;
    Texts m;
    int wantRows;
    int result;
    Texts out;
  } cases[] = {
      {2, 3, {"1", "1", "2", "1", "-1", "0"}, 0, 0, {"1", "1"}},
      {3, 4, {"2", "1", "-1", "8", "-3", "-1", "2", "-11", "-2", "1", "2", "-3"}, 1, 0, {"2", "3", "-1"}},
      {2, 3, {"1", "1", "2", "2", "2", "4"}, 1, 1, {"1", "1", "2"}},
      {2, 3, {"1", "1", "2", "2", "2", "4"}, 0, 1, {}},
      {2, 3, {"1", "1", "2", "1", "1", "3"}, 1, 2, {}},
      {3, 4, {"1", "2", "3", "4", "2", "4", "6", "8", "0", "0", "0", "1"}, 1, 2, {}},
      // Every step at full precision, rounded once: the exact -352/391, 653/782, -329/782.
      {3, 4, {"7", "9", "-9", "5", "-6", "-3", "-5", "5", "5", "-4", "-2", "-7"}, 0, 0,
       {"-0.900255754476", "0.835038363171", "-0.420716112532"}},
      // A zero first column: the pivot moves on and the rows below it are still eliminated.
      {2, 3, {"0", "1", "1", "0", "1", "2"}, 1, 2, {}},
      {2, 3, {"0", "1", "1", "0", "2", "2"}, 1, 1, {"0", "1", "1"}},
      {3, 4, {"0", "1", "1", "1", "0", "1", "2", "3", "0", "2", "3", "5"}, 1, 2, {}},
      // Dependent rows whose elimination goes through thirds: the residues are not pivots.
      {3, 4, {"-3", "-9", "-4", "-5", "1", "-3", "2", "-5", "5", "3", "8", "-5"}, 0, 1, {}},
      {2, 3, {"3", "6", "9E-6", "1", "2", "3E-6"}, 0, 1, {}},
  };
  for (const Case& c : cases) {
    Keep keep;
    CalcValue* m = keep(Real(c.rows, c.columns, c.m));
    BcdReal out[16];
    for (BcdReal& x : out) x = Num("77");
    EXPECT_EQ(MatrixSolveVector(m, out, c.wantRows), c.result) << c.rows << "x" << c.columns << " " << c.m[3];
    for (size_t i = 0; i < c.out.size(); ++i) EXPECT_TRUE(SameReal(out[i], c.out[i])) << i;
    EXPECT_TRUE(SameReal(out[c.out.size()], "77")) << "nothing written past the answer";
  }
  Keep keep;
  BcdReal out[4];
  EXPECT_EQ(MatrixSolveVector(keep(Vec({"1", "2"})), out, 0), -57);
  EXPECT_EQ(MatrixSolveVector(keep(NewMatrixValue(G, 2, 3, 1, true)), out, 0), -57) << "complex";
  CalcValue* small = keep(Real(1, 2, {"2", "4"}));
  mirel::host::FailHeapAfter(0);
  EXPECT_EQ(MatrixSolveVector(small, out, 0), -38);
  mirel::host::FailHeapAfter(-1);
}

}  // namespace
