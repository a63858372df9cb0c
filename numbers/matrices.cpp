/*
 * Does the matrix arithmetic of the calculator: products, powers, inverses, quotients,
 * determinants, traces, vector products and norms, plus the copying and clean-up they share. Each
 * algorithm with a real and a complex form is a template over an Ops class, and the public
 * functions pick the instance from the operands' complex flag. Eliminations run on unpacked
 * working copies, so operands stay intact and results are packed only at the end. Results go to a
 * slot obtained from TakeSlot, and a failure after that has to go through DropCreated. Statuses
 * below 2 count as success throughout. The clean-up threshold is taken from the operands and then
 * applied to the computed elements.
 */
#include "numbers/matrices.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "core/memory.h"
#include "numbers/conversions.h"
#include "numbers/errorobject.h"
#include "numbers/matrices_ops.h"
#include "numbers/trancendentalcalc.h"

using matrixops::AddRow;
using matrixops::BinaryElements;
using matrixops::BinaryOps;
using matrixops::ComplexOps;
using matrixops::DropCreated;
using matrixops::Index;
using matrixops::Load;
using matrixops::LoadAll;
using matrixops::RealOps;
using matrixops::Store;
using matrixops::SwapRows;
using matrixops::TakeSlot;
using matrixops::WorkBlock;

