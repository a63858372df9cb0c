// Row reduction of augmented systems and the linear solve built on it.
#include <algorithm>

#include "numbers/errorobject.h"
#include "numbers/matrices.h"
#include "numbers/matrices_ops.h"

using matrixops::ComplexOps;
using matrixops::Index;
using matrixops::RealOps;
using matrixops::Store;

namespace {

constexpr int SOLVE_DEGENERATE = 27;

template <class Ops>
bool RowIsZero(const CalcValue* a, uint32_t row, uint32_t columns) {
  for (uint32_t c = 0; c < columns; ++c) {
    typename Ops::Num e;
    Ops::Get(a, Index(a, row, c), &e);
    if (!Ops::IsZero(e)) return false;
  }
  return true;
}

// Scans rows [0, end) upward; each row that passes the test is swapped with the last row of the
// block not yet moved, which then shrinks. Returns the new end of the block.
template <class Test>
uint32_t MoveRowsLast(CalcValue* a, uint32_t end, Test test) {
  for (uint32_t i = end; i-- > 0;)
    if (test(i)) MatrixSwapRows(a, i, --end);
  return end;
}

template <class Ops>
int Reduce(CalcValue* a, int clean) {
  using Num = typename Ops::Num;
  const uint32_t rows = AsMatrix(a)->rows;
  const uint32_t columns = AsMatrix(a)->columns;
  const int32_t threshold = MatrixCleanupExponent(a, clean);
  // row[l] += source[l]·f, cleaned.
  auto addRow = [&](uint32_t row, uint32_t source, const Num& f, uint32_t l) {
    Num x, y;
    Ops::Get(a, Index(a, source, l), &y);
    Ops::Get(a, Index(a, row, l), &x);
    Ops::Mul(y, f, &y);
    Ops::Add(x, y, &x);
    Ops::Put(a, Index(a, row, l), x, threshold, Store::Clean);
  };
  // Forward: a nonzero leading entry is the pivot as it stands; a zero one is replaced by the
  // largest entry below it.
  for (uint32_t k = 0; k < rows; ++k) {
    uint32_t col = k;
    Num pivot;
    for (;;) {
      if (col >= columns) return SOLVE_DEGENERATE;
      Ops::Get(a, Index(a, k, col), &pivot);
      if (!Ops::IsZero(pivot)) break;
      uint32_t best = k;
      Num bestValue = pivot;
      for (uint32_t j = k + 1; j < rows; ++j) {
        Num e;
        Ops::Get(a, Index(a, j, col), &e);
        if (!Ops::IsZero(e) && (best == k || Ops::AtLeast(e, bestValue))) best = j, bestValue = e;
      }
      if (best != k) {
        MatrixSwapRows(a, k, best);
        pivot = bestValue;
        break;
      }
      if (++col + 1 >= rows) return SOLVE_DEGENERATE;
    }
    Num negPivot = pivot;
    Ops::Negate(&negPivot);
    for (uint32_t j = k + 1; j < rows; ++j) {
      Num e, f;
      Ops::Get(a, Index(a, j, col), &e);
      if (Ops::IsZero(e)) continue;
      if (Ops::Div(e, negPivot, &f) >= 2) return SOLVE_DEGENERATE;
      Ops::PutZero(a, Index(a, j, col));
      for (uint32_t l = col + 1; l < columns; ++l) addRow(j, k, f, l);
    }
  }
  // Backward: above each diagonal entry to zero, then the row scaled to a unit diagonal.
  for (uint32_t j = rows; j-- > 0;) {
    if (j >= columns) return SOLVE_DEGENERATE;
    Num d;
    Ops::Get(a, Index(a, j, j), &d);
    if (Ops::IsZero(d)) return SOLVE_DEGENERATE;
    Num negD = d;
    Ops::Negate(&negD);
    for (uint32_t k = 0; k < j; ++k) {
      Num e, f;
      Ops::Get(a, Index(a, k, j), &e);
      if (Ops::IsZero(e)) continue;
      if (Ops::Div(e, negD, &f) >= 2) return SOLVE_DEGENERATE;
      Ops::PutZero(a, Index(a, k, j));
      for (uint32_t l = columns; l-- > k;)
        if (l != j) addRow(k, j, f, l);
    }
    for (uint32_t l = 0; l < columns; ++l) {
      Num e, q;
      Ops::Get(a, Index(a, j, l), &e);
      int status = Ops::Div(e, d, &q);
      if (status >= 2) return SOLVE_DEGENERATE;
      Ops::Round(status, &q);
      Ops::Put(a, Index(a, j, l), q, threshold, Store::Clean);
    }
  }
  return 0;
}

// Degenerate system: all-zero rows last, then the rows whose coefficients (as many as there are
// rows) are all zero just above them.
template <class Ops>
void OrderDegenerateRows(CalcValue* a) {
  const uint32_t rows = AsMatrix(a)->rows;
  const uint32_t columns = AsMatrix(a)->columns;
  const uint32_t leading = std::min(rows, columns);
  uint32_t end = MoveRowsLast(a, rows, [&](uint32_t i) { return RowIsZero<Ops>(a, i, columns); });
  MoveRowsLast(a, end, [&](uint32_t i) { return RowIsZero<Ops>(a, i, leading); });
}

template <class Ops>
int Solve(const CalcValue* m, CalcValue** slot, int clean, int keep) {
  bool created = false;
  if (*slot) {
    const MatrixValue* s = AsMatrix(*slot);
    if (s->shape != MATRIX_SHAPE_MATRIX || s->rows != AsMatrix(m)->rows || s->columns != AsMatrix(m)->columns ||
        MatrixIsComplex(*slot) != MatrixIsComplex(m))
      return ERROR_INVALID_DIMENSION;
    MatrixRawCopy(*slot, m);
  } else {
    *slot = MatrixCopy(m);
    if (!*slot) return ERROR_INSUFFICIENT_MEMORY;
    created = true;
  }
  int status = Reduce<Ops>(*slot, clean);
  if (status == 0) return 0;
  OrderDegenerateRows<Ops>(*slot);
  if (created && !keep) {
    ValueDestroyIfUnused(*slot);
    *slot = nullptr;
  }
  return status;
}

}  // namespace

