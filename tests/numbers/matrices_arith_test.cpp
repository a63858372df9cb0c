// Matrix arithmetic on real matrices: products, determinant, inverse, powers, division, trace,
// dot and cross products, norm, the clean-up rules and the structural helpers.
#include <climits>
#include <functional>

#include "matrices_support.h"
#include "numbers/conversions.h"

namespace {

using bcdtest::Num;
using mattest::Holds;
using mattest::Keep;
using mattest::Real;
using mattest::SameReal;
using mattest::Texts;
using mattest::Vec;

using MatricesTest = valuetest::ValuesTest;

// These tests run the real matrix routines on small operands that can be worked by hand and
// compare both the returned status and the stored elements. Real and Vec build operands from
// decimal text, and matrix results come back through a slot pointer: a null slot makes the routine
// allocate, while a filled one must already fit the result in shape, size and realness. Statuses
// below 2 are successes; 4 reports a singular matrix, 24 a bad argument, 38 a refused allocation
// and 57 operands or slots that do not fit. The clean-up threshold and the pivot choice come first
// because the expected values of the determinants and inverses rest on them.
constexpr uint32_t V = MATRIX_SHAPE_VECTOR;
constexpr uint32_t G = MATRIX_SHAPE_MATRIX;

// ---- Clean-up ----

TEST_F(MatricesTest, CleanupExponent) {
  // The expected threshold is the largest decimal exponent among the nonzero elements minus 11, so
  // 250 = 2.5E2 gives 2 − 11 = −9. It exists only while the largest and smallest exponents are
  // less than 6 apart; with a wider spread a small element may be data and not residue, so nothing
  // may be dropped.
  struct Case {
    uint32_t rows, columns;
    Texts values;
    // With 0 the same four elements give no threshold at all, which is how a caller asks for raw
    // results.
    int flag;
    int32_t want;
  } cases[] = {
      {2, 2, {"1", "2", "3", "4"}, 1, -11},
      {2, 2, {"1", "2", "3", "4"}, 0, MATRIX_NO_THRESHOLD},
      {1, 3, {"0", "250", "0"}, 1, -9},             // zeros do not count
      {1, 2, {"1E-3", "99999"}, 1, MATRIX_NO_THRESHOLD},  // exponents 4 and −3
      {1, 2, {"1E-1", "12345"}, 1, -7},             // exponents 4 and −1: 5 < 6
      {1, 2, {"1E-2", "12345"}, 1, MATRIX_NO_THRESHOLD},  // 6 apart
      {1, 1, {"0"}, 1, -511},                       // nothing nonzero: the starting extremes
  };
  Keep keep;
  for (const Case& c : cases) {
    CalcValue* m = keep(Real(c.rows, c.columns, c.values));
    EXPECT_EQ(MatrixCleanupExponent(m, c.flag), c.want) << c.values[0] << " " << c.values.back();
  }
}

TEST_F(MatricesTest, CleanAndPack) {
  // The working form has 15 digits, d14 leading and d0 last, while a packed real keeps 12. When a
  // threshold is given, a smaller exponent yields zero, d7 d6 d5 all zero clears the low digits,
  // and low digits above 99900000 round up. For 0.999999999999 the digits d7 … d0 are 99999000, so
  // the carry runs through to 1.
  struct Case {
    const char* x;
    // The comparison is strict: 5.55E-11 has exponent −11, equal to the threshold, and is kept,
    // while 5.55E-12 becomes 0.
    int32_t threshold;
    const char* want;
  } cases[] = {
      {"0.999999999999", -11, "1"},          // 12 nines
      {"1.00000000001", -11, "1"},           // d7 d6 d5 zero
      {"0.99999999999999", -11, "1"},
      {"1.00000000012", -11, "1"},           // the rule's own loss: d4 d3 go too
      {"1.23456789012345", -11, "1.23456789012"},
      {"1.9999999990001", -11, "2"},         // d7 … d0 = 99900010: nines
      {"5.55E-12", -11, "0"},                // below the threshold
      {"5.55E-11", -11, "5.55E-11"},
      {"1.00000000012", MATRIX_NO_THRESHOLD, "1.00000000012"},
      {"0.999999999999", MATRIX_NO_THRESHOLD, "0.999999999999"},
      {"-0.999999999999", -11, "-1"},
  };
  for (const auto& c : cases) {
    BcdReal x = Num(c.x);
    // Packed words are compared, so the result must have the same encoding as the expected text
    // and not just a nearby value.
    EXPECT_EQ(BcdCleanAndPack(&x, c.threshold).word, mattest::PackText(c.want).word) << c.x << " at " << c.threshold;
  }
}

TEST_F(MatricesTest, CleanAndPackEightDigitEdges) {
  // d14 … d8 = 1.234567, then d7 … d0 as given.
  struct Case {
    // Eight decimal digits written as hex, one per nibble, so comparing the words as integers also
    // orders the digits. 98999999 meets neither rule, and 1.23456798999999 is merely rounded to
    // twelve digits, giving 1.23456799000.
    uint32_t low;
    const char* want;
  } cases[] = {
      {0x99900000, "1.23456799900"},   // exactly 99900000 stays
      {0x99900001, "1.23456800000"},   // just above: nines, which carry
      {0x00099999, "1.23456700000"},   // d7 d6 d5 zero
      {0x00100000, "1.23456700100"},   // d5 nonzero: kept
      {0x98999999, "1.23456799000"},
  };
  for (const auto& c : cases) {
    // The constant leaves its lower eight nibbles zero, so the OR places d7 … d0 without
    // disturbing 1.234567. Exponent 0 lies well above −11, which leaves only the digit rules at
    // work.
    BcdReal x = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0123456700000000ull | c.low);
    EXPECT_EQ(BcdCleanAndPack(&x, -11).word, mattest::PackText(c.want).word) << std::hex << c.low;
  }
}