namespace {

// An exclusive limit on elements, not words: 22 × 23 = 506 is accepted, 16 × 32 = 512 is refused.
constexpr uint32_t MATRIX_LIMITED_ELEMENTS = 512;

const MatrixValue* M(const CalcValue* m) { return AsMatrix(m); }

// The shape is tested as well as the sizes, so a vector of length 1 does not count as a 1 × 1
// matrix.
bool IsSquareMatrix(const CalcValue* m) {
  return M(m)->shape == MATRIX_SHAPE_MATRIX && M(m)->rows == M(m)->columns;
}

// Number of packed words in the element array. A complex element takes more than one word, so
// loops up to this count visit real and imaginary parts separately.
uint32_t Words(const CalcValue* m) { return M(m)->rows * M(m)->columns * matrixops::Step(m); }

// MatrixPivotRow's rule on a working block.
template <class Ops>
uint32_t PivotRow(WorkBlock<typename Ops::Num>& a, uint32_t n, uint32_t col) {
  // Rows above col already hold finished pivots and must not be chosen again, so the search starts
  // on the diagonal.
  uint32_t best = col;
  for (uint32_t r = col + 1; r < n; ++r)
    if (Ops::AtLeast(a[uint64_t{r} * n + col], a[uint64_t{best} * n + col])) best = r;
  return best;
}

// ---- Product ----

template <class Ops>
int Multiply(const CalcValue* l, const CalcValue* r, CalcValue** slot, int clean) {
  using Num = typename Ops::Num;
  const MatrixValue* a = M(l);
  const MatrixValue* b = M(r);
  // The result is rows × columns; element (i, j) sums inner products first[f(i, j, k)] · second[s(i, j, k)].
  const CalcValue* first = l;
  const CalcValue* second = r;
  uint32_t shape, rows, columns, inner;
  int kind;
  // A vector on the right acts as a column: a 2 × 3 matrix times a 3-vector gives a 2-vector whose
  // element j is the inner product of row j with the vector. Two vectors match no case and end as
  // a dimension error.
  if (a->shape == MATRIX_SHAPE_MATRIX && b->shape == MATRIX_SHAPE_VECTOR && a->columns == b->columns) {
    kind = 0, shape = MATRIX_SHAPE_VECTOR, rows = 1, columns = a->rows, inner = a->columns;
  } else if (a->shape == MATRIX_SHAPE_VECTOR && b->shape == MATRIX_SHAPE_MATRIX && b->rows == a->columns) {
    // Element i = Σ_j r[j][i]·l[j].
    kind = 1, shape = MATRIX_SHAPE_VECTOR, rows = 1, columns = b->columns, inner = a->columns;
    // The operands trade places so that the matrix is first in both mixed cases; scalar
    // multiplication commutes, so the sums are unaffected.
    first = r, second = l;
  } else if (a->shape == MATRIX_SHAPE_MATRIX && b->shape == MATRIX_SHAPE_MATRIX && b->rows == a->columns) {
    kind = 2, shape = MATRIX_SHAPE_MATRIX, rows = a->rows, columns = b->columns, inner = a->columns;
  } else {
    return ERROR_INVALID_DIMENSION;
  }
  bool created;
  if (int status = TakeSlot(slot, shape, rows, columns, Ops::kComplex, &created)) return status;
  // When both operands have a threshold the lower one counts, so a result is dropped only if it is
  // negligible by the measure of both.
  const int32_t threshold = std::min(MatrixCleanupExponent(l, clean), MatrixCleanupExponent(r, clean));
  const uint32_t fc = M(first)->columns;
  const uint32_t sc = M(second)->columns;
  // The ops argument only carries a type; the getters hide whether elements come from converted
  // blocks or straight from the packed operands, so both paths share one loop.
  auto accumulate = [&](auto ops, auto getFirst, auto getSecond) {
    using O = decltype(ops);
    using N = typename O::Num;
    for (uint32_t i = 0; i < rows; ++i)
      for (uint32_t j = 0; j < columns; ++j) {
        N sum = O::Zero();
        for (uint32_t k = 0; k < inner; ++k) {
          uint32_t fi, si;
          if (kind == 0) fi = j * fc + k, si = k;
          else if (kind == 1) fi = k * fc + j, si = k;
          else fi = i * fc + k, si = k * sc + j;
          N p;
          O::Mul(getFirst(fi), getSecond(si), &p);
          O::Add(sum, p, &sum);
        }
        // Rounding happens once per element, after the whole inner product, so the partial sums
        // keep their extra digits.
        O::Round(0, &sum);
        O::Put(*slot, i * columns + j, sum, threshold, Store::Guard);
      }
  };
  if constexpr (std::is_same_v<Ops, RealOps>) {
    // Real operands converted once per call; a result slot that is an operand reads as it is written.
    if (*slot != l && *slot != r && BinaryElements(first) && BinaryElements(second)) {
      const uint32_t nf = M(first)->rows * fc, ns = M(second)->rows * sc;
      WorkBlock<BinaryReal> x(nf), y(ns);
      // Lack of working memory is no error here: control falls through to the direct path, which
      // needs no blocks.
      if (x && y) {
        for (uint32_t i = 0; i < nf; ++i) BinaryOps::Get(first, i, &x[i]);
        for (uint32_t i = 0; i < ns; ++i) BinaryOps::Get(second, i, &y[i]);
        accumulate(BinaryOps{}, [&](uint32_t i) -> const BinaryReal& { return x[i]; },
                   [&](uint32_t i) -> const BinaryReal& { return y[i]; });
        return 0;
      }
    }
  }
  // Builds a getter that unpacks the element anew at each access. It is slower, but needs no
  // memory beyond one number.
  auto direct = [](const CalcValue* m) {
    return [m](uint32_t i) {
      Num v;
      Ops::Get(m, i, &v);
      return v;
    };
  };
  accumulate(Ops{}, direct(first), direct(second));
  return 0;
}

// A product of pivots this many digits below the product of the row lengths (the largest
// determinant the rows allow) is what rounding leaves of an exact zero: 12-digit entries cannot
// describe a smaller nonzero determinant, and the growth of an elimination can lift its residue
// above the element threshold.
constexpr double MATRIX_SINGULAR_DIGITS = 13;

// log10 |x| for finite nonzero x.
double Log10Magnitude(const BcdReal& x) {
  const double digits = static_cast<double>(BcdDigitsToBinary(static_cast<uint32_t>(x.mantissa),
                                                              static_cast<uint32_t>(x.mantissa >> 32)));
  // The mantissa read as an integer has 15 digits, hence the 14. For 250 it is 250000000000000
  // with exponent 2, giving 2 − 14 + 14.398 = 2.398.
  return x.exponent - 14 + std::log10(digits);
}

// With the clean-up on: whether the determinant det of m is only a residue of zero.
template <class Ops>
bool BelowNoiseFloor(const CalcValue* m, const typename Ops::Num& det, int clean) {
  if (!clean || Ops::IsZero(det)) return false;
  // Squared magnitudes serve real and complex numbers alike and avoid square roots; halving the
  // logarithms below undoes the squaring.
  const BcdReal det2 = Ops::Magnitude2(det);
  if (!BcdIsFinite(&det2) || BcdIsZero(&det2)) return false;
  const uint32_t n = M(m)->rows;
  double log10Bound = 0;
  for (uint32_t i = 0; i < n; ++i) {
    BcdReal sum = kBcdZero;
    for (uint32_t k = 0; k < n; ++k) {
      typename Ops::Num e;
      Ops::Get(m, Index(m, i, k), &e);
      const BcdReal e2 = Ops::Magnitude2(e);
      BcdAdd(&sum, &e2, &sum, Subtract::No);
    }
    // Without a usable row length there is no bound, so the determinant is left as computed.
    if (!BcdIsFinite(&sum) || BcdIsZero(&sum)) return false;
    log10Bound += Log10Magnitude(sum) / 2;
  }
  // For rows (1, 2) and (2, 4) the lengths √5 and √20 multiply to 10, so the bound is 1 and a
  // determinant below 10^-12 counts as zero. Working in logarithms keeps the product of many
  // lengths from overflowing.
  return Log10Magnitude(det2) / 2 < log10Bound - MATRIX_SINGULAR_DIGITS;
}

// ---- Determinant ----

template <class Ops>
int Determinant(const CalcValue* m, typename Ops::Num* out, int clean) {
  using Num = typename Ops::Num;
  if (!IsSquareMatrix(m)) return ERROR_INVALID_DIMENSION;
  const uint32_t n = M(m)->rows;
  WorkBlock<Num> a(uint64_t{n} * n);
  if (!a) return ERROR_INSUFFICIENT_MEMORY;
  LoadAll<Ops>(m, a);
  const int32_t threshold = MatrixCleanupExponent(m, clean);
  Num det = Ops::One();
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t p = PivotRow<Ops>(a, n, i);
    const Num pivot = a[uint64_t{p} * n + i];
    // The pivot is the largest candidate in its column, so a zero here means the column is zero
    // from the diagonal down and the matrix is singular.
    if (Ops::IsZero(pivot)) {
      det = Ops::Zero();
      break;
    }
    Ops::Mul(det, pivot, &det);
    // Dividing by the negated pivot gives a factor that can be added: row j plus f times row i
    // cancels the entry in column i.
    Num negPivot = pivot;
    Ops::Negate(&negPivot);
    if (p != i) {
      // Each exchange of two rows flips the determinant's sign. For rows (0, 1) and (1, 0) both
      // pivots are 1, and the single swap makes the result −1.
      Ops::Negate(&det);
      SwapRows(a, n, p, i);
    }
    for (uint32_t j = i + 1; j < n; ++j) {
      Num& e = a[uint64_t{j} * n + i];
      if (Ops::IsZero(e)) continue;
      Num f;
      if (int status = Ops::Div(e, negPivot, &f); status >= 2) return status;
      // The entry is set to an exact zero instead of being computed, which is why AddRow starts
      // one column further right.
      e = Ops::Zero();
      AddRow<Ops>(a, n, j, i, f, i + 1, threshold);
    }
  }
  // Must precede the rounding and use the original m, since the working block has been reduced by
  // now.
  if (BelowNoiseFloor<Ops>(m, det, clean)) det = Ops::Zero();
  Ops::Round(1, &det);
  Ops::SetOut(out, det);
  return 0;
}

