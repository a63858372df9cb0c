// Element-wise matrix operations (difference, negation, complex scalar product and quotient) and
// the structural ones (transpose, inserting and deleting rows and columns).
#include <algorithm>

#include "numbers/complex.h"
#include "numbers/errorobject.h"
#include "numbers/matrices.h"
#include "numbers/matrices_ops.h"

using matrixops::ComplexOps;
using matrixops::DropCreated;
using matrixops::RealOps;
using matrixops::Store;
using matrixops::TakeSlot;

namespace {

// Reads the shape, sizes and elements behind a value without checking its type, so callers must
// pass a matrix or vector.
const MatrixValue* M(const CalcValue* m) { return AsMatrix(m); }

// Counts elements, not stored words: a complex element takes two words, so a 2 × 3 complex matrix
// has 6 elements but 12 words.
uint32_t Elements(const CalcValue* m) { return M(m)->rows * M(m)->columns; }

// The slot for a result of m's shape and sizes.
int TakeLike(const CalcValue* m, bool complex, CalcValue** slot, bool* created) {
  // The complex flag comes from the caller rather than from m, because a real operand can give a
  // complex result.
  return TakeSlot(slot, M(m)->shape, M(m)->rows, M(m)->columns, complex, created);
}

}  // namespace

// Equal shape and sizes let one flat index address the same position in both operands and the
// result. With mixed operands the complex branch reads the real one with imaginary part +0.
int MatrixSubtract(const CalcValue* a, const CalcValue* b, CalcValue** slot) {
  if (M(a)->shape != M(b)->shape || M(a)->rows != M(b)->rows || M(a)->columns != M(b)->columns)
    return ERROR_INVALID_DIMENSION;
  const bool complex = MatrixIsComplex(a) || MatrixIsComplex(b);
  bool created;
  if (int status = TakeLike(a, complex, slot, &created)) return status;
  for (uint32_t i = 0; i < Elements(a); ++i) {
    if (complex) {
      BcdComplex x, y, d;
      ComplexOps::Get(a, i, &x);
      ComplexOps::Get(b, i, &y);
      ComplexSub(&x, &y, &d);
      ComplexOps::Put(*slot, i, d, MATRIX_NO_THRESHOLD, Store::Round);
    } else {
      BcdReal x, y, d;
      RealOps::Get(a, i, &x);
      RealOps::Get(b, i, &y);
      // The status of the subtraction must reach the rounding, so both happen here, before the
      // element is packed.
      BcdRound12(BcdSub(&x, &y, &d), &d, 0);
      RealOps::Put(*slot, i, d, MATRIX_NO_THRESHOLD, Store::Round);
    }
  }
  return 0;
}

int MatrixNegate(const CalcValue* a, CalcValue** slot) {
  bool created;
  if (int status = TakeLike(a, MatrixIsComplex(a), slot, &created)) return status;
  // Sign changes apply to real and imaginary parts alike, so the loop runs over stored words
  // instead of elements.
  const uint32_t words = Elements(a) * (MatrixIsComplex(a) ? 2 : 1);
  for (uint32_t i = 0; i < words; ++i) {
    BcdReal x;
    matrixops::Load(M(a)->elements[i], &x);
    BcdNegate(&x);
    AsMatrix(*slot)->elements[i] = PackedReal{BcdToPacked(&x)};
  }
  return 0;
}

int MatrixMulComplexScalar(const CalcValue* m, const BcdComplex* z, CalcValue** slot) {
  bool created;
  if (int status = TakeLike(m, true, slot, &created)) return status;
  for (uint32_t i = 0; i < Elements(m); ++i) {
    BcdComplex e, p;
    ComplexOps::Get(m, i, &e);
    ComplexMul(&e, z, &p);
    ComplexOps::Put(*slot, i, p, MATRIX_NO_THRESHOLD, Store::Round);
  }
  return 0;
}

int MatrixDivideComplex(const CalcValue* a, const BcdComplex* z, CalcValue** slot) {
  bool created;
  if (int status = TakeLike(a, true, slot, &created)) return status;
  for (uint32_t i = 0; i < Elements(a); ++i) {
    BcdComplex e, q;
    ComplexOps::Get(a, i, &e);
    const int status = ComplexDiv(&e, z, &q);
    if (status >= 2) {
      // Elements before i are already overwritten, so the slot would hold a half-divided result;
      // it is emptied even when the caller supplied the matrix.
      ValueDestroyIfUnused(*slot);
      *slot = nullptr;
      return status;
    }
    // Put rounds complex parts with status 0, so the quotient's own status has to be used up here
    // first.
    ComplexOps::Round(status, &q);
    ComplexOps::Put(*slot, i, q, MATRIX_NO_THRESHOLD, Store::Round);
  }
  return 0;
}

int MatrixTranspose(const CalcValue* m, CalcValue** slot) {
  bool created;
  const uint32_t rows = M(m)->columns, columns = M(m)->rows;
  // The slot needs the swapped sizes: a 1 × 3 vector becomes a 3 × 1 matrix, so a reused slot of
  // shape vector is refused.
  if (int status = TakeSlot(slot, MATRIX_SHAPE_MATRIX, rows, columns, MatrixIsComplex(m), &created)) return status;
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < columns; ++c) MatrixCopyElement(*slot, r, c, m, c, r);
  return 0;
}