// ---- Pivot ----

TEST_F(MatricesTest, PivotPrefersTheLaterOfEqualMagnitudes) {
  Keep keep;
  CalcValue* m = keep(Real(3, 1, {"1", "-3", "3"}));
  BcdReal pivot;
  // On a tie the candidate has to be replaced, not kept: the scan meets 1, then −3, then 3, and
  // ends on row 2. The pivot comes back with its sign, since elimination divides by it.
  EXPECT_EQ(MatrixPivotRow(m, 0, &pivot), 2u);
  EXPECT_TRUE(SameReal(pivot, "3"));
  CalcValue* n = keep(Real(3, 2, {"9", "1", "0", "-3", "0", "2"}));
  // The search begins on the diagonal, so for column 1 it weighs −3 in row 1 against 2 in row 2.
  // Rows above are already reduced, and choosing one would undo earlier steps.
  EXPECT_EQ(MatrixPivotRow(n, 1, &pivot), 1u) << "rows above col are not searched";
  EXPECT_TRUE(SameReal(pivot, "-3"));
  CalcValue* z = keep(Real(2, 1, {"0", "0"}));
  // A column of zeros still returns a row number, again the last one. The caller has to test the
  // pivot value to learn that there is nothing to divide by.
  EXPECT_EQ(MatrixPivotRow(z, 0, &pivot), 1u);
  EXPECT_TRUE(BcdIsZero(&pivot));
}

// ---- Products ----

TEST_F(MatricesTest, Products) {
  struct Case {
    // A row count of 0 marks a vector operand, whose length is then the column count; the loop
    // below picks Vec or Real by it. The same holds for rr.
    uint32_t lr, lc;
    Texts l;
    uint32_t rr, rc;
    Texts r;
    int status;
    // A matrix with a vector gives a vector, stored as one row: [[1, 2], [3, 4]] times [5, 6] is
    // [1·5 + 2·6, 3·5 + 4·6] = [17, 39]. On the left the vector acts as a row, giving 5·1 + 6·3 =
    // 23 and 5·2 + 6·4 = 34. Two matrices give a matrix even when a single element is left.
    uint32_t shape, rows, columns;
    Texts want;
  } cases[] = {
      {2, 2, {"1", "2", "3", "4"}, 2, 2, {"5", "6", "7", "8"}, 0, G, 2, 2, {"19", "22", "43", "50"}},
      {2, 2, {"1", "2", "3", "4"}, 0, 2, {"5", "6"}, 0, V, 1, 2, {"17", "39"}},
      {0, 2, {"5", "6"}, 2, 2, {"1", "2", "3", "4"}, 0, V, 1, 2, {"23", "34"}},
      {2, 3, {"1", "2", "3", "4", "5", "6"}, 3, 1, {"1", "0", "-1"}, 0, G, 2, 1, {"-2", "-2"}},
      {1, 3, {"1", "2", "3"}, 3, 1, {"4", "5", "6"}, 0, G, 1, 1, {"32"}},
      {3, 1, {"1", "2", "3"}, 1, 2, {"4", "5"}, 0, G, 3, 2, {"4", "5", "8", "10", "12", "15"}},
      {2, 3, {"1", "2", "3", "4", "5", "6"}, 2, 3, {"1", "2", "3", "4", "5", "6"}, 57, 0, 0, 0, {}},
      {0, 2, {"1", "2"}, 0, 2, {"3", "4"}, 57, 0, 0, 0, {}},                // vector × vector
      {2, 2, {"1", "2", "3", "4"}, 0, 3, {"5", "6", "7"}, 57, 0, 0, 0, {}},  // length ≠ columns
      {0, 3, {"1", "2", "3"}, 2, 2, {"1", "2", "3", "4"}, 57, 0, 0, 0, {}},  // length ≠ rows
      // 12 digits kept per element: 1/3-like values multiply without a clean-up loss.
      {1, 1, {"1.00000000012"}, 1, 1, {"1"}, 0, G, 1, 1, {"1.00000000012"}},
      {1, 2, {"0.333333333333", "0.666666666667"}, 2, 1, {"3", "3"}, 0, G, 1, 1, {"3"}},
  };
  for (const Case& c : cases) {
    Keep keep;
    CalcValue* l = keep(c.lr ? Real(c.lr, c.lc, c.l) : Vec(c.l));
    CalcValue* r = keep(c.rr ? Real(c.rr, c.rc, c.r) : Vec(c.r));
    CalcValue* out = nullptr;
    const int status = MatrixMultiply(l, r, &out, 1);
    keep(out);
    EXPECT_EQ(status, c.status) << c.l[0] << " " << c.lr << "x" << c.lc;
    if (c.status == 0)
      EXPECT_TRUE(Holds(out, c.shape, c.rows, c.columns, false, c.want)) << c.lr << "x" << c.lc;
    else
      EXPECT_EQ(out, nullptr) << "nothing made on a refusal";
  }
}