// ---- Inverse ----

// Gauss–Jordan on S = m with R = I, both at full precision; R goes to the slot at the end.
template <class Ops>
int Inverse(const CalcValue* m, CalcValue** slot, int clean) {
  using Num = typename Ops::Num;
  if (!IsSquareMatrix(m)) return ERROR_INVALID_DIMENSION;
  // The elimination on binary mantissas gives the same elements.
  if constexpr (std::is_same_v<Ops, RealOps>) {
    // Only the RealOps instance contains this branch, so the call cannot recurse further. It comes
    // before TakeSlot, so the slot is taken once.
    if (BinaryElements(m)) return Inverse<BinaryOps>(m, slot, clean);
  }
  const uint32_t n = M(m)->rows;
  bool created;
  if (int status = TakeSlot(slot, MATRIX_SHAPE_MATRIX, n, n, Ops::kComplex, &created)) return status;
  WorkBlock<Num> s(uint64_t{n} * n), r(uint64_t{n} * n);
  if (!s || !r) {
    DropCreated(slot, created);
    return ERROR_INSUFFICIENT_MEMORY;
  }
  LoadAll<Ops>(m, s);
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t k = 0; k < n; ++k) r[uint64_t{i} * n + k] = i == k ? Ops::One() : Ops::Zero();
  const int32_t threshold = MatrixCleanupExponent(m, clean);
  // From TakeSlot on, every error exit must use this, or a result created for this call would stay
  // behind in the slot.
  auto fail = [&](int status) {
    DropCreated(slot, created);
    return status;
  };
  // Forward: below the diagonal to zero. The pivots' product is the determinant's magnitude.
  Num det = Ops::One();
  for (uint32_t l = 0; l < n; ++l) {
    const uint32_t p = PivotRow<Ops>(s, n, l);
    SwapRows(s, n, p, l);
    // R has to undergo every row operation done on S, swaps included, to end as the inverse of m
    // rather than of a row permutation of it.
    SwapRows(r, n, p, l);
    Num negPivot = s[uint64_t{l} * n + l];
    if (Ops::IsZero(negPivot)) return fail(BCD_DIVIDE_BY_ZERO);
    // The sign changes from row swaps are not tracked, because the noise test below uses only the
    // magnitude.
    Ops::Mul(det, negPivot, &det);
    Ops::Negate(&negPivot);
    for (uint32_t v = l + 1; v < n; ++v) {
      Num& e = s[uint64_t{v} * n + l];
      if (Ops::IsZero(e)) continue;
      Num f;
      if (int status = Ops::Div(e, negPivot, &f); status >= 2) return fail(status);
      e = Ops::Zero();
      AddRow<Ops>(s, n, v, l, f, l + 1, threshold);
      // R is updated from column 0, since its rows can hold nonzero entries anywhere, while S is
      // already zero up to column l.
      AddRow<Ops>(r, n, v, l, f, 0, threshold);
    }
  }
  // A nonzero determinant that is only rounding residue is reported just like an exact zero pivot,
  // so a singular matrix does not yield an inverse of huge meaningless numbers.
  if (BelowNoiseFloor<Ops>(m, det, clean)) return fail(BCD_DIVIDE_BY_ZERO);
  // Backward: above the diagonal to zero, then each row of R divided by its pivot. Row mm of S
  // is zero left of its pivot by now, so the other rows of S keep their entries there.
  for (uint32_t mm = n; mm-- > 0;) {
    // For rows (2, 1) and (4, 3) the forward pass leaves S with rows (4, 3), (0, −0.5) and R with
    // (0, 1), (1, −0.5). Here mm = 1 adds 6 times R's last row to its first, giving (6, −2), and
    // divides the last by −0.5, giving (−2, 1). Then mm = 0 divides by 4, giving (1.5, −0.5).
    const Num pivot = s[uint64_t{mm} * n + mm];
    if (Ops::IsZero(pivot)) return fail(BCD_DIVIDE_BY_ZERO);
    Num d = pivot;
    Ops::Negate(&d);
    for (uint32_t u = 0; u < mm; ++u) {
      Num& e = s[uint64_t{u} * n + mm];
      if (Ops::IsZero(e)) continue;
      Num f;
      if (int status = Ops::Div(e, d, &f); status >= 2) return fail(status);
      e = Ops::Zero();
      AddRow<Ops>(r, n, u, mm, f, 0, threshold);
    }
    s[uint64_t{mm} * n + mm] = Ops::One();
    for (uint32_t k = 0; k < n; ++k) {
      Num& e = r[uint64_t{mm} * n + k];
      Num q;
      int status = Ops::Div(e, pivot, &q);
      if (status >= 2) return fail(status);
      Ops::Snap(&q, threshold);
      e = q;
    }
  }
  // The slot receives elements only now, when no step can fail any more.
  for (uint32_t i = 0; i < n * n; ++i) {
    Num x = r[i];
    Ops::Round(0, &x);
    Ops::Put(*slot, i, x, threshold, Store::Guard);
  }
  return 0;
}

