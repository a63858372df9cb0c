// Matrix values: construction, sizes, element access and the element-wise operations.
#include <cstring>

#include "numbers/conversions.h"
#include "numbers/matrixvalues.h"
#include "values_support.h"

namespace {

using valuetest::IsErrorCode;
using valuetest::ValuesTest;

using ValueMatrixTest = ValuesTest;

BcdReal Real(int32_t n) {
  BcdReal x = {};
  IntToBcd(n, &x);
  return x;
}

int32_t IntAt(const CalcValue* m, uint32_t r, uint32_t c) {
  BcdReal x = {};
  Matrix::GetRealAt(m, r, c, &x);
  return BcdToInt(&x);
}

// A rows × columns real matrix with element (r, c) = first + r·columns + c.
CalcValue* Counting(uint32_t rows, uint32_t columns, int32_t first) {
  // The loops store every element, so nothing relies on the initial contents. Counting(2, 3, 1)
  // holds 1 2 3 in row 0 and 4 5 6 in row 1.
  CalcValue* m = NewMatrixValue(MATRIX_SHAPE_MATRIX, rows, columns, 0, false);
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < columns; ++c) {
      BcdReal x = Real(first + static_cast<int32_t>(r * columns + c));
      Matrix::SetRealAt(m, r, c, &x);
    }
  return m;
}

TEST_F(ValueMatrixTest, ShapesAndFallbacks) {
  struct Case {
    uint32_t shape, rows, columns;
    uint32_t wantRows, wantColumns;
  };
  // Shape 1 is forced to a single row whatever rows says, even 0, while shape 2 keeps both sizes.
  // A zero dimension in shape 2, or zero columns in shape 1, falls back to 1 × 1.
  const Case cases[] = {
      {2, 3, 4, 3, 4}, {2, 0, 4, 1, 1}, {2, 3, 0, 1, 1}, {1, 5, 4, 1, 4}, {1, 5, 0, 1, 1}, {1, 0, 3, 1, 3},
  };
  for (const Case& c : cases) {
    CalcValue* m = NewMatrixValue(c.shape, c.rows, c.columns, 0, false);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(AsMatrix(m)->shape, c.shape);
    EXPECT_EQ(AsMatrix(m)->rows, c.wantRows);
    EXPECT_EQ(AsMatrix(m)->columns, c.wantColumns);
    EXPECT_EQ(m->typeByte, 0x14);
    // Eight bytes per real element plus a fixed 16: the 3 × 4 case gives 12·8 + 16 = 112.
    EXPECT_EQ(ValueStorageSize(m), c.wantRows * c.wantColumns * 8 + 16);
    EXPECT_FALSE(ValueInPool16(m)) << "matrices come from the heap";
    ValueDestroyIfUnused(m);
  }
  // The 1 × 1 fallback is always cleared.
  CalcValue* m = NewMatrixValue(2, 0, 0, 0, true);
  // The complex mark is bit 0x80 on top of the 0x14 of a real matrix.
  EXPECT_EQ(m->typeByte, 0x94);
  EXPECT_EQ(AsMatrix(m)->elements[0].word, 0u);
  // A complex element takes two words, one for each part, so both have to be cleared.
  EXPECT_EQ(AsMatrix(m)->elements[1].word, 0u);
  EXPECT_EQ(ValueStorageSize(m), 32u);
  ValueDestroyIfUnused(m);
}

TEST_F(ValueMatrixTest, IdentityInitialisation) {
  for (bool complex : {false, true}) {
    // Initialisation 2 is the identity: 1 on the diagonal, 0 elsewhere, and zero imaginary parts
    // throughout.
    CalcValue* m = NewMatrixValue(2, 3, 3, 2, complex);
    for (uint32_t r = 0; r < 3; ++r)
      for (uint32_t c = 0; c < 3; ++c) {
        BcdComplex z = {};
        Matrix::GetAt(m, r, c, &z);
        EXPECT_EQ(BcdToInt(&z.re), r == c ? 1 : 0) << r << c;
        EXPECT_TRUE(BcdIsZero(&z.im));
      }
    ValueDestroyIfUnused(m);
  }
}