TEST_F(MatricesTest, ProductThresholdDropsResidues) {
  Keep keep;
  // 3 × 0.333333333333 − 1: the sum −1E-12 lies below both operands' threshold (−11).
  CalcValue* l = keep(Real(1, 2, {"3", "-1"}));
  CalcValue* r = keep(Real(2, 1, {"0.333333333333", "1"}));
  CalcValue* out = nullptr;
  ASSERT_EQ(MatrixMultiply(l, r, &out, 1), 0);
  keep(out);
  EXPECT_TRUE(Holds(out, G, 1, 1, false, {"0"}));
  // A second null slot is needed, because passing out again would reuse the first result's
  // storage.
  CalcValue* raw = nullptr;
  ASSERT_EQ(MatrixMultiply(l, r, &raw, 0), 0);
  keep(raw);
  EXPECT_TRUE(Holds(raw, G, 1, 1, false, {"-1E-12"})) << "no clean-up without the flag";
}

TEST_F(MatricesTest, ProductIntoReusedSlot) {
  Keep keep;
  CalcValue* a = keep(Real(2, 2, {"1", "2", "3", "4"}));
  CalcValue* b = keep(Real(2, 2, {"5", "6", "7", "8"}));
  // The 9s make any element that the product failed to overwrite visible.
  CalcValue* slot = keep(Real(2, 2, {"9", "9", "9", "9"}));
  CalcValue* out = slot;
  ASSERT_EQ(MatrixMultiply(a, b, &out, 1), 0);
  EXPECT_EQ(out, slot);
  EXPECT_TRUE(Holds(out, G, 2, 2, false, {"19", "22", "43", "50"}));
  // A matching element count is not enough: 1×4 holds four elements like the 2×2 result and is
  // still refused. The last entry has the right dimensions and differs only in being complex.
  struct Bad {
    uint32_t rows, columns;
    bool complex;
  } bad[] = {{2, 3, false}, {1, 4, false}, {2, 2, true}};
  for (const Bad& s : bad) {
    CalcValue* wrong = keep(NewMatrixValue(G, s.rows, s.columns, 1, s.complex));
    CalcValue* o = wrong;
    EXPECT_EQ(MatrixMultiply(a, b, &o, 1), 57) << s.rows << "x" << s.columns << " complex " << s.complex;
    EXPECT_EQ(o, wrong) << "a refused slot stays the caller's";
  }
  CalcValue* vectorSlot = keep(NewMatrixValue(V, 1, 4, 1, false));
  CalcValue* o = vectorSlot;
  EXPECT_EQ(MatrixMultiply(a, b, &o, 1), 57) << "a vector slot for a matrix product";
}

// ---- Determinant ----

