// Matrix arithmetic on complex matrices, the complex scalar operations, and the element-wise
// and structural operations.
#include "matrices_support.h"
#include "numbers/complex.h"

namespace {

using bcdtest::Num;
using mattest::Complex;
using mattest::Holds;
using mattest::Keep;
using mattest::Real;
using mattest::SameReal;
using mattest::Texts;
using mattest::Vec;

using MatricesComplexTest = valuetest::ValuesTest;
using MatricesStructureTest = valuetest::ValuesTest;

// These tests run the matrix routines on complex elements, and then the element-wise and
// structural operations on real and complex ones. Complex takes its elements row by row as pairs
// of real and imaginary text, and a row count of 0 makes a vector. One complex operand makes a
// matrix result complex, so a slot supplied by the caller must be complex as well or the call
// returns 57. Determinant, trace and dot product have separate complex forms, which accept real
// operands too, while the real forms of trace and dot product refuse complex ones here.
constexpr uint32_t V = MATRIX_SHAPE_VECTOR;
constexpr uint32_t G = MATRIX_SHAPE_MATRIX;

// Both parts are given as decimal text, so a value such as 0.333333333333 enters with exactly
// those digits.
BcdComplex Z(const char* re, const char* im) { return BcdComplex{Num(re), Num(im)}; }

::testing::AssertionResult SameComplex(const BcdComplex& z, const char* re, const char* im) {
  ::testing::AssertionResult a = SameReal(z.re, re);
  // A mismatch in the real part returns at once, so a failure message naming the real part says
  // nothing about the imaginary one.
  if (!a) return a << " (real part)";
  ::testing::AssertionResult b = SameReal(z.im, im);
  if (!b) return b << " (imaginary part)";
  return ::testing::AssertionSuccess();
}

TEST_F(MatricesComplexTest, Products) {
  Keep keep;
  // The first row of the product is (1+i)·1 + 2·1 = 3+i and (1+i)·i + 2·1 = 1+i; the second is i·1
  // = i twice.
  CalcValue* a = keep(Complex(2, 2, {"1", "1", "2", "0", "0", "0", "0", "1"}));  // [[1+i, 2], [0, i]]
  CalcValue* b = keep(Complex(2, 2, {"1", "0", "0", "1", "1", "0", "1", "0"}));  // [[1, i], [1, 1]]
  CalcValue* out = nullptr;
  ASSERT_EQ(MatrixMultiply(a, b, &out, 1), 0);
  keep(out);
  EXPECT_TRUE(Holds(out, G, 2, 2, true, {"3", "1", "1", "1", "0", "1", "0", "1"}));
  // A real operand makes a complex result; its slot must be complex.
  CalcValue* r = keep(Real(2, 2, {"1", "2", "3", "4"}));
  CalcValue* mixed = nullptr;
  ASSERT_EQ(MatrixMultiply(r, b, &mixed, 1), 0);
  keep(mixed);
  EXPECT_TRUE(Holds(mixed, G, 2, 2, true, {"3", "0", "2", "1", "7", "0", "4", "3"}));
  // The left operand is real but the right one is not, so a real slot would have no place for the
  // imaginary parts.
  CalcValue* realSlot = keep(NewMatrixValue(G, 2, 2, 1, false));
  CalcValue* slot = realSlot;
  EXPECT_EQ(MatrixMultiply(r, b, &slot, 1), 57);
  CalcValue* v = keep(Complex(0, 2, {"0", "1", "1", "0"}));  // [i, 1]
  CalcValue* mv = nullptr;
  ASSERT_EQ(MatrixMultiply(a, v, &mv, 1), 0);
  keep(mv);
  EXPECT_TRUE(Holds(mv, V, 1, 2, true, {"1", "1", "0", "1"}));  // [(1+i)·i + 2, i]
}

TEST_F(MatricesComplexTest, Determinants) {
  struct Case {
    uint32_t n;
    // In the second case 1·1 − i·i = 2; losing the sign of i² would give 0. In the fourth, three
    // diagonal elements of 1E-6·i multiply to 1E-18·i³ = −1E-18·i, which must not be dropped as a
    // residue.
    Texts pairs;
    const char *re, *im;
  } cases[] = {
      {2, {"0", "1", "0", "0", "0", "0", "0", "1"}, "-1", "0"},
      {2, {"1", "0", "0", "1", "0", "1", "1", "0"}, "2", "0"},
      {2, {"1", "1", "2", "0", "1", "0", "1", "-1"}, "0", "0"},  // (1+i)(1−i) − 2
      {3, {"0", "1E-6", "0", "0", "0", "0", "0", "0", "0", "1E-6", "0", "0", "0", "0", "0", "0", "0", "1E-6"},
       "0", "-1E-18"},  // the running product keeps its small digits
      {1, {"3", "-4"}, "3", "-4"},
  };
  for (const Case& c : cases) {
    Keep keep;
    BcdComplex det{};
    EXPECT_EQ(MatrixDetComplex(keep(Complex(c.n, c.n, c.pairs)), &det, 1), 0);
    EXPECT_TRUE(SameComplex(det, c.re, c.im)) << c.n << " " << c.pairs[0] << "," << c.pairs[1];
  }
  Keep keep;
  BcdComplex det{};
  EXPECT_EQ(MatrixDetComplex(keep(Real(2, 2, {"1", "2", "3", "4"})), &det, 1), 0) << "a real matrix is accepted";
  EXPECT_TRUE(SameComplex(det, "-2", "0"));
  EXPECT_EQ(MatrixDetComplex(keep(NewMatrixValue(G, 2, 3, 1, true)), &det, 1), 57);
  EXPECT_EQ(MatrixDetComplex(keep(NewMatrixValue(V, 1, 1, 1, true)), &det, 1), 57);
}

TEST_F(MatricesComplexTest, InversesAndPowers) {
  Keep keep;
  CalcValue* out = nullptr;
  // 1/i = −i, the smallest case in which the division has to use the conjugate of the pivot.
  ASSERT_EQ(MatrixInverse(keep(Complex(1, 1, {"0", "1"})), &out, 1), 0);
  keep(out);
  EXPECT_TRUE(Holds(out, G, 1, 1, true, {"0", "-1"}));
  // The determinant is 1 − i·i = 2, so the inverse is [[1, −i], [−i, 1]] / 2.
  CalcValue* m = keep(Complex(2, 2, {"1", "0", "0", "1", "0", "1", "1", "0"}));  // [[1, i], [i, 1]]
  CalcValue* inverse = nullptr;
  ASSERT_EQ(MatrixInverse(m, &inverse, 1), 0);
  keep(inverse);
  EXPECT_TRUE(Holds(inverse, G, 2, 2, true, {"0.5", "0", "0", "-0.5", "0", "-0.5", "0.5", "0"}));
  CalcValue* singular = nullptr;
  // (1+i)(1−i) − 2·1 = 0, so the rows are proportional although no element shows it at a glance.
  // The zero must be recognized from both parts of the last pivot.
  EXPECT_EQ(MatrixInverse(keep(Complex(2, 2, {"1", "1", "2", "0", "1", "0", "1", "-1"})), &singular, 1), 4);
  EXPECT_EQ(singular, nullptr);
  CalcValue* realSlot = keep(NewMatrixValue(G, 2, 2, 1, false));
  CalcValue* slot = realSlot;
  EXPECT_EQ(MatrixInverse(m, &slot, 1), 57) << "a complex inverse needs a complex slot";

  BcdReal two = Num("2"), minusOne = Num("-1");
  CalcValue* square = nullptr;
  ASSERT_EQ(MatrixPower(m, &two, &square, 1), 0);
  keep(square);
  EXPECT_TRUE(Holds(square, G, 2, 2, true, {"0", "0", "0", "2", "0", "2", "0", "0"}));  // [[0, 2i], [2i, 0]]
  // This matrix squared is −I, so its inverse is its own negative.
  CalcValue* flip = keep(Complex(2, 2, {"0", "0", "0", "1", "0", "1", "0", "0"}));  // [[0, i], [i, 0]]
  CalcValue* back = nullptr;
  ASSERT_EQ(MatrixPower(flip, &minusOne, &back, 1), 0);
  keep(back);
  EXPECT_TRUE(Holds(back, G, 2, 2, true, {"0", "0", "0", "-1", "0", "-1", "0", "0"}));
  CalcValue* none = nullptr;
  EXPECT_EQ(MatrixPower(keep(Complex(2, 2, {"1", "1", "2", "0", "1", "0", "1", "-1"})), &minusOne, &none, 1), 4);
  EXPECT_EQ(none, nullptr);
}

TEST_F(MatricesComplexTest, TraceDotCrossNorm) {
  Keep keep;
  BcdComplex z{};
  BcdReal x{};
  // The diagonal adds up to (1+i) + (2−3i) = 3−2i, and the 9s elsewhere would show if they were
  // read.
  CalcValue* m = keep(Complex(2, 2, {"1", "1", "9", "9", "9", "9", "2", "-3"}));
  EXPECT_EQ(MatrixTraceComplex(m, &z), 0);
  EXPECT_TRUE(SameComplex(z, "3", "-2"));
  EXPECT_EQ(MatrixTrace(m, &x), 57) << "the real form refuses complex";
  EXPECT_EQ(MatrixTraceComplex(keep(Real(2, 2, {"1", "2", "3", "4"})), &z), 0);
  EXPECT_TRUE(SameComplex(z, "5", "0"));
  EXPECT_EQ(MatrixTraceComplex(keep(NewMatrixValue(G, 2, 3, 1, true)), &z), 57);

  CalcValue* a = keep(Complex(0, 2, {"1", "1", "2", "0"}));   // [1+i, 2]
  CalcValue* b = keep(Complex(0, 2, {"1", "-1", "0", "1"}));  // [1−i, i]
  // The plain sum is (1+i)(1−i) + 2·i = 2+2i. Conjugating either operand would give 0 instead, so
  // this pair tells the two definitions apart.
  EXPECT_EQ(MatrixDotComplex(a, b, &z), 0);
  EXPECT_TRUE(SameComplex(z, "2", "2")) << "no conjugation";
  EXPECT_EQ(MatrixDot(a, b, &x), 57);
  EXPECT_EQ(MatrixDotComplex(a, keep(Vec({"1", "2", "3"})), &z), 57);
  EXPECT_EQ(MatrixDotComplex(a, keep(Vec({"3", "4"})), &z), 0);
  EXPECT_TRUE(SameComplex(z, "11", "3"));

  CalcValue* out = nullptr;
  // Only the third component is nonzero: i·1 − 0·0 = i. The real second operand is treated as
  // having zero imaginary parts.
  ASSERT_EQ(MatrixCross(keep(Complex(0, 3, {"0", "1", "0", "0", "0", "0"})), keep(Vec({"0", "1", "0"})), &out), 0);
  keep(out);
  EXPECT_TRUE(Holds(out, V, 1, 3, true, {"0", "0", "0", "0", "0", "1"}));
  CalcValue* realSlot = keep(NewMatrixValue(V, 1, 3, 1, false));
  CalcValue* slot = realSlot;
  EXPECT_EQ(MatrixCross(a, b, &slot), 57) << "a real slot for a complex result";
}

TEST_F(MatricesComplexTest, RowReductionAndPivot) {
  Keep keep;
  // i x + y = 1 + i, x + i y = 1 + i: x = y = 1.
  CalcValue* m = keep(Complex(2, 3, {"0", "1", "1", "0", "1", "1", "1", "0", "0", "1", "1", "1"}));
  CalcValue* out = nullptr;
  ASSERT_EQ(MatrixSolve(m, &out, 1, 1), 0);
  keep(out);
  EXPECT_TRUE(Holds(out, G, 2, 3, true, {"1", "0", "0", "0", "1", "0", "0", "0", "1", "0", "1", "0"}));
  // Row 2 = i · row 1.
  CalcValue* many = keep(Complex(2, 3, {"1", "0", "0", "1", "1", "0", "0", "1", "-1", "0", "0", "1"}));
  CalcValue* degenerate = nullptr;
  // Status 27 says that the equations do not fix a single solution. Unlike a refusal it still
  // delivers the reduced matrix, here with a zero second row, so the caller has a result to
  // release.
  EXPECT_EQ(MatrixSolve(many, &degenerate, 1, 1), 27);
  keep(degenerate);
  EXPECT_TRUE(Holds(degenerate, G, 2, 3, true, {"1", "0", "0", "1", "1", "0", "0", "0", "0", "0", "0", "0"}));
  BcdReal solution[4];
  // The error code comes back negated, so callers of this routine must look for a negative value
  // and not for 57.
  EXPECT_EQ(MatrixSolveVector(m, solution, 0), -57) << "the solver's array is real";

  BcdComplex pivot{};
  CalcValue* column = keep(Complex(3, 1, {"1", "0", "-1", "0", "0", "1"}));
  // Rows compete by magnitude, and 1, −1 and i all have magnitude 1, so the tie goes to the last
  // row as in the real search. The pivot returned is the element itself, not its magnitude.
  EXPECT_EQ(MatrixPivotRowComplex(column, 0, &pivot), 2u) << "equal magnitudes: the last row";
  EXPECT_TRUE(SameComplex(pivot, "0", "1"));
  CalcValue* column2 = keep(Complex(2, 1, {"2", "0", "1", "1"}));
  EXPECT_EQ(MatrixPivotRowComplex(column2, 0, &pivot), 0u) << "|2|² = 4 beats |1+i|² = 2";
}

TEST_F(MatricesComplexTest, ScalarProductAndQuotient) {
  Keep keep;
  CalcValue* m = keep(Real(1, 2, {"1", "2"}));
  BcdComplex i = Z("0", "1");
  CalcValue* out = nullptr;
  // A complex factor makes the result complex even though m is real.
  ASSERT_EQ(MatrixMulComplexScalar(m, &i, &out), 0);
  keep(out);
  EXPECT_TRUE(Holds(out, G, 1, 2, true, {"0", "1", "0", "2"}));
  CalcValue* realSlot = keep(NewMatrixValue(G, 1, 2, 1, false));
  CalcValue* slot = realSlot;
  EXPECT_EQ(MatrixMulComplexScalar(m, &i, &slot), 57);
  // (3+3i) · 0.333333333333i = −0.999999999999 + 0.999999999999i. BcdCleanAndPack at −11 would
  // carry both parts to a magnitude of 1, so the surviving nines show that the elements are only
  // rounded.
  BcdComplex third = Z("0", "0.333333333333");
  CalcValue* rounded = nullptr;
  ASSERT_EQ(MatrixMulComplexScalar(keep(Complex(0, 1, {"3", "3"})), &third, &rounded), 0);
  keep(rounded);
  EXPECT_TRUE(Holds(rounded, V, 1, 1, true, {"-0.999999999999", "0.999999999999"})) << "no clean-up";

  // The quotients are 2i / 2i = 1 and 4 / 2i = −2i.
  CalcValue* a = keep(Complex(1, 2, {"0", "2", "4", "0"}));
  BcdComplex twoI = Z("0", "2");
  CalcValue* q = nullptr;
  ASSERT_EQ(MatrixDivideComplex(a, &twoI, &q), 0);
  keep(q);
  EXPECT_TRUE(Holds(q, G, 1, 2, true, {"1", "0", "0", "-2"}));
  BcdComplex zero = Z("0", "0");
  CalcValue* failed = nullptr;
  // The exact code is left open; 2 or more is enough to tell an error from the two success
  // statuses 0 and 1.
  EXPECT_GE(MatrixDivideComplex(a, &zero, &failed), 2);
  EXPECT_EQ(failed, nullptr);
  slot = realSlot;
  EXPECT_EQ(MatrixDivideComplex(m, &twoI, &slot), 57);
  // This value is not passed to keep, because the failing division frees it. Afterwards only slot
  // may be looked at, not reused. MatrixInverse behaves differently and leaves a reused slot with
  // the caller after a failure.
  CalcValue* reused = NewMatrixValue(G, 1, 2, 1, true);
  slot = reused;
  EXPECT_GE(MatrixDivideComplex(a, &zero, &slot), 2);
  EXPECT_EQ(slot, nullptr) << "the quotient's failure empties the slot (the unheld result is freed)";
}

// ---- Element-wise and structural operations ----

TEST_F(MatricesStructureTest, SubtractAndNegate) {
  Keep keep;
  CalcValue* a = keep(Real(2, 2, {"5", "6", "7", "8"}));
  // 8 − 4.00000000001 = 3.99999999999 needs all twelve digits, and the clean-up rule for nines
  // would turn it into 4, so subtraction must not apply it.
  CalcValue* b = keep(Real(2, 2, {"1", "2", "3", "4.00000000001"}));
  CalcValue* out = nullptr;
  ASSERT_EQ(MatrixSubtract(a, b, &out), 0);
  keep(out);
  EXPECT_TRUE(Holds(out, G, 2, 2, false, {"4", "4", "4", "3.99999999999"}));
  CalcValue* none = nullptr;
  EXPECT_EQ(MatrixSubtract(a, keep(Real(1, 4, {"1", "2", "3", "4"})), &none), 57);
  // Both operands are one row of two elements, so comparing the dimensions alone would let this
  // pair through.
  EXPECT_EQ(MatrixSubtract(keep(Vec({"1", "2"})), keep(Real(1, 2, {"1", "2"})), &none), 57) << "shape codes differ";
  CalcValue* c = nullptr;
  // The real operand counts as having zero imaginary parts, so those of the subtrahend come out
  // negated: 5 − (1+i) = 4−i and 8 − (−i) = 8+i.
  ASSERT_EQ(MatrixSubtract(a, keep(Complex(2, 2, {"1", "1", "0", "0", "0", "0", "0", "-1"})), &c), 0);
  keep(c);
  EXPECT_TRUE(Holds(c, G, 2, 2, true, {"4", "-1", "6", "0", "7", "0", "8", "1"}));

  CalcValue* n = nullptr;
  ASSERT_EQ(MatrixNegate(keep(Real(1, 3, {"1", "-2", "0"})), &n), 0);
  keep(n);
  EXPECT_TRUE(Holds(n, G, 1, 3, false, {"-1", "2", "0"}));
  // A complex slot would have room for a real result, but the kinds must be equal, so it is
  // refused as well.
  CalcValue* complexSlot = keep(NewMatrixValue(G, 1, 3, 1, true));
  CalcValue* slot = complexSlot;
  EXPECT_EQ(MatrixNegate(keep(Real(1, 3, {"1", "-2", "0"})), &slot), 57);
}

TEST_F(MatricesStructureTest, Transpose) {
  Keep keep;
  CalcValue* out = nullptr;
  // Element (r, c) moves to (c, r), so the rows 1 2 3 and 4 5 6 are stored as 1 4, 2 5 and 3 6.
  ASSERT_EQ(MatrixTranspose(keep(Real(2, 3, {"1", "2", "3", "4", "5", "6"})), &out), 0);
  keep(out);
  EXPECT_TRUE(Holds(out, G, 3, 2, false, {"1", "4", "2", "5", "3", "6"}));
  CalcValue* column = nullptr;
  ASSERT_EQ(MatrixTranspose(keep(Vec({"1", "2", "3"})), &column), 0);
  keep(column);
  EXPECT_TRUE(Holds(column, G, 3, 1, false, {"1", "2", "3"})) << "a vector becomes a column matrix";
  CalcValue* c = nullptr;
  // The imaginary parts keep their signs, so this is the plain transpose and not the conjugate
  // one.
  ASSERT_EQ(MatrixTranspose(keep(Complex(1, 2, {"1", "2", "3", "4"})), &c), 0);
  keep(c);
  EXPECT_TRUE(Holds(c, G, 2, 1, true, {"1", "2", "3", "4"}));
  // A slot with the operand's own dimensions does not fit; the result of a 2×3 matrix needs 3×2.
  CalcValue* wrong = keep(NewMatrixValue(G, 2, 3, 1, false));
  CalcValue* slot = wrong;
  EXPECT_EQ(MatrixTranspose(keep(Real(2, 3, {"1", "2", "3", "4", "5", "6"})), &slot), 57);
}

TEST_F(MatricesStructureTest, InsertRowsAndColumns) {
  struct Case {
    uint32_t rows, columns;  // rows 0: a vector
    Texts m;
    // Each pair is a zero-based start and an end. With the end above the start, end − start zero
    // rows or columns go in before start, so 1, 2 puts one row before row 1. With end 0 the start
    // is a count to append: 2, 0 adds two rows at the bottom and 0, 0 adds none. A start past the
    // row count, or a nonzero end below the start, gives 24.
    uint32_t r0, r1, c0, c1;
    int status;
    uint32_t wantRows, wantColumns;
    Texts want;
  } cases[] = {
      {2, 2, {"1", "2", "3", "4"}, 1, 2, 0, 0, 0, 3, 2, {"1", "2", "0", "0", "3", "4"}},
      {2, 2, {"1", "2", "3", "4"}, 2, 0, 0, 0, 0, 4, 2, {"1", "2", "3", "4", "0", "0", "0", "0"}},
      {2, 2, {"1", "2", "3", "4"}, 0, 0, 0, 1, 0, 2, 3, {"0", "1", "2", "0", "3", "4"}},
      {2, 2, {"1", "2", "3", "4"}, 0, 1, 1, 0, 0, 3, 3, {"0", "0", "0", "1", "2", "0", "3", "4", "0"}},
      {2, 2, {"1", "2", "3", "4"}, 2, 3, 0, 0, 0, 3, 2, {"1", "2", "3", "4", "0", "0"}},  // before "row 2": last
      {2, 2, {"1", "2", "3", "4"}, 3, 4, 0, 0, 24, 0, 0, {}},
      {2, 2, {"1", "2", "3", "4"}, 2, 1, 0, 0, 24, 0, 0, {}},
      {0, 3, {"1", "2", "3"}, 1, 3, 0, 0, 0, 1, 5, {"1", "0", "0", "2", "3"}},
      {0, 3, {"1", "2", "3"}, 1, 0, 0, 0, 0, 1, 4, {"1", "2", "3", "0"}},
      {0, 3, {"1", "2", "3"}, 1, 2, 1, 2, 24, 0, 0, {}},
  };
  for (const Case& c : cases) {
    Keep keep;
    // For a vector the first pair addresses its elements, so 1, 3 puts two zeros before element 1.
    // The second pair has no meaning there, and filling it in gives 24.
    CalcValue* m = keep(c.rows ? Real(c.rows, c.columns, c.m) : Vec(c.m));
    CalcValue* out = nullptr;
    EXPECT_EQ(MatrixInsertRowsCols(m, c.r0, c.r1, c.c0, c.c1, &out), c.status)
        << c.r0 << " " << c.r1 << " " << c.c0 << " " << c.c1;
    keep(out);
    if (c.status == 0) {
      EXPECT_TRUE(Holds(out, c.rows ? G : V, c.wantRows, c.wantColumns, false, c.want))
          << c.r0 << " " << c.r1 << " " << c.c0 << " " << c.c1;
    }
  }
  Keep keep;
  CalcValue* out = nullptr;
  // An inserted complex element must be zero in both parts, and the old pair has to move as a
  // unit.
  ASSERT_EQ(MatrixInsertRowsCols(keep(Complex(1, 1, {"1", "2"})), 0, 1, 0, 0, &out), 0);
  keep(out);
  EXPECT_TRUE(Holds(out, G, 2, 1, true, {"0", "0", "1", "2"}));
}

TEST_F(MatricesStructureTest, DeleteRowsAndColumns) {
  struct Case {
    uint32_t rows, columns;
    Texts m;
    // These are signed because a start of −1 means that nothing is deleted on that axis. Otherwise
    // start up to but not including end is removed, and an end past the count is cut back, so 2,
    // 99 removes just the last row. End 0 differs from insertion: there 1, 0 appends one row, here
    // it deletes from row 1 to the last.
    int32_t r0, r1, c0, c1;
    int status;
    // Deleting everything leaves 1×1 with a zero, for a vector as for a matrix, matching what
    // MatrixNewLimited gives for a dimension of 0.
    uint32_t wantRows, wantColumns;
    Texts want;
  } cases[] = {
      {3, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 1, 2, -1, 0, 0, 2, 3, {"1", "2", "3", "7", "8", "9"}},
      {3, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, -1, 0, 0, 2, 0, 3, 1, {"3", "6", "9"}},
      {3, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 0, 1, 2, 3, 0, 2, 2, {"4", "5", "7", "8"}},
      {3, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 1, 0, -1, 0, 0, 1, 3, {"1", "2", "3"}},  // end 0: to the last
      {3, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 2, 99, -1, 0, 0, 2, 3, {"1", "2", "3", "4", "5", "6"}},
      {3, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 0, 3, -1, 0, 0, 1, 1, {"0"}},  // nothing left
      {3, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, -1, 0, -1, 0, 0, 3, 3,
       {"1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {0, 4, {"1", "2", "3", "4"}, 1, 3, 0, 0, 0, 1, 2, {"1", "4"}},
      {0, 4, {"1", "2", "3", "4"}, 0, 4, 0, 0, 0, 1, 1, {"0"}},
      {0, 4, {"1", "2", "3", "4"}, 1, 3, 1, 0, 24, 0, 0, {}},
  };
  for (const Case& c : cases) {
    Keep keep;
    // For a vector the first pair selects elements, so 1, 3 leaves 1 and 4. Its second pair must
    // be 0, 0, which means unused here, while on a matrix an end of 0 would reach to the last
    // column; leaving a matrix axis alone takes a start of −1.
    CalcValue* m = keep(c.rows ? Real(c.rows, c.columns, c.m) : Vec(c.m));
    CalcValue* out = nullptr;
    EXPECT_EQ(MatrixDeleteRowsCols(m, c.r0, c.r1, c.c0, c.c1, &out), c.status)
        << c.r0 << " " << c.r1 << " " << c.c0 << " " << c.c1;
    keep(out);
    if (c.status == 0) {
      EXPECT_TRUE(Holds(out, c.rows ? G : V, c.wantRows, c.wantColumns, false, c.want))
          << c.r0 << " " << c.r1 << " " << c.c0 << " " << c.c1;
    }
  }
}

}  // namespace