int MatrixInsertRowsCols(const CalcValue* m, uint32_t r0, uint32_t r1, uint32_t c0, uint32_t c1, CalcValue** slot) {
  const bool vector = M(m)->shape == MATRIX_SHAPE_VECTOR;
  if (vector) {
    // A vector's elements are its columns.
    if (c0 != 0 || c1 != 0) return ERROR_INVALID_INPUT;
    // The vector's range moves to the columns and leaves 0, 0 for the rows, which the range helper
    // reads as appending no rows.
    std::swap(r0, c0);
    std::swap(r1, c1);
  }
  const uint32_t rows = M(m)->rows, columns = M(m)->columns;
  // Inserted before row at (count rows), or appended when the end is 0.
  auto range = [](uint32_t start, uint32_t end, uint32_t size, uint32_t* at, uint32_t* count) {
    // With end 0, start is a count: 2, 0 on three rows gives at = 3 and count = 2.
    if (end == 0) {
      *at = size;
      *count = start;
      return true;
    }
    *at = start;
    *count = end - start;
    // A start equal to size inserts after the last row or column, and end equal to start inserts
    // nothing. When end is below start the count has wrapped, but false keeps it from being used.
    return start <= size && end >= start;
  };
  uint32_t rowAt, rowCount, colAt, colCount;
  if (!range(r0, r1, rows, &rowAt, &rowCount) || !range(c0, c1, columns, &colAt, &colCount))
    return ERROR_INVALID_INPUT;
  // Added in 64 bits so that a sum past the 32-bit range is detected instead of wrapping to a
  // small size.
  const uint64_t newRows = uint64_t{rows} + rowCount, newColumns = uint64_t{columns} + colCount;
  if (newRows > UINT32_MAX || newColumns > UINT32_MAX) return ERROR_INSUFFICIENT_MEMORY;
  bool created;
  if (int status = TakeSlot(slot, M(m)->shape, static_cast<uint32_t>(newRows), static_cast<uint32_t>(newColumns),
                            MatrixIsComplex(m), &created))
    return status;
  // The copy below skips the inserted positions, and a reused slot still holds old elements there.
  MatrixClear(*slot);
  // Rows and columns from the insertion point on shift by the inserted count: with rowAt 1 and
  // rowCount 2, row 0 stays and row 1 lands in row 3.
  for (uint32_t r = 0; r < rows; ++r)
    for (uint32_t c = 0; c < columns; ++c)
      MatrixCopyElement(*slot, r < rowAt ? r : r + rowCount, c < colAt ? c : c + colCount, m, r, c);
  return 0;
}

int MatrixDeleteRowsCols(const CalcValue* m, int32_t r0, int32_t r1, int32_t c0, int32_t c1, CalcValue** slot) {
  const bool vector = M(m)->shape == MATRIX_SHAPE_VECTOR;
  if (vector) {
    if (c0 != 0 || c1 != 0) return ERROR_INVALID_INPUT;
    std::swap(r0, c0);
    std::swap(r1, c1);
    // After the swap the row range is 0, 0, which would remove every row; −1 makes it remove none.
    r0 = -1;
  }
  const uint32_t rows = M(m)->rows, columns = M(m)->columns;
  // The removed block [*from, *to), clamped; a start of −1 removes nothing.
  auto block = [](int32_t start, int32_t end, uint32_t size, uint32_t* from, uint32_t* to) {
    if (start < 0) {
      *from = *to = 0;
      return;
    }
    *from = std::min(static_cast<uint32_t>(start), size);
    *to = end <= 0 ? size : std::min(static_cast<uint32_t>(end), size);
    // A reversed range such as 3, 2 becomes empty, which keeps the size subtraction below from
    // going wrong.
    if (*to < *from) *to = *from;
  };
  uint32_t rowFrom, rowTo, colFrom, colTo;
  block(r0, r1, rows, &rowFrom, &rowTo);
  block(c0, c1, columns, &colFrom, &colTo);
  const uint32_t newRows = rows - (rowTo - rowFrom), newColumns = columns - (colTo - colFrom);
  bool created;
  // A reused slot must be 1 × 1 in this case, with the shape code and complex flag of m.
  if (newRows == 0 || newColumns == 0) {
    if (int status = TakeSlot(slot, M(m)->shape, 1, 1, MatrixIsComplex(m), &created)) return status;
    MatrixClear(*slot);
    return 0;
  }
  if (int status = TakeSlot(slot, M(m)->shape, newRows, newColumns, MatrixIsComplex(m), &created)) return status;
  // nr and nc advance only past kept rows and columns: removing rows 1 and 2 of four sends row 3
  // to row 1.
  for (uint32_t r = 0, nr = 0; r < rows; ++r) {
    if (r >= rowFrom && r < rowTo) continue;
    for (uint32_t c = 0, nc = 0; c < columns; ++c) {
      if (c >= colFrom && c < colTo) continue;
      MatrixCopyElement(*slot, nr, nc++, m, r, c);
    }
    ++nr;
  }
  return 0;
}