TEST_F(MatricesTest, Determinants) {
  // Worked for [[1, 2], [3, 4]]: 3 is the larger first pivot, so the rows swap and the sign flips.
  // The second pivot is 2 − 4/3 = 2/3, and −(3 · 2/3) = −2. An odd number of swaps must therefore
  // negate the product, as the permutation case with −1 also shows.
  struct Case {
    uint32_t rows, columns;
    // The threshold cases turn on the last pivot. 0.333333333334 − 1/3 is about 6.7E-13 and is
    // dropped, while 1.00000000001 − 1 = 1E-11 is kept. A pivot of 1.00000000012 keeps its digits
    // too, although BcdCleanAndPack at −11 would cut it to 1, so that digit rule must not be
    // applied here.
    Texts m;
    int status;
    const char* want;
  } cases[] = {
      {2, 2, {"1", "2", "3", "4"}, 0, "-2"},
      {2, 2, {"1", "2", "1", "2"}, 0, "0"},
      {3, 3, {"1", "2", "3", "4", "5", "6", "1", "2", "3"}, 0, "0"},
      {3, 3, {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, 0, "0"},  // dependent rows, inexact steps
      {3, 3, {"2", "0", "0", "0", "3", "0", "0", "0", "4"}, 0, "24"},
      {3, 3, {"0", "1", "0", "1", "0", "0", "0", "0", "1"}, 0, "-1"},  // one swap
      {1, 1, {"-7.5"}, 0, "-7.5"},
      {2, 2, {"1", "1", "1", "2.00000000012"}, 0, "1.00000000012"},  // true digits survive
      {2, 2, {"3", "1", "1", "0.333333333334"}, 0, "0"},  // a cancellation below the threshold
      {2, 2, {"1", "1", "1", "1.00000000001"}, 0, "1E-11"},  // at the threshold: kept
      {2, 3, {"1", "2", "3", "4", "5", "6"}, 57, nullptr},
      {3, 2, {"1", "2", "3", "4", "5", "6"}, 57, nullptr},
  };
  for (const Case& c : cases) {
    Keep keep;
    CalcValue* m = keep(Real(c.rows, c.columns, c.m));
    // No case expects 99, so an output left alone can be told from one that was set to 0 before
    // the refusal.
    BcdReal det = Num("99");
    const int status = MatrixDet(m, &det, 1);
    EXPECT_EQ(status, c.status) << c.m[0] << " " << c.rows << "x" << c.columns;
    if (c.want) {
      EXPECT_TRUE(SameReal(det, c.want)) << c.m.back();
    } else {
      EXPECT_TRUE(SameReal(det, "99")) << "output untouched on a refusal";
    }
  }
  Keep keep;
  BcdReal det;
  EXPECT_EQ(MatrixDet(keep(Vec({"4"})), &det, 1), 57) << "a vector is not a square matrix";
  EXPECT_EQ(MatrixDet(keep(NewMatrixValue(G, 2, 2, 1, true)), &det, 1), 57) << "the real form refuses complex";
}

TEST_F(MatricesTest, DeterminantOfDependentRowsIsExactZero) {
  Keep keep;
  // Row 3 = row 1 + row 2, with inexact elimination steps whose residues the clean-up drops.
  BcdReal det;
  // The largest first element, 3, stands in the last row, so elimination uses the factors 1/3 and
  // 2/3, which have no finite decimal form. An exact zero can then come only from dropping the
  // residue.
  CalcValue* e = keep(Real(3, 3, {"1", "3", "5", "2", "7", "1", "3", "10", "6"}));
  ASSERT_EQ(MatrixDet(e, &det, 1), 0);
  EXPECT_TRUE(BcdIsZero(&det)) << bcdtest::Show(det);
}

// Singular, with a small pivot on the way that lifts the last pivot's residue to about 1E-11,
// above the element threshold: the residue is still far below what the rows allow.
TEST_F(MatricesTest, SingularDespiteGrowth) {
  Keep keep;
  CalcValue* m = keep(Real(7, 7, {"9",  "3",  "-5", "-3", "8",  "-2", "0",  "-9", "-7", "-6", "-3", "1",  "1",
                                  "9",  "1",  "-2", "2",  "8",  "-9", "-6", "7",  "-2", "-4", "3",  "2",  "-9",
                                  "2",  "3",  "-4", "6",  "-2", "6",  "1",  "-6", "5",  "7",  "-1", "-2", "-1",
                                  "-1", "0",  "3",  "9",  "-1", "-8", "-7", "-5", "9",  "-5"}));
  BcdReal det;
  ASSERT_EQ(MatrixDet(m, &det, 1), 0);
  EXPECT_TRUE(BcdIsZero(&det)) << bcdtest::Show(det);
  CalcValue* out = nullptr;
  // The inverse has to judge singularity as the determinant does. Tested against the element
  // threshold alone, a pivot of about 1E-11 would pass and the division by it would fill the
  // result with huge, meaningless elements.
  EXPECT_EQ(MatrixInverse(m, &out, 1), 4);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(MatrixDet(m, &det, 0), 0);
  EXPECT_FALSE(BcdIsZero(&det)) << "without the clean-up the residue stays";
}

// ---- Inverse ----

TEST_F(MatricesTest, Inverses) {
  // For [[1, 2], [3, 4]] the inverse is [[4, −2], [−3, 1]] / −2. The matrix ending in 5, 6, 0 has
  // determinant 1·(0 − 24) − 2·(0 − 20) + 3·(0 − 5) = 1, so its inverse is made of whole numbers
  // and a leftover residue would show. The permutation matrix starts with a zero on the diagonal
  // and can be inverted only with row swaps.
  struct Case {
    uint32_t rows, columns;
    Texts m;
    int status;
    Texts want;
  } cases[] = {
      {2, 2, {"1", "2", "3", "4"}, 0, {"-2", "1", "1.5", "-0.5"}},
      {2, 2, {"1", "2", "2", "4"}, 4, {}},
      {2, 2, {"0", "0", "0", "0"}, 4, {}},
      {1, 1, {"4"}, 0, {"0.25"}},
      {1, 1, {"3"}, 0, {"0.333333333333"}},
      {3, 3, {"2", "0", "0", "0", "4", "0", "0", "0", "8"}, 0, {"0.5", "0", "0", "0", "0.25", "0", "0", "0", "0.125"}},
      {3, 3, {"0", "1", "0", "0", "0", "1", "1", "0", "0"}, 0, {"0", "0", "1", "1", "0", "0", "0", "1", "0"}},
      {3, 3, {"1", "2", "3", "0", "1", "4", "5", "6", "0"}, 0, {"-24", "18", "5", "20", "-15", "-4", "-5", "4", "1"}},
      {2, 3, {"1", "2", "3", "4", "5", "6"}, 57, {}},
  };
  for (const Case& c : cases) {
    Keep keep;
    CalcValue* m = keep(Real(c.rows, c.columns, c.m));
    CalcValue* out = nullptr;
    const int status = MatrixInverse(m, &out, 1);
    keep(out);
    EXPECT_EQ(status, c.status) << c.m[0] << "," << c.m.back();
    if (c.status == 0)
      EXPECT_TRUE(Holds(out, G, c.rows, c.rows, false, c.want)) << c.m[0] << "," << c.m.back();
    else
      EXPECT_EQ(out, nullptr) << "a failed inverse leaves the slot empty";
  }
}

TEST_F(MatricesTest, InverseReusedSlot) {
  Keep keep;
  CalcValue* m = keep(Real(2, 2, {"1", "2", "3", "4"}));
  CalcValue* slot = keep(Real(2, 2, {"7", "7", "7", "7"}));
  CalcValue* out = slot;
  ASSERT_EQ(MatrixInverse(m, &out, 1), 0);
  EXPECT_TRUE(Holds(slot, G, 2, 2, false, {"-2", "1", "1.5", "-0.5"}));
  CalcValue* singular = keep(Real(2, 2, {"1", "2", "2", "4"}));
  out = slot;
  // After a failure only the ownership of the slot is checked, not its elements, so callers should
  // not count on the old contents.
  EXPECT_EQ(MatrixInverse(singular, &out, 1), 4);
  EXPECT_EQ(out, slot) << "a reused slot is kept after a failure";
  CalcValue* vectorSlot = keep(NewMatrixValue(V, 1, 4, 1, false));
  out = vectorSlot;
  EXPECT_EQ(MatrixInverse(m, &out, 1), 57);
  // Nine elements would have room for the 2×2 inverse, but the dimensions must be equal, not
  // merely large enough.
  CalcValue* big = keep(NewMatrixValue(G, 3, 3, 1, false));
  out = big;
  EXPECT_EQ(MatrixInverse(m, &out, 1), 57);
}

TEST_F(MatricesTest, Division) {
  Keep keep;
  CalcValue* b = keep(Real(2, 2, {"1", "2", "3", "4"}));
  // The divisor stands on the left of the unknown: x = [1, 2] because 1·1 + 2·2 = 5 and 3·1 + 4·2
  // = 11. The quotient takes the vector shape of the dividend.
  CalcValue* a = keep(Vec({"5", "11"}));
  CalcValue* out = nullptr;
  ASSERT_EQ(MatrixDivide(a, b, &out, 1), 0);
  keep(out);
  EXPECT_TRUE(Holds(out, V, 1, 2, false, {"1", "2"})) << "b·x = a";
  CalcValue* singular = keep(Real(2, 2, {"1", "2", "2", "4"}));
  CalcValue* none = nullptr;
  EXPECT_EQ(MatrixDivide(a, singular, &none, 1), 4);
  EXPECT_EQ(none, nullptr);
  CalcValue* wrong = keep(Vec({"1", "2", "3"}));
  EXPECT_EQ(MatrixDivide(wrong, b, &none, 1), 57);
  EXPECT_EQ(none, nullptr);
}

// ---- Powers ----

TEST_F(MatricesTest, Powers) {
  struct Case {
    // The exponent is a decimal real that must be whole: 2.5 and undef give 24, while inf is
    // accepted. Exponent 0 yields the identity even for a singular base, but a negative exponent
    // needs the inverse and fails there with 4.
    const char* n;
    // The square of [[1, 2], [3, 4]] is [[7, 10], [15, 22]] and the fourth power [[199, 290],
    // [435, 634]]; one more factor gives 199·1 + 290·3 = 1069 for exponent 5. For −2, the square
    // has determinant 7·22 − 10·15 = 4, so the first element is 22/4 = 5.5.
    Texts base;
    int status;
    Texts want;
  } cases[] = {
      {"-1", {"1", "2", "3", "4"}, 0, {"-2", "1", "1.5", "-0.5"}},
      {"0", {"1", "2", "3", "4"}, 0, {"1", "0", "0", "1"}},
      {"1", {"1", "2", "3", "4"}, 0, {"1", "2", "3", "4"}},
      {"2", {"1", "2", "3", "4"}, 0, {"7", "10", "15", "22"}},
      {"5", {"1", "2", "3", "4"}, 0, {"1069", "1558", "2337", "3406"}},
      {"-2", {"1", "2", "3", "4"}, 0, {"5.5", "-2.5", "-3.75", "1.75"}},
      {"2.5", {"1", "2", "3", "4"}, 24, {}},
      {"undef", {"1", "2", "3", "4"}, 24, {}},
      {"-1", {"1", "2", "2", "4"}, 4, {}},
      {"0", {"1", "2", "2", "4"}, 0, {"1", "0", "0", "1"}},  // no inverse needed
      // Counts past 32 bits: the shear's upper element is the count itself.
      {"-2147483648", {"1", "1", "0", "1"}, 0, {"1", "-2147483648", "0", "1"}},
      {"4294967296", {"1", "1", "0", "1"}, 0, {"1", "4294967296", "0", "1"}},
      {"-4294967297", {"1", "1", "0", "1"}, 0, {"1", "-4294967297", "0", "1"}},
      {"-2147483649", {"0", "1", "1", "0"}, 0, {"0", "1", "1", "0"}},  // odd
      // Past 64 bits: the digits' power, then tenth powers; a quarter turn has order 4.
      {"1E20", {"0", "-1", "1", "0"}, 0, {"1", "0", "0", "1"}},
      {"-3E19", {"0", "-1", "1", "0"}, 0, {"1", "0", "0", "1"}},
      {"1.5E19", {"0", "-1", "1", "0"}, 0, {"1", "0", "0", "1"}},
      {"5E18", {"1", "0", "0", "-1"}, 0, {"1", "0", "0", "1"}},
      {"1E20", {"1", "1", "0", "1"}, 0, {"1", "1E20", "0", "1"}},
      {"-1E20", {"1", "1", "0", "1"}, 0, {"1", "-1E20", "0", "1"}},
      {"1E20", {"0.5", "0", "0", "1"}, 0, {"0", "0", "0", "1"}},
      {"1E20", {"2", "0", "0", "1"}, 0, {"9.99999999999E499", "0", "0", "1"}},
      {"inf", {"1", "0", "0", "1"}, 0, {"1", "0", "0", "1"}},
  };
  for (const Case& c : cases) {
    Keep keep;
    CalcValue* m = keep(Real(2, 2, c.base));
    CalcValue* out = nullptr;
    BcdReal n = Num(c.n);
    const int status = MatrixPower(m, &n, &out, 1);
    keep(out);
    EXPECT_EQ(status, c.status) << "^" << c.n;
    if (c.status == 0)
      EXPECT_TRUE(Holds(out, G, 2, 2, false, c.want)) << "^" << c.n;
    else
      EXPECT_EQ(out, nullptr) << "^" << c.n;
  }
  Keep keep;
  BcdReal two = Num("2");
  CalcValue* out = nullptr;
  // An unsuitable base is reported as 24, like a bad exponent, where the inverse and determinant
  // return 57 for it. Here 57 is left for a slot that does not fit.
  EXPECT_EQ(MatrixPower(keep(Real(2, 3, {"1", "2", "3", "4", "5", "6"})), &two, &out, 1), 24) << "not square";
  EXPECT_EQ(MatrixPower(keep(Vec({"1"})), &two, &out, 1), 24) << "a vector";
  CalcValue* m = keep(Real(2, 2, {"1", "2", "3", "4"}));
  CalcValue* wrong = keep(NewMatrixValue(G, 3, 3, 1, false));
  out = wrong;
  EXPECT_EQ(MatrixPower(m, &two, &out, 1), 57);
  CalcValue* slot = keep(NewMatrixValue(G, 2, 2, 1, false));
  out = slot;
  ASSERT_EQ(MatrixPower(m, &two, &out, 1), 0);
  EXPECT_TRUE(Holds(slot, G, 2, 2, false, {"7", "10", "15", "22"}));
}

// ---- Trace, dot, cross, norm ----

TEST_F(MatricesTest, TraceDotNorm) {
  Keep keep;
  BcdReal x;
  EXPECT_EQ(MatrixTrace(keep(Real(2, 2, {"1", "2", "3", "4"})), &x), 0);
  EXPECT_TRUE(SameReal(x, "5"));
  // The 9s off the diagonal would spoil the sum if they were read. In decimal arithmetic 0.1 + 0.2
  // − 0.3 is exactly 0, so no tolerance is needed.
  EXPECT_EQ(MatrixTrace(keep(Real(3, 3, {"0.1", "9", "9", "9", "0.2", "9", "9", "9", "-0.3"})), &x), 0);
  EXPECT_TRUE(SameReal(x, "0"));
  EXPECT_EQ(MatrixTrace(keep(Real(2, 3, {"1", "2", "3", "4", "5", "6"})), &x), 57);
  EXPECT_EQ(MatrixTrace(keep(Vec({"1"})), &x), 57);
  EXPECT_EQ(MatrixTrace(keep(NewMatrixValue(G, 2, 2, 1, true)), &x), 57);

  EXPECT_EQ(MatrixDot(keep(Vec({"1", "2", "3"})), keep(Vec({"4", "5", "6"})), &x), 0);
  EXPECT_TRUE(SameReal(x, "32"));
  // The exact sum 1 + 1E-20 needs 21 digits and rounds to 1, yet the status stays 0.
  EXPECT_EQ(MatrixDot(keep(Vec({"1E-20", "1"})), keep(Vec({"1", "1"})), &x), 0);
  EXPECT_TRUE(SameReal(x, "1")) << "one rounding at the end";
  EXPECT_EQ(MatrixDot(keep(Vec({"1", "2"})), keep(Vec({"4", "5", "6"})), &x), 57);
  EXPECT_EQ(MatrixDot(keep(Real(1, 2, {"1", "2"})), keep(Vec({"4", "5"})), &x), 57) << "a 1×2 matrix is no vector";
  EXPECT_EQ(MatrixDot(keep(NewMatrixValue(V, 1, 2, 1, true)), keep(Vec({"4", "5"})), &x), 57);

  // The norm is the square root of the sum of all squared elements: 9 + 16 = 25 gives 5.
  EXPECT_EQ(MatrixNorm(keep(Real(1, 2, {"3", "4"})), &x), 0);
  EXPECT_TRUE(SameReal(x, "5"));
  // Status 1 says that the root had to be rounded; it is a success, so callers must not treat
  // every nonzero status as an error.
  EXPECT_EQ(MatrixNorm(keep(Vec({"1", "1"})), &x), 1);
  EXPECT_TRUE(SameReal(x, "1.41421356237"));
  EXPECT_EQ(MatrixNorm(keep(Real(2, 2, {"0", "0", "0", "0"})), &x), 0);
  EXPECT_TRUE(SameReal(x, "0"));
  // 3E300 squared is 9E600, past the largest packed real, so the squares must stay in the wider
  // working form until the root brings the result back to 5E300.
  EXPECT_EQ(MatrixNorm(keep(Vec({"3E300", "4E300"})), &x), 0) << "squares in the working range";
  EXPECT_TRUE(SameReal(x, "5E300"));
}

TEST_F(MatricesTest, CrossProducts) {
  struct Case {
    // Operands of length 2 are taken to have a third component of 0, so only the last element can
    // be nonzero: 1·4 − 2·3 = −2. Both lengths must be 2 or both 3.
    Texts a, b;
    int status;
    Texts want;
  } cases[] = {
      {{"1", "0", "0"}, {"0", "1", "0"}, 0, {"0", "0", "1"}},
      {{"1", "2"}, {"3", "4"}, 0, {"0", "0", "-2"}},
      {{"1", "2", "3"}, {"4", "5", "6"}, 0, {"-3", "6", "-3"}},
      {{"1", "2", "3", "4"}, {"1", "2", "3", "4"}, 57, {}},
      {{"1"}, {"2"}, 57, {}},
      {{"1", "2"}, {"1", "2", "3"}, 57, {}},
  };
  for (const Case& c : cases) {
    Keep keep;
    CalcValue* out = nullptr;
    EXPECT_EQ(MatrixCross(keep(Vec(c.a)), keep(Vec(c.b)), &out), c.status) << c.a.size();
    keep(out);
    if (c.status == 0) {
      EXPECT_TRUE(Holds(out, V, 1, 3, false, c.want));
    }
  }
  Keep keep;
  // The result has three elements even for two-element operands, so a slot sized like the operands
  // is refused.
  CalcValue* out = keep(NewMatrixValue(V, 1, 2, 1, false));
  CalcValue* slot = out;
  EXPECT_EQ(MatrixCross(keep(Vec({"1", "2"})), keep(Vec({"3", "4"})), &slot), 57) << "a 2-element slot";
  CalcValue* matrixSlot = keep(NewMatrixValue(G, 1, 3, 1, false));
  slot = matrixSlot;
  EXPECT_EQ(MatrixCross(keep(Vec({"1", "2"})), keep(Vec({"3", "4"})), &slot), 57) << "a 1×3 matrix slot";
  EXPECT_EQ(MatrixCross(keep(Real(1, 3, {"1", "0", "0"})), keep(Vec({"0", "1", "0"})), &slot), 57);
}

// ---- Insufficient memory ----

TEST_F(MatricesTest, HeapRefusalGives38) {
  Keep keep;
  CalcValue* a = keep(Real(2, 2, {"1", "2", "3", "4"}));
  CalcValue* v = keep(Vec({"1", "2", "3"}));
  BcdReal two = Num("2"), minusOne = Num("-1"), x;
  const BcdComplex z{Num("0"), Num("2")};
  // Every allocation the operation makes, refused in turn.
  struct Step {
    const char* name;
    // The count is pinned from both sides: each smaller number must fail and this number must
    // succeed, so it has to change whenever a routine allocates differently. The division's 4
    // equal the inverse's 3 plus the product's 1.
    int allocations;
    // Takes the address of the slot so that each run can start from null. The lambdas hold the
    // operands by reference, so they may run only while this test's locals exist.
    std::function<int(CalcValue**)> run;
  };
  const Step steps[] = {
      {"product", 1, [&](CalcValue** s) { return MatrixMultiply(a, a, s, 1); }},
      {"inverse", 3, [&](CalcValue** s) { return MatrixInverse(a, s, 1); }},
      {"division", 4, [&](CalcValue** s) { return MatrixDivide(a, a, s, 1); }},
      {"power", 3, [&](CalcValue** s) { return MatrixPower(a, &two, s, 1); }},
      {"negative power", 5, [&](CalcValue** s) { return MatrixPower(a, &minusOne, s, 1); }},
      {"cross", 1, [&](CalcValue** s) { return MatrixCross(v, v, s); }},
      {"row reduction", 2, [&](CalcValue** s) { return MatrixSolve(a, s, 1, 1); }},
      {"determinant", 1, [&](CalcValue**) { return MatrixDet(a, &x, 1); }},
      {"subtraction", 1, [&](CalcValue** s) { return MatrixSubtract(a, a, s); }},
      {"negation", 1, [&](CalcValue** s) { return MatrixNegate(a, s); }},
      {"complex scalar product", 1, [&](CalcValue** s) { return MatrixMulComplexScalar(a, &z, s); }},
      {"complex scalar quotient", 1, [&](CalcValue** s) { return MatrixDivideComplex(a, &z, s); }},
      {"transpose", 1, [&](CalcValue** s) { return MatrixTranspose(a, s); }},
      {"insertion", 1, [&](CalcValue** s) { return MatrixInsertRowsCols(a, 1, 2, 0, 0, s); }},
      {"deletion", 1, [&](CalcValue** s) { return MatrixDeleteRowsCols(a, 1, 2, -1, 0, s); }},
  };
  for (const Step& s : steps) {
    for (int ok = 0; ok < s.allocations; ++ok) {
      CalcValue* out = nullptr;
      // Grants ok allocations and refuses the next. Raising ok step by step stops the routine at a
      // later point each time, so each of its early exits has to leave the slot null.
      mirel::host::FailHeapAfter(ok);
      const int status = s.run(&out);
      // The limit stays set until it is changed, so it is lifted before anything else allocates.
      mirel::host::FailHeapAfter(-1);
      EXPECT_EQ(status, 38) << s.name << " with " << ok << " allocations granted";
      EXPECT_EQ(out, nullptr) << s.name << " with " << ok << " allocations granted";
      keep(out);
    }
    CalcValue* out = nullptr;
    mirel::host::FailHeapAfter(s.allocations);
    // The test is for less than 2 and not for 0, since 1 is also a success. Granting exactly the
    // listed number shows that no further allocation is needed.
    EXPECT_LT(s.run(&out), 2) << s.name << " succeeds with " << s.allocations << " allocations";
    mirel::host::FailHeapAfter(-1);
    keep(out);
  }
}

// ---- Structure ----

TEST_F(MatricesTest, StructuralHelpers) {
  Keep keep;
  CalcValue* m = keep(Real(2, 3, {"1", "2", "3", "4", "5", "6"}));
  MatrixSwapRows(m, 0, 1);
  EXPECT_TRUE(Holds(m, G, 2, 3, false, {"4", "5", "6", "1", "2", "3"}));
  MatrixSwapCols(m, 0, 2);
  EXPECT_TRUE(Holds(m, G, 2, 3, false, {"6", "5", "4", "3", "2", "1"}));
  // Equal indexes are a valid request and must leave the matrix as it is.
  MatrixSwapCols(m, 1, 1);
  EXPECT_TRUE(Holds(m, G, 2, 3, false, {"6", "5", "4", "3", "2", "1"}));
  // Complex elements are stored as pairs with the real part first, so a swap has to move both
  // halves: the row 1+2i, 3+4i becomes 3+4i, 1+2i.
  CalcValue* c = keep(mattest::Complex(2, 2, {"1", "2", "3", "4", "5", "6", "7", "8"}));
  MatrixSwapCols(c, 0, 1);
  EXPECT_TRUE(Holds(c, G, 2, 2, true, {"3", "4", "1", "2", "7", "8", "5", "6"}));
  MatrixSwapRows(c, 1, 0);
  EXPECT_TRUE(Holds(c, G, 2, 2, true, {"7", "8", "5", "6", "3", "4", "1", "2"}));
  // The old elements must be overwritten in full, imaginary parts included; only the real parts on
  // the diagonal become 1.
  MatrixIdentity(c);
  EXPECT_TRUE(Holds(c, G, 2, 2, true, {"1", "0", "0", "0", "0", "0", "1", "0"}));
  MatrixClear(c);
  EXPECT_TRUE(Holds(c, G, 2, 2, true, {"0", "0", "0", "0", "0", "0", "0", "0"}));

  CalcValue* copy = keep(MatrixCopy(m));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, m);
  // A copy starts without a holder, so whoever stores it has to take the reference.
  EXPECT_EQ(copy->refCount, 0);
  EXPECT_TRUE(Holds(copy, G, 2, 3, false, {"6", "5", "4", "3", "2", "1"}));
  CalcValue* target = keep(Real(3, 2, {"0", "0", "0", "0", "0", "0"}));
  ValueAddRef(target);
  // The dimensions are copied along with the elements, which is why the 3×2 target reads as 2×3
  // afterwards. Both have six elements, so the source fits in the target's storage.
  MatrixRawCopy(target, m);
  EXPECT_EQ(target->refCount, 1) << "the reference count is the holder's, not copied";
  EXPECT_TRUE(Holds(target, G, 2, 3, false, {"6", "5", "4", "3", "2", "1"}));
  // Gives back the reference taken above, which returns the count to what it was when keep
  // received the value.
  ValueDecRef(target);

  // 511 elements is the largest size accepted; 16 · 32 = 512 is already one too many.
  CalcValue* limited = keep(MatrixNewLimited(G, 1, 511, 1, false));
  EXPECT_NE(limited, nullptr);
  EXPECT_EQ(MatrixNewLimited(G, 16, 32, 1, false), nullptr) << "512 elements";
  // 65536 · 65536 is 2^32 and 0x10000001 · 16 is 2^32 + 16. The limit therefore has to be tested
  // without 32-bit wrapping, or a tiny block would be allocated under huge dimensions.
  EXPECT_EQ(MatrixNewLimited(G, 65536, 65536, 1, false), nullptr) << "a count that wraps 32 bits to 0";
  EXPECT_EQ(MatrixNewLimited(G, 0x10000001u, 16, 1, false), nullptr) << "a count that wraps to 16";
  // A dimension of 0 yields a 1×1 matrix holding zero instead of a matrix without elements, so
  // later code can rely on a first element.
  CalcValue* empty = keep(MatrixNewLimited(G, 0, 5, 1, true));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(Holds(empty, G, 1, 1, true, {"0", "0"}));
}

}  // namespace