TEST_F(ValueMatrixTest, SizesThatCannotBeAllocatedAreRefused) {
  struct Case {
    uint32_t rows, columns;
    bool complex;
  };
  // Products and byte sizes that wrap in 32 bits must not become small blocks.
  const Case cases[] = {
      {0x40000000, 4, false},   // 2^32 elements: the 32-bit product is 0
      {65536, 65536, false},    // the same
      {0x10000001, 16, false},  // the 32-bit product is 16
      {0x20000000, 1, false},   // 2^32 bytes
      {0x10000000, 2, true},    // 2^29 elements × 16 bytes
      {0xFFFFFFFF, 0xFFFFFFFF, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NewMatrixValue(2, c.rows, c.columns, 0, c.complex), nullptr) << c.rows << "x" << c.columns;
    // NewMatrixValue reports failure as null. FinishMatrixResult accepts that null and turns it
    // into the error value, so a constructor's result can be passed straight in.
    EXPECT_EQ(FinishMatrixResult(NewMatrixValue(2, c.rows, c.columns, 0, c.complex)),
              ErrorConstant(ERROR_INSUFFICIENT_MEMORY));
  }
  // The product is formed in 64 bits; 32 bits would keep only 0x10, that is 16 elements.
  EXPECT_EQ(MatrixElementCount(0x10000001, 16), 0x100000010ull);
  // (2^32 - 1)·8 + 16 bytes is 2^35 + 8, which would shrink to 8 in 32 bits.
  EXPECT_EQ(NewMatrixValue(1, 1, 0xFFFFFFFF, 0, false), nullptr);
  mirel::host::FailHeapAfter(0);
  EXPECT_EQ(NewMatrixValue(2, 2, 2, 0, false), nullptr);
}

TEST_F(ValueMatrixTest, FinishMatrixResult) {
  CalcValue* m = NewMatrixValue(2, 2, 2, 1, false);
  // A leftover count and type code that finishing has to overwrite: the count goes back to 0 and
  // the type byte to 0x14.
  m->refCount = 3;
  m->typeByte = 0x1A;  // a code that is not 4
  CalcValue* done = FinishMatrixResult(m);
  EXPECT_EQ(done, m);
  EXPECT_EQ(done->refCount, 0);
  EXPECT_EQ(done->typeByte, 0x14);
  // A zero dimension becomes a 1 × 1 zero matrix of the same shape.
  AsMatrix(done)->rows = 0;
  // Marks the matrix complex, so that the checks below show the replacement taking over this mark
  // as well as the shape. done is not used as a matrix after the call.
  done->typeByte = 0x94;
  CalcValue* zero = FinishMatrixResult(done);
  ASSERT_NE(zero, done);
  EXPECT_EQ(AsMatrix(zero)->rows, 1u);
  EXPECT_EQ(AsMatrix(zero)->columns, 1u);
  EXPECT_EQ(AsMatrix(zero)->shape, 2u);
  EXPECT_TRUE(MatrixIsComplex(zero));
  ValueDestroyIfUnused(zero);
}

TEST_F(ValueMatrixTest, RealVectorAndMakeComplex) {
  PackedReal items[3] = {{BcdToPacked(&kBcdOne)}, {BcdToPacked(&kBcdTwo)}, {BcdToPacked(&kBcdTen)}};
  CalcValue* v = NewRealVector(items, 3);
  ASSERT_EQ(ValueTypeOf(v), VALUE_MATRIX);
  EXPECT_EQ(AsMatrix(v)->shape, 1u);
  EXPECT_EQ(AsMatrix(v)->columns, 3u);
  EXPECT_EQ(IntAt(v, 0, 2), 10);
  CalcValue* holder = nullptr;
  // MatrixMakeComplex works on a slot that holds a reference: it puts the wider matrix into the
  // slot with a count of 1, and v must not be used afterwards.
  AssignValueRef(&holder, v);
  EXPECT_EQ(MatrixMakeComplex(&holder), 0);
  ASSERT_NE(holder, v);
  EXPECT_EQ(holder->refCount, 1);
  EXPECT_TRUE(MatrixIsComplex(holder));
  EXPECT_EQ(ValueStorageSize(holder), 3u * 16 + 16);
  BcdComplex z = {};
  Matrix::GetComplex(holder, 1, &z);
  EXPECT_EQ(BcdToInt(&z.re), 2);
  EXPECT_TRUE(BcdIsZero(&z.im));
  // Without memory the held matrix stays as it was.
  CalcValue* real = NewRealVector(items, 2);
  CalcValue* realHolder = nullptr;
  AssignValueRef(&realHolder, real);
  mirel::host::FailHeapAfter(0);
  EXPECT_EQ(MatrixMakeComplex(&realHolder), ERROR_INSUFFICIENT_MEMORY);
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(realHolder, real);
  ValueSlotRelease(&realHolder);
  ValueSlotRelease(&holder);
  CalcValue* empty = NewRealVector(nullptr, 0);
  // A null pointer is accepted when the count is 0; the result is the cleared 1 × 1 matrix.
  EXPECT_EQ(AsMatrix(empty)->columns, 1u);
  EXPECT_EQ(AsMatrix(empty)->elements[0].word, 0u);
  ValueDestroyIfUnused(empty);
}

