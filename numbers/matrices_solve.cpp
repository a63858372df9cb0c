// Row reduction of augmented systems and the linear solve built on it.
#include <algorithm>
#include <cstdint>

#include "numbers/errorobject.h"
#include "numbers/matrices.h"
#include "numbers/matrices_ops.h"

using matrixops::AddRowWith;
using matrixops::ComplexOps;
using matrixops::Index;
using matrixops::LoadAll;
using matrixops::RealOps;
using matrixops::Store;
using matrixops::SwapRows;
using matrixops::WorkBlock;

namespace {

constexpr int SOLVE_DEGENERATE = 27;
// A sum this many digits below the larger of its two terms is what the 15-digit steps leave of
// an exact zero; 12-digit entries cannot cancel that far.
constexpr int32_t SOLVE_RESIDUE_DIGITS = 13;

void DropResidue(BcdReal* sum, const BcdReal& x, const BcdReal& y) {
  if (!BcdIsFinite(sum) || BcdIsZero(sum) || !BcdIsFinite(&x) || !BcdIsFinite(&y)) return;
  int32_t larger = INT32_MIN;
  if (!BcdIsZero(&x)) larger = x.exponent;
  if (!BcdIsZero(&y)) larger = std::max(larger, y.exponent);
  if (larger != INT32_MIN && sum->exponent <= larger - SOLVE_RESIDUE_DIGITS) *sum = kBcdZero;
}

void DropResidue(BcdComplex* sum, const BcdComplex& x, const BcdComplex& y) {
  DropResidue(&sum->re, x.re, y.re);
  DropResidue(&sum->im, x.im, y.im);
}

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

// Reduces the working block a (rows × columns) in place. A pivot is looked for in the coefficient
// columns (as many as there are rows) and eliminated below before the next row, so the rows left
// without one are 0 … 0 | c with every step applied to their right-hand sides.
template <class Ops>
int Reduce(WorkBlock<typename Ops::Num>& a, uint32_t rows, uint32_t columns, int clean, int32_t threshold) {
  using Num = typename Ops::Num;
  auto at = [&](uint32_t r, uint32_t c) -> Num& { return a[uint64_t{r} * columns + c]; };
  // row += source·f from column `from`: with the clean-up on, the threshold's residues and the
  // ones of a cancellation (the threshold is off when the entries' sizes are far apart) dropped.
  auto addRow = [&](uint32_t row, uint32_t source, const Num& f, uint32_t from) {
    AddRowWith<Ops>(a, columns, row, source, f, from, [&](Num* sum, const Num& x, const Num& y) {
      Ops::Snap(sum, threshold);
      if (clean) DropResidue(sum, x, y);
    });
  };
  const uint32_t pivotColumns = std::min(rows, columns);
  // Forward: a nonzero leading entry is the pivot as it stands; a zero one is replaced by the
  // largest entry below it; a column zero from row k down passes the pivot to the next column.
  for (uint32_t k = 0, col = 0; k < rows; ++k, ++col) {
    for (;; ++col) {
      if (col >= pivotColumns) return SOLVE_DEGENERATE;
      if (!Ops::IsZero(at(k, col))) break;
      uint32_t best = k;
      for (uint32_t j = k + 1; j < rows; ++j)
        if (!Ops::IsZero(at(j, col)) && (best == k || Ops::AtLeast(at(j, col), at(best, col)))) best = j;
      if (best != k) {
        SwapRows(a, columns, k, best);
        break;
      }
    }
    Num negPivot = at(k, col);
    Ops::Negate(&negPivot);
    for (uint32_t j = k + 1; j < rows; ++j) {
      Num& e = at(j, col);
      if (Ops::IsZero(e)) continue;
      Num f;
      if (Ops::Div(e, negPivot, &f) >= 2) return SOLVE_DEGENERATE;
      e = Ops::Zero();
      addRow(j, k, f, col + 1);
    }
  }
  // Backward: above each diagonal entry to zero, then the row scaled to a unit diagonal. Row j is
  // zero left of its diagonal by now, so the earlier rows keep their entries there.
  for (uint32_t j = rows; j-- > 0;) {
    // Every row has its pivot on the diagonal here: a row without one ended the forward pass.
    const Num d = at(j, j);
    Num negD = d;
    Ops::Negate(&negD);
    for (uint32_t k = 0; k < j; ++k) {
      Num& e = at(k, j);
      if (Ops::IsZero(e)) continue;
      Num f;
      if (Ops::Div(e, negD, &f) >= 2) return SOLVE_DEGENERATE;
      e = Ops::Zero();
      addRow(k, j, f, j + 1);
    }
    at(j, j) = Ops::One();
    for (uint32_t l = j + 1; l < columns; ++l) {
      Num q;
      const int status = Ops::Div(at(j, l), d, &q);
      if (status >= 2) return SOLVE_DEGENERATE;
      Ops::Round(status, &q);
      Ops::Snap(&q, threshold);
      at(j, l) = q;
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
  const uint32_t rows = AsMatrix(m)->rows;
  const uint32_t columns = AsMatrix(m)->columns;
  WorkBlock<typename Ops::Num> a(uint64_t{rows} * columns);
  if (!a) {
    matrixops::DropCreated(slot, created);
    return ERROR_INSUFFICIENT_MEMORY;
  }
  LoadAll<Ops>(m, a);
  const int32_t threshold = MatrixCleanupExponent(m, clean);
  const int status = Reduce<Ops>(a, rows, columns, clean, threshold);
  // Rounded once, on the way into the slot.
  for (uint32_t i = 0; i < rows * columns; ++i) {
    typename Ops::Num x = a[i];
    Ops::Round(0, &x);
    Ops::Put(*slot, i, x, threshold, Store::Guard);
  }
  if (status == 0) return 0;
  OrderDegenerateRows<Ops>(*slot);
  if (!keep) matrixops::DropCreated(slot, created);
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