// ---- Power ----

template <class Ops>
int Power(const CalcValue* m, const BcdReal* n, CalcValue** slot, int clean) {
  if (!BcdIsInteger(n) || !IsSquareMatrix(m)) return ERROR_INVALID_INPUT;
  const uint32_t size = M(m)->rows;
  bool created;
  if (int status = TakeSlot(slot, MATRIX_SHAPE_MATRIX, size, size, Ops::kComplex, &created)) return status;
  // Starting from the identity makes n = 0 return it even for a singular m. The slot is
  // overwritten before m is copied or inverted, so the two must be distinct values at this point.
  MatrixIdentity(*slot);
  // n = ±q·10^tens: below 10^18 q is n itself, a 64-bit count (−2^63 is not negated into itself);
  // a larger n is its 15 digits times a power of ten, raised by repeated tenth powers.
  uint64_t bits;
  int32_t tens = 0;
  bool negative;
  if (BcdIsFinite(n) && n->exponent >= 18 && n->exponent <= BCD_USER_EXPONENT_MAX) {
    // For n = 2.5E20 the digits are 250000000000000 and tens is 20 − 14 = 6, so the count is
    // raised first and six tenth powers follow.
    bits = BcdDigitsToBinary(static_cast<uint32_t>(n->mantissa), static_cast<uint32_t>(n->mantissa >> 32));
    tens = n->exponent - 14;
    negative = n->kind < 0;
  } else {
    const int64_t count = BcdToInt64(n);
    bits = count < 0 ? 0 - static_cast<uint64_t>(count) : static_cast<uint64_t>(count);
    negative = count < 0;
  }
  if (bits == 0) return 0;
  CalcValue* base = nullptr;
  if (!negative) {
    base = MatrixCopy(m);
  } else {
    // The null base makes Inverse create the matrix itself, and its own error path cleans that up;
    // only the result slot is left to drop here.
    int status = Inverse<Ops>(m, &base, clean);
    if (status >= 2) {
      DropCreated(slot, created);
      return status;
    }
  }
  // A missing base also leaves work null, so one check covers both allocations.
  CalcValue* work = base ? NewMatrixValue(MATRIX_SHAPE_MATRIX, size, size, 0, Ops::kComplex) : nullptr;
  if (!work) {
    ValueDestroyIfUnused(base);
    DropCreated(slot, created);
    return ERROR_INSUFFICIENT_MEMORY;
  }
  int status = 0;
  // Binary powering from the lowest bit: the result times base^bits stays constant. For 5 = 101b
  // the slot takes base, base is squared twice, and the slot becomes base⁴ · base.
  while (bits && status < 2) {
    if (bits & 1) {
      // The product goes to a separate matrix because Multiply still reads its operands while it
      // writes elements.
      status = Multiply<Ops>(base, *slot, &work, clean);
      if (status < 2) MatrixRawCopy(*slot, work);
    }
    bits >>= 1;
    // The squaring after the last bit is skipped, as nothing would use it.
    if (bits && status < 2) {
      status = Multiply<Ops>(base, base, &work, clean);
      std::swap(base, work);
    }
  }
  // x^10 = ((x²)²·x)².
  for (; tens > 0 && status < 2; --tens) {
    // The buffers alternate: work = x², base = x⁴, work = x⁵, base = x¹⁰. The old contents of base
    // are no longer needed once the bits are used up, and x stays in the slot until the final
    // copy.
    status = Multiply<Ops>(*slot, *slot, &work, clean);
    if (status < 2) status = Multiply<Ops>(work, work, &base, clean);
    if (status < 2) status = Multiply<Ops>(base, *slot, &work, clean);
    if (status < 2) status = Multiply<Ops>(work, work, &base, clean);
    if (status < 2) MatrixRawCopy(*slot, base);
  }
  ValueDestroyIfUnused(base);
  ValueDestroyIfUnused(work);
  if (status >= 2) {
    DropCreated(slot, created);
    return status;
  }
  return 0;
}