TEST_F(ValueMatrixTest, ElementAccess) {
  CalcValue* m = Counting(2, 3, 1);
  BcdComplex z = {};
  Matrix::GetAt(m, 1, 2, &z);
  EXPECT_EQ(BcdToInt(&z.re), 6);
  EXPECT_EQ(z.im.kind, BCD_KIND_POSITIVE) << "a real matrix gives +0 as imaginary part";
  EXPECT_TRUE(BcdIsZero(&z.im));
  // The position is checked here: row 2 lies outside a matrix of two rows.
  MatrixGetElement(m, 2, 0, &z);
  EXPECT_TRUE(BcdIsZero(&z.re) && BcdIsZero(&z.im)) << "outside: the complex zero";
  BcdReal x = {};
  // Column 3 is outside although 0·3 + 3 is a valid flat index holding 4, so the check has to be
  // made per dimension.
  MatrixGetRealElement(m, 0, 3, &x);
  EXPECT_TRUE(BcdIsZero(&x));
  MatrixGetRealElement(m, 0, 1, &x);
  EXPECT_EQ(BcdToInt(&x), 2);
  Matrix::GetReal(m, 4, &x);
  EXPECT_EQ(BcdToInt(&x), 5);
  BcdReal seven = Real(7);
  MatrixSetElementFromBcd(m, 0, &seven);
  EXPECT_EQ(IntAt(m, 0, 0), 7);
  // The 1 is a flat index, so row 0, column 1 changes, while row 1, column 0 keeps its 4 for the
  // pair read below.
  Matrix::SetPacked(m, 1, 0, 0x40000000);
  EXPECT_EQ(MatrixPackedAt(m, 0, 1)->word, kPackedEmpty.word);
  PackedReal pair[2];
  MatrixGetPackedPair(m, 1, 0, pair);
  EXPECT_EQ(pair[0].word, BcdToPacked(&(x = Real(4))));
  EXPECT_EQ(pair[1].word, 0u);

  CalcValue* c = NewMatrixValue(2, 2, 3, 1, true);
  BcdComplex w = {Real(3), Real(-4)};
  // With three columns, row 1, column 1 is flat index 1·3 + 1 = 4, the one read back next.
  Matrix::SetComplexAt(c, 1, 1, &w);
  Matrix::GetComplex(c, 4, &z);
  EXPECT_EQ(BcdToInt(&z.re), 3);
  EXPECT_EQ(BcdToInt(&z.im), -4);
  const PackedReal raw[2] = {{BcdToPacked(&kBcdOne)}, {BcdToPacked(&kBcdTwo)}};
  MatrixSetPackedElement(c, 0, 2, raw);
  MatrixGetPackedPairAt(c, 2, pair);
  EXPECT_EQ(pair[0].word, raw[0].word);
  EXPECT_EQ(pair[1].word, raw[1].word);
  // Copies between storages: real into complex gives imaginary 0, complex into real keeps re.
  MatrixCopyElement(c, 0, 0, m, 1, 2);
  Matrix::GetComplex(c, 0, &z);
  EXPECT_EQ(BcdToInt(&z.re), 6);
  EXPECT_TRUE(BcdIsZero(&z.im));
  // Index 4 of c still holds 3 - 4i, so m receives the 3 and the -4 is dropped.
  MatrixCopyElementAt(m, 5, c, 4);
  EXPECT_EQ(IntAt(m, 1, 2), 3);
  Matrix::SetComplex(c, 5, &w);
  MatrixCopyElementAt(c, 3, c, 5);
  Matrix::GetComplex(c, 3, &z);
  EXPECT_EQ(BcdToInt(&z.im), -4);
  ValueDestroyIfUnused(c);
  ValueDestroyIfUnused(m);
}

