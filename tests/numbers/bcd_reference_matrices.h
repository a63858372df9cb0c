// The matrix product and Gauss–Jordan inverse element by element on BcdReal, as they stood
// before the real eliminations and products moved to binary mantissas. Test-only: the
// differential sweeps compare the engine's matrices against these element for element.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "numbers/conversions.h"
#include "numbers/matrices_ops.h"

namespace bcdref {

using matrixops::RealOps;
using matrixops::Store;

// log10 |x| for finite nonzero x.
inline double Log10(const BcdReal& x) {
  const double digits = static_cast<double>(BcdDigitsToBinary(static_cast<uint32_t>(x.mantissa),
                                                              static_cast<uint32_t>(x.mantissa >> 32)));
  return x.exponent - 14 + std::log10(digits);
}

// l x r for two real matrices; the slot must be a real matrix of the product's size.
inline int MatrixProduct(const CalcValue* l, const CalcValue* r, CalcValue* slot, int clean) {
  const uint32_t rows = AsMatrix(l)->rows, inner = AsMatrix(l)->columns, columns = AsMatrix(r)->columns;
  const int32_t threshold = std::min(MatrixCleanupExponent(l, clean), MatrixCleanupExponent(r, clean));
  for (uint32_t i = 0; i < rows; ++i)
    for (uint32_t j = 0; j < columns; ++j) {
      BcdReal sum = RealOps::Zero();
      for (uint32_t k = 0; k < inner; ++k) {
        BcdReal x, y, p;
        RealOps::Get(l, i * inner + k, &x);
        RealOps::Get(r, k * columns + j, &y);
        RealOps::Mul(x, y, &p);
        RealOps::Add(sum, p, &sum);
      }
      RealOps::Round(0, &sum);
      RealOps::Put(slot, i * columns + j, sum, threshold, Store::Guard);
    }
  return 0;
}

// The inverse of the square real matrix m into slot (of m's size); the engine's status.
inline int MatrixInverse(const CalcValue* m, CalcValue* slot, int clean) {
  const uint32_t n = AsMatrix(m)->rows;
  std::vector<BcdReal> s(size_t{n} * n), r(size_t{n} * n);
  for (uint32_t i = 0; i < n * n; ++i) RealOps::Get(m, i, &s[i]);
  for (uint32_t i = 0; i < n; ++i)
    for (uint32_t k = 0; k < n; ++k) r[i * n + k] = i == k ? RealOps::One() : RealOps::Zero();
  const int32_t threshold = MatrixCleanupExponent(m, clean);
  auto addRow = [&](std::vector<BcdReal>& a, uint32_t row, uint32_t source, const BcdReal& f, uint32_t from) {
    for (uint32_t k = from; k < n; ++k) {
      BcdReal t;
      RealOps::Mul(a[source * n + k], f, &t);
      BcdReal& e = a[row * n + k];
      RealOps::Add(e, t, &e);
      RealOps::Snap(&e, threshold);
    }
  };
  auto swapRows = [&](std::vector<BcdReal>& a, uint32_t i, uint32_t j) {
    if (i != j)
      for (uint32_t k = 0; k < n; ++k) std::swap(a[i * n + k], a[j * n + k]);
  };
  BcdReal det = RealOps::One();
  for (uint32_t l = 0; l < n; ++l) {
    uint32_t p = l;
    for (uint32_t v = l + 1; v < n; ++v)
      if (RealOps::AtLeast(s[v * n + l], s[p * n + l])) p = v;
    swapRows(s, p, l);
    swapRows(r, p, l);
    BcdReal negPivot = s[l * n + l];
    if (RealOps::IsZero(negPivot)) return BCD_DIVIDE_BY_ZERO;
    RealOps::Mul(det, negPivot, &det);
    RealOps::Negate(&negPivot);
    for (uint32_t v = l + 1; v < n; ++v) {
      BcdReal& e = s[v * n + l];
      if (RealOps::IsZero(e)) continue;
      BcdReal f;
      if (int status = RealOps::Div(e, negPivot, &f); status >= 2) return status;
      e = RealOps::Zero();
      addRow(s, v, l, f, l + 1);
      addRow(r, v, l, f, 0);
    }
  }
  if (clean && !RealOps::IsZero(det)) {
    // The noise floor of a determinant, as the engine tests it.
    const BcdReal det2 = RealOps::Magnitude2(det);
    if (BcdIsFinite(&det2) && !BcdIsZero(&det2)) {
      double bound = 0;
      bool known = true;
      for (uint32_t i = 0; i < n && known; ++i) {
        BcdReal sum = kBcdZero;
        for (uint32_t k = 0; k < n; ++k) {
          BcdReal e;
          RealOps::Get(m, i * n + k, &e);
          const BcdReal e2 = RealOps::Magnitude2(e);
          BcdAdd(&sum, &e2, &sum, Subtract::No);
        }
        if (!BcdIsFinite(&sum) || BcdIsZero(&sum)) known = false;
        else bound += Log10(sum) / 2;
      }
      if (known && Log10(det2) / 2 < bound - 13) return BCD_DIVIDE_BY_ZERO;
    }
  }
  for (uint32_t mm = n; mm-- > 0;) {
    const BcdReal pivot = s[mm * n + mm];
    if (RealOps::IsZero(pivot)) return BCD_DIVIDE_BY_ZERO;
    BcdReal d = pivot;
    RealOps::Negate(&d);
    for (uint32_t u = 0; u < mm; ++u) {
      BcdReal& e = s[u * n + mm];
      if (RealOps::IsZero(e)) continue;
      BcdReal f;
      if (int status = RealOps::Div(e, d, &f); status >= 2) return status;
      e = RealOps::Zero();
      addRow(r, u, mm, f, 0);
    }
    s[mm * n + mm] = RealOps::One();
    for (uint32_t k = 0; k < n; ++k) {
      BcdReal& e = r[mm * n + k];
      BcdReal q;
      if (int status = RealOps::Div(e, pivot, &q); status >= 2) return status;
      RealOps::Snap(&q, threshold);
      e = q;
    }
  }
  for (uint32_t i = 0; i < n * n; ++i) {
    BcdReal x = r[i];
    RealOps::Round(0, &x);
    RealOps::Put(slot, i, x, threshold, Store::Guard);
  }
  return 0;
}

}  // namespace bcdref