int MatrixSolve(const CalcValue* m, CalcValue** slot, int clean, int keep) {
  if (AsMatrix(m)->shape != MATRIX_SHAPE_MATRIX) return ERROR_INVALID_DIMENSION;
  if (MatrixIsComplex(m)) return Solve<ComplexOps>(m, slot, clean, keep);
  return Solve<RealOps>(m, slot, clean, keep);
}

int MatrixSolveVector(const CalcValue* m, BcdReal* out, int wantRows) {
  if (MatrixIsComplex(m)) return -ERROR_INVALID_DIMENSION;
  CalcValue* t = nullptr;
  const int status = MatrixSolve(m, &t, 1, 1);
  if (status != 0 && status != SOLVE_DEGENERATE) {
    ValueDestroyIfUnused(t);
    return -status;
  }
  const uint32_t rows = AsMatrix(t)->rows;
  const uint32_t columns = AsMatrix(t)->columns;
  int result = 0;
  if (status == 0) {
    for (uint32_t i = 0; i < rows; ++i) {
      BcdReal x;
      RealOps::Get(t, Index(t, i, columns - 1), &x);
      matrixops::SetResult(&out[i], x);
    }
  } else {
    result = 1;
    for (uint32_t i = 0; i < rows && result == 1; ++i)
      if (RowIsZero<RealOps>(t, i, columns - 1) && !RowIsZero<RealOps>(t, i, columns)) result = 2;
    if (result == 1 && wantRows)
      for (uint32_t i = 0; i + 1 < rows; ++i)
        for (uint32_t l = 0; l < columns; ++l) {
          BcdReal x;
          RealOps::Get(t, Index(t, i, l), &x);
          matrixops::SetResult(&out[i * columns + l], x);
        }
  }
  ValueDestroyIfUnused(t);
  return result;
}