// ---- Trace and dot product ----

template <class Ops>
int Trace(const CalcValue* m, typename Ops::Num* out) {
  using Num = typename Ops::Num;
  // Trusts the caller for a square matrix; a wide or tall one would be indexed wrongly.
  Num sum = Ops::Zero();
  for (uint32_t i = 0; i < M(m)->rows; ++i) {
    Num e;
    Ops::Get(m, Index(m, i, i), &e);
    Ops::Add(sum, e, &sum);
  }
  Ops::Round(0, &sum);
  Ops::SetOut(out, sum);
  return 0;
}

// The length comes from a alone, so callers check with SameLengthVectors first. The complex form
// multiplies the elements as they are, without conjugating either vector.
template <class Ops>
int Dot(const CalcValue* a, const CalcValue* b, typename Ops::Num* out) {
  using Num = typename Ops::Num;
  Num sum = Ops::Zero();
  for (uint32_t k = 0; k < M(a)->columns; ++k) {
    Num x, y;
    Ops::Get(a, k, &x);
    Ops::Get(b, k, &y);
    Ops::Mul(x, y, &x);
    Ops::Add(sum, x, &sum);
  }
  Ops::Round(0, &sum);
  Ops::SetOut(out, sum);
  return 0;
}

bool SameLengthVectors(const CalcValue* a, const CalcValue* b) {
  return M(a)->shape == MATRIX_SHAPE_VECTOR && M(b)->shape == MATRIX_SHAPE_VECTOR && M(a)->columns == M(b)->columns;
}

