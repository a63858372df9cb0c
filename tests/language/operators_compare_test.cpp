// ValueCompare on the kinds it knows, and MatrixEquals between real and complex storage.
#include "interpreter_support.h"
#include "language/operators/operators.h"
#include "numbers/matrixvalues.h"

namespace langtest {
namespace {

using Compare = InterpreterTest;

CalcValue* Name(const char16_t* text) { return NewNameValue(text, -1); }
CalcValue* Text(const char16_t* text) { return NewStringFromTextN(text, -1, false); }

// The sides are captureless lambdas held as plain function pointers, so no value is built until
// the test body calls them with the fixture running. Every call makes a fresh value, so a row that
// expects 0 compares two separate objects and can't pass by pointer identity alone.
struct CompareCase {
  const char* what;
  CalcValue* (*left)();
  CalcValue* (*right)();
  int32_t expected;
};

// The answers are 0 for equal, -1 for different and 47 for a pair that can't be compared. The -1
// carries no order: 3 against 4 gives it, and so does "AB" against its shorter prefix "A". Two
// equal lists give 47, not 0.
const CompareCase kCases[] = {
    {"equal reals", [] { return Real(3); }, [] { return Real(3); }, 0},
    {"different reals", [] { return Real(3); }, [] { return Real(4); }, -1},
    {"integer and real", [] { return NewInteger(3, 0, 8, 4); }, [] { return Real(3); }, 0},
    {"integers of other widths", [] { return NewInteger(3, 0, 8, 4); }, [] { return NewInteger(3, 0, -16, 1); }, 0},
    {"strings", [] { return Text(u"AB"); }, [] { return Text(u"AB"); }, 0},
    {"prefix string", [] { return Text(u"AB"); }, [] { return Text(u"A"); }, -1},
    {"string and number", [] { return Text(u"1"); }, [] { return Real(1); }, 47},
    {"names", [] { return Name(u"Function.F1"); }, [] { return Name(u"Function.F1"); }, 0},
    {"names of other qualifiers", [] { return Name(u"Function.F1"); }, [] { return Name(u"Polar.F1"); }, -1},
    {"calls", [] { return Call(Op(u"+"), {Real(1), Real(2)}); }, [] { return Call(Op(u"+"), {Real(1), Real(2)}); }, 0},
    {"calls of other entries", [] { return Call(Op(u"+"), {Real(1), Real(2)}); },
     [] { return Call(Op(u"*"), {Real(1), Real(2)}); }, -1},
    {"calls of other arguments", [] { return Call(Op(u"+"), {Real(1), Real(2)}); },
     [] { return Call(Op(u"+"), {Real(1), Real(3)}); }, -1},
    {"list and list", [] { return List({Real(1)}); }, [] { return List({Real(1)}); }, 47},
};

TEST_F(Compare, EveryPairGivesItsAnswer) {
  for (const CompareCase& c : kCases) {
    CalcValue* a = c.left();
    CalcValue* b = c.right();
    // EXPECT rather than ASSERT keeps the loop going after a mismatch, so the two values are still
    // released and the later rows still run.
    EXPECT_EQ(ValueCompare(a, b), c.expected) << c.what;
    ValueDestroyIfUnused(a);
    ValueDestroyIfUnused(b);
  }
}

// A null counts as a value here: two nulls are equal, and a null on either side of a real gives -1
// in both orders, with no change of sign.
TEST_F(Compare, AbsentValues) {
  CalcValue* one = Real(1);
  EXPECT_EQ(ValueCompare(nullptr, nullptr), 0);
  EXPECT_EQ(ValueCompare(one, nullptr), -1);
  EXPECT_EQ(ValueCompare(nullptr, one), -1);
  ValueDestroyIfUnused(one);
}

TEST_F(Compare, RealMatrixEqualsComplexMatrixWithZeroImaginaryParts) {
  CalcValue* real = NewMatrixValue(MATRIX_SHAPE_MATRIX, 1, 2, 1, false);
  CalcValue* complex = NewMatrixValue(MATRIX_SHAPE_MATRIX, 1, 2, 1, true);
  BcdReal two = IntToBcdValue(2);
  BcdComplex z{two, kBcdZero};
  Matrix::SetRealAt(real, 0, 1, &two);
  Matrix::SetComplexAt(complex, 0, 1, &z);
  EXPECT_TRUE(MatrixEquals(real, complex));
  EXPECT_TRUE(MatrixEquals(complex, real));
  // The real parts still agree, so only the new imaginary part, 1 against an implied 0, can make
  // the matrices unequal.
  z.im = IntToBcdValue(1);
  Matrix::SetComplexAt(complex, 0, 1, &z);
  EXPECT_FALSE(MatrixEquals(real, complex));
  // Same size and same stored 2 as the real matrix, which leaves the shape as the only difference.
  CalcValue* vector = NewMatrixValue(MATRIX_SHAPE_VECTOR, 1, 2, 1, false);
  Matrix::SetRealAt(vector, 0, 1, &two);
  EXPECT_FALSE(MatrixEquals(real, vector));  // the dimension codes differ
  ValueDestroyIfUnused(real);
  ValueDestroyIfUnused(complex);
  ValueDestroyIfUnused(vector);
}

}  // namespace
}  // namespace langtest