TEST_F(ValueMatrixTest, AddRealAndComplex) {
  CalcValue* a = Counting(2, 2, 1);
  CalcValue* b = Counting(2, 2, 10);
  CalcValue* out = nullptr;
  // A null out asks for a new result, which the caller then has to dispose of; a non-null out is
  // used as the result.
  EXPECT_EQ(MatrixAdd(a, b, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(MatrixIsComplex(out));
  EXPECT_EQ(IntAt(out, 0, 0), 11);
  EXPECT_EQ(IntAt(out, 1, 1), 17);
  // Into a given result of the right shape, in place.
  EXPECT_EQ(MatrixAdd(out, a, &out), 0);
  EXPECT_EQ(IntAt(out, 1, 0), 18);  // 3 + 12 + 3
  ValueDestroyIfUnused(out);
  // Real + complex is complex.
  CalcValue* c = NewMatrixValue(2, 2, 2, 1, true);
  BcdComplex w = {Real(1), Real(5)};
  Matrix::SetComplex(c, 3, &w);
  // Cleared because it still points at the destroyed matrix, which would otherwise be taken as a
  // given result.
  out = nullptr;
  EXPECT_EQ(MatrixAdd(a, c, &out), 0);
  ASSERT_TRUE(MatrixIsComplex(out));
  BcdComplex z = {};
  Matrix::GetComplex(out, 3, &z);
  EXPECT_EQ(BcdToInt(&z.re), 5);
  EXPECT_EQ(BcdToInt(&z.im), 5);
  ValueDestroyIfUnused(out);
  ValueDestroyIfUnused(c);
  ValueDestroyIfUnused(b);
  ValueDestroyIfUnused(a);
}

TEST_F(ValueMatrixTest, AddRoundsEachSum) {
  CalcValue* a = NewMatrixValue(2, 1, 1, 1, false);
  CalcValue* b = NewMatrixValue(2, 1, 1, 1, false);
  BcdReal big = MakeBcdReal(1, 0, 0x0999999999999000ull, 0x10);      // 9.99999999999
  BcdReal small = MakeBcdReal(1, -11, 0x0500000000000000ull, 0x10);   // 5E-11
  Matrix::SetRealAt(a, 0, 0, &big);
  Matrix::SetRealAt(b, 0, 0, &small);
  CalcValue* out = nullptr;
  EXPECT_EQ(MatrixAdd(a, b, &out), 0);
  BcdReal x = {};
  Matrix::GetReal(out, 0, &x);
  // The carry out of 9.99999999999 moves the exponent from 0 to 1 and leaves a single leading
  // digit 1: the stored sum is exactly 10.
  EXPECT_EQ(x.exponent, 1);
  EXPECT_EQ(x.mantissa, 0x0100000000000000ull);  // 9.999999999995: a tie, rounded up (last digit odd)
  ValueDestroyIfUnused(out);
  ValueDestroyIfUnused(a);
  ValueDestroyIfUnused(b);
}

TEST_F(ValueMatrixTest, ShapeMismatchesGiveInvalidDimension) {
  CalcValue* a = Counting(2, 3, 0);
  CalcValue* b = Counting(3, 2, 0);
  // row and vector are both 1 × 3 and differ only in shape, which is enough for a refusal.
  CalcValue* row = NewMatrixValue(2, 1, 3, 1, false);
  CalcValue* vector = NewMatrixValue(1, 1, 3, 1, false);
  CalcValue* complexOut = NewMatrixValue(2, 2, 3, 1, true);
  CalcValue* out = nullptr;
  EXPECT_EQ(MatrixAdd(a, b, &out), ERROR_INVALID_DIMENSION);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(MatrixAdd(row, vector, &out), ERROR_INVALID_DIMENSION) << "shape word differs";
  // b is 3 × 2, with the same six elements as the 2 × 3 sum, so comparing element counts would not
  // catch it.
  out = b;
  EXPECT_EQ(MatrixAdd(a, a, &out), ERROR_INVALID_DIMENSION) << "given result of another size";
  out = complexOut;
  EXPECT_EQ(MatrixAdd(a, a, &out), ERROR_INVALID_DIMENSION) << "given result complex, sum real";
  BcdReal two = Real(2);
  EXPECT_EQ(MatrixMulScalar(a, &two, &out), ERROR_INVALID_DIMENSION);
  EXPECT_EQ(MatrixDivScalar(a, &two, &out), ERROR_INVALID_DIMENSION);
  out = b;
  EXPECT_EQ(MatrixMulScalar(a, &two, &out), ERROR_INVALID_DIMENSION);
  // A refused call must leave a given result alive and with the caller: b and complexOut were both
  // passed as out and are destroyed only here.
  for (CalcValue* m : {a, b, row, vector, complexOut}) ValueDestroyIfUnused(m);
}

TEST_F(ValueMatrixTest, ResultThatCannotBeMadeGivesInsufficientMemory) {
  CalcValue* a = Counting(2, 2, 1);
  BcdReal two = Real(2);
  mirel::host::FailHeapAfter(0);
  CalcValue* out = nullptr;
  EXPECT_EQ(MatrixAdd(a, a, &out), ERROR_INSUFFICIENT_MEMORY);
  EXPECT_EQ(MatrixMulScalar(a, &two, &out), ERROR_INSUFFICIENT_MEMORY);
  EXPECT_EQ(MatrixDivScalar(a, &two, &out), ERROR_INSUFFICIENT_MEMORY);
  EXPECT_EQ(out, nullptr);
  mirel::host::FailHeapAfter(-1);
  ValueDestroyIfUnused(a);
}

TEST_F(ValueMatrixTest, ScalarMultiplyAndDivide) {
  CalcValue* a = Counting(2, 2, 1);
  BcdReal three = Real(3);
  CalcValue* out = nullptr;
  EXPECT_EQ(MatrixMulScalar(a, &three, &out), 0);
  EXPECT_EQ(IntAt(out, 1, 1), 12);
  ValueDestroyIfUnused(out);
  out = nullptr;
  EXPECT_EQ(MatrixDivScalar(a, &three, &out), 0);
  BcdReal x = {};
  Matrix::GetReal(out, 0, &x);  // 1/3 rounded to 12 digits
  EXPECT_EQ(x.exponent, -1);
  EXPECT_EQ(x.mantissa, 0x0333333333333000ull);
  Matrix::GetReal(out, 1, &x);  // 2/3
  // The digit after the twelfth is a 6, so the last kept 6 becomes 7; for 1/3 it is a 3 and
  // nothing changes.
  EXPECT_EQ(x.mantissa, 0x0666666666667000ull);
  ValueDestroyIfUnused(out);
  // Complex matrices: both parts of each element.
  CalcValue* c = NewMatrixValue(2, 1, 2, 1, true);
  BcdComplex w = {Real(6), Real(-9)};
  Matrix::SetComplex(c, 1, &w);
  out = nullptr;
  EXPECT_EQ(MatrixDivScalar(c, &three, &out), 0);
  BcdComplex z = {};
  Matrix::GetComplex(out, 1, &z);
  EXPECT_EQ(BcdToInt(&z.re), 2);
  EXPECT_EQ(BcdToInt(&z.im), -3);
  // out still holds 2 - 3i from the division and is overwritten from c, not scaled further: -9·3 =
  // -27.
  EXPECT_EQ(MatrixMulScalar(c, &three, &out), 0) << "a given complex result of the same shape";
  Matrix::GetComplex(out, 1, &z);
  EXPECT_EQ(BcdToInt(&z.im), -27);
  ValueDestroyIfUnused(out);
  ValueDestroyIfUnused(c);
  ValueDestroyIfUnused(a);
}

TEST_F(ValueMatrixTest, DivisionByZeroFreesTheResult) {
  CalcValue* a = Counting(2, 2, 1);
  BcdReal zero = Real(0);
  CalcValue* out = nullptr;
  EXPECT_EQ(MatrixDivScalar(a, &zero, &out), BCD_DIVIDE_BY_ZERO);
  // The result made inside the call is not handed out on failure, so only a is left to dispose of.
  EXPECT_EQ(out, nullptr);
  ValueDestroyIfUnused(a);
}

}  // namespace