// Both vectors are unpacked in full before the first element of c is written. A missing third
// component counts as 0.
template <class Ops>
void Cross(const CalcValue* a, const CalcValue* b, CalcValue* c) {
  using Num = typename Ops::Num;
  Num x[3], y[3];
  const uint32_t n = M(a)->columns;
  for (uint32_t i = 0; i < 3; ++i) {
    x[i] = y[i] = Ops::Zero();
    if (i < n) {
      Ops::Get(a, i, &x[i]);
      Ops::Get(b, i, &y[i]);
    }
  }
  for (uint32_t i = 0; i < 3; ++i) {
    // The indices run cyclically, so component 0 is x1·y2 − x2·y1. (1, 2) and (3, 4) give (0, 0,
    // −2).
    const uint32_t j = (i + 1) % 3, k = (i + 2) % 3;
    Num p, q, d;
    Ops::Mul(x[j], y[k], &p);
    Ops::Mul(x[k], y[j], &q);
    Ops::Sub(p, q, &d);
    // A plane vector has third components 0: its first two results are exactly 0.
    Ops::Put(c, i, d, MATRIX_NO_THRESHOLD, Store::Round);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Clean-up

int32_t MatrixCleanupExponent(const CalcValue* m, int flag) {
  if (!flag) return MATRIX_NO_THRESHOLD;
  // Start values outside the normal exponents, so the first finite nonzero word replaces both. If
  // there is none, the spread is −1000 and the result −511.
  int32_t largest = -500, smallest = 500;
  const uint32_t words = Words(m);
  for (uint32_t i = 0; i < words; ++i) {
    BcdReal x;
    Load(M(m)->elements[i], &x);
    if (!BcdIsFinite(&x) || BcdIsZero(&x)) continue;
    largest = std::max(largest, x.exponent);
    smallest = std::min(smallest, x.exponent);
  }
  // Elements 1200 and 0.05 have exponents 3 and −2; the spread 5 is small enough and results with
  // an exponent below −8 become 0. With 1E6 and 1 the spread is 6 and nothing is dropped, since
  // small results may then be genuine.
  return largest - smallest < 6 ? largest - 11 : MATRIX_NO_THRESHOLD;
}

// Without a threshold, or for a non-finite x, the value is packed untouched; otherwise negligible
// values turn into zero and digits that look like rounding noise are smoothed first.
PackedReal BcdCleanAndPack(const BcdReal* x, int32_t threshold) {
  if (threshold == MATRIX_NO_THRESHOLD || !BcdIsFinite(x)) return PackedReal{BcdToPacked(x)};
  if (BcdIsZero(x) || x->exponent < threshold) return PackedReal{0};
  BcdReal y = *x;
  // d7 … d0: a run of nines from d7 rounds up into the kept digits, a run of zeros drops out.
  const uint64_t low = y.mantissa & 0xFFFFFFFFull;
  // The comparison works because packed decimal digits order like the hexadecimal number.
  // 333333399950000 ends in 99950000, which becomes all nines and rounds up, while in
  // 100000000054321 the tail 00054321 starts with three zeros and is cleared.
  if (low > 0x99900000ull)
    y.mantissa = (y.mantissa & ~0xFFFFFFFFull) | 0x99999999ull;  // every one a nine, not OR-ed bits
  else if ((low >> 20) == 0)
    y.mantissa &= ~0xFFFFFFFFull;
  return PackedReal{BcdToPacked(&y)};
}

// The two parts are judged independently: with threshold −11, 1 + 3E-13·i loses its imaginary part
// and keeps the 1. The rounding works on copies, so z is unchanged.
void ComplexCleanAndPack(const BcdComplex* z, int32_t threshold, PackedReal out[2]) {
  BcdReal re = z->re, im = z->im;
  BcdRound12(0, &re, 0);
  BcdRound12(0, &im, 0);
  out[0] = BcdCleanAndPack(&re, threshold);
  out[1] = BcdCleanAndPack(&im, threshold);
}

// ---------------------------------------------------------------------------------------------
// Pivot search

uint32_t MatrixPivotRow(const CalcValue* m, uint32_t col, BcdReal* pivot) {
  // Searches column col from the diagonal down, so col must be a valid row too. The element handed
  // back through pivot keeps its sign; only the comparison goes by size.
  uint32_t best = col;
  BcdReal bestValue;
  RealOps::Get(m, Index(m, col, col), &bestValue);
  for (uint32_t r = col + 1; r < M(m)->rows; ++r) {
    BcdReal e;
    RealOps::Get(m, Index(m, r, col), &e);
    if (RealOps::AtLeast(e, bestValue)) best = r, bestValue = e;
  }
  matrixops::SetResult(pivot, bestValue);
  return best;
}

// The complex counterpart of MatrixPivotRow, with the same search range and the same
// preconditions.
uint32_t MatrixPivotRowComplex(const CalcValue* m, uint32_t col, BcdComplex* pivot) {
  uint32_t best = col;
  BcdComplex bestValue;
  ComplexOps::Get(m, Index(m, col, col), &bestValue);
  for (uint32_t r = col + 1; r < M(m)->rows; ++r) {
    BcdComplex e;
    ComplexOps::Get(m, Index(m, r, col), &e);
    if (ComplexOps::AtLeast(e, bestValue)) best = r, bestValue = e;
  }
  ComplexOps::SetOut(pivot, bestValue);
  return best;
}

// ---------------------------------------------------------------------------------------------
// Products, powers, inverse, division

int MatrixMultiply(const CalcValue* l, const CalcValue* r, CalcValue** slot, int clean) {
  // One complex operand is enough to make the whole product complex.
  if (MatrixIsComplex(l) || MatrixIsComplex(r)) return Multiply<ComplexOps>(l, r, slot, clean);
  return Multiply<RealOps>(l, r, slot, clean);
}

int MatrixPower(const CalcValue* m, const BcdReal* n, CalcValue** slot, int clean) {
  if (MatrixIsComplex(m)) return Power<ComplexOps>(m, n, slot, clean);
  return Power<RealOps>(m, n, slot, clean);
}

int MatrixInverse(const CalcValue* m, CalcValue** slot, int clean) {
  if (MatrixIsComplex(m)) return Inverse<ComplexOps>(m, slot, clean);
  return Inverse<RealOps>(m, slot, clean);
}

// Computes b⁻¹ · a, the solution x of b · x = a, so the operand order in the product must not be
// exchanged. A singular b fails before the slot is touched, and the temporary inverse is released
// whether or not the product succeeds.
int MatrixDivide(const CalcValue* a, const CalcValue* b, CalcValue** slot, int clean) {
  CalcValue* inverse = nullptr;
  int status = MatrixInverse(b, &inverse, clean);
  if (status >= 2) return status;
  status = MatrixMultiply(inverse, a, slot, clean);
  ValueDestroyIfUnused(inverse);
  return status;
}

// ---------------------------------------------------------------------------------------------
// Determinant, trace, dot and cross products, norm

int MatrixDet(const CalcValue* m, BcdReal* out, int clean) {
  // A real output cannot hold a complex determinant, so complex matrices are refused here and need
  // MatrixDetComplex.
  if (MatrixIsComplex(m)) return ERROR_INVALID_DIMENSION;
  return Determinant<RealOps>(m, out, clean);
}

int MatrixDetComplex(const CalcValue* m, BcdComplex* out, int clean) { return Determinant<ComplexOps>(m, out, clean); }

int MatrixTrace(const CalcValue* m, BcdReal* out) {
  if (!IsSquareMatrix(m) || MatrixIsComplex(m)) return ERROR_INVALID_DIMENSION;
  return Trace<RealOps>(m, out);
}

int MatrixTraceComplex(const CalcValue* m, BcdComplex* out) {
  if (!IsSquareMatrix(m)) return ERROR_INVALID_DIMENSION;
  return Trace<ComplexOps>(m, out);
}

int MatrixDot(const CalcValue* a, const CalcValue* b, BcdReal* out) {
  if (!SameLengthVectors(a, b) || MatrixIsComplex(a) || MatrixIsComplex(b)) return ERROR_INVALID_DIMENSION;
  return Dot<RealOps>(a, b, out);
}

int MatrixDotComplex(const CalcValue* a, const CalcValue* b, BcdComplex* out) {
  if (!SameLengthVectors(a, b)) return ERROR_INVALID_DIMENSION;
  return Dot<ComplexOps>(a, b, out);
}

// Accepts lengths 2 and 3, yet the result has three components in both cases.
int MatrixCross(const CalcValue* a, const CalcValue* b, CalcValue** slot) {
  if (!SameLengthVectors(a, b) || M(a)->columns < 2 || M(a)->columns > 3) return ERROR_INVALID_DIMENSION;
  const bool complex = MatrixIsComplex(a) || MatrixIsComplex(b);
  bool created;
  if (int status = TakeSlot(slot, MATRIX_SHAPE_VECTOR, 1, 3, complex, &created)) return status;
  if (complex)
    Cross<ComplexOps>(a, b, *slot);
  else
    Cross<RealOps>(a, b, *slot);
  return 0;
}

// The square root of the sum of squares over all words, so a complex element contributes re² + im²
// without special treatment. (3, 4) gives √25 = 5. The returned status reflects only the root and
// the rounding.
int MatrixNorm(const CalcValue* m, BcdReal* out) {
  BcdReal sum = kBcdZero;
  const uint32_t words = Words(m);
  for (uint32_t i = 0; i < words; ++i) {
    BcdReal x;
    Load(M(m)->elements[i], &x);
    BcdMul(&x, &x, &x);
    BcdAdd(&sum, &x, &sum, Subtract::No);
  }
  BcdReal root;
  int status = BcdSqrt(&sum, &root);
  status = BcdRound12(status, &root, 0);
  matrixops::SetResult(out, root);
  return status;
}

// ---------------------------------------------------------------------------------------------
// Structure

void MatrixClear(CalcValue* m) { std::memset(AsMatrix(m)->elements, 0, sizeof(PackedReal) * Words(m)); }

// Writes just the first word of each diagonal element; the imaginary word stays 0 from the
// clearing. In a non-square matrix the ones stop at the shorter side.
void MatrixIdentity(CalcValue* m) {
  MatrixClear(m);
  const PackedReal one{BcdToPacked(&kBcdOne)};
  const uint32_t step = matrixops::Step(m);
  for (uint32_t d = 0; d < M(m)->rows && d < M(m)->columns; ++d)
    AsMatrix(m)->elements[Index(m, d, d) * step] = one;
}

void MatrixSwapRows(CalcValue* m, uint32_t i, uint32_t j) {
  if (i == j) return;
  // The width is in words, so both parts of a complex element move together.
  const uint32_t width = M(m)->columns * matrixops::Step(m);
  PackedReal* a = &AsMatrix(m)->elements[i * width];
  PackedReal* b = &AsMatrix(m)->elements[j * width];
  for (uint32_t k = 0; k < width; ++k) std::swap(a[k], b[k]);
}

void MatrixSwapCols(CalcValue* m, uint32_t i, uint32_t j) {
  if (i == j) return;
  const uint32_t step = matrixops::Step(m);
  for (uint32_t r = 0; r < M(m)->rows; ++r)
    for (uint32_t k = 0; k < step; ++k)
      std::swap(AsMatrix(m)->elements[Index(m, r, i) * step + k], AsMatrix(m)->elements[Index(m, r, j) * step + k]);
}

// Neither allocates nor checks space: dst must already have room for all of src's words.
void MatrixRawCopy(CalcValue* dst, const CalcValue* src) {
  if (dst == src) return;
  MatrixValue* d = AsMatrix(dst);
  // Only the flag bits come from src; the other type bits and the reference count of dst stay its
  // own.
  d->head.typeByte = static_cast<uint8_t>((d->head.typeByte & ~VALUE_FLAGS_MASK) | (src->typeByte & VALUE_FLAGS_MASK));
  d->shape = M(src)->shape;
  d->rows = M(src)->rows;
  d->columns = M(src)->columns;
  std::memcpy(d->elements, M(src)->elements, sizeof(PackedReal) * Words(src));
}

// Copies header and elements as one block, then corrects the two fields that belong to the
// allocation: the copy starts unreferenced and is marked as a heap value whatever the source was.
// The caller must release it, as Power does with ValueDestroyIfUnused. Returns null when memory
// runs out.
CalcValue* MatrixCopy(const CalcValue* m) {
  const size_t bytes = offsetof(MatrixValue, elements) + sizeof(PackedReal) * Words(m);
  auto* copy = static_cast<CalcValue*>(ValueAlloc(bytes));
  if (!copy) return nullptr;
  std::memcpy(copy, m, bytes);
  copy->refCount = 0;
  copy->typeByte |= VALUE_HEAP_FLAG;
  return copy;
}

// A null result can mean too many elements, not just a failed allocation. The count ignores the
// complex flag, so both kinds have the same limit.
CalcValue* MatrixNewLimited(uint32_t shape, uint32_t rows, uint32_t columns, int init, bool complex) {
  if (MatrixElementCount(rows, columns) >= MATRIX_LIMITED_ELEMENTS) return nullptr;
  return NewMatrixValue(shape, rows, columns, init, complex);
}
