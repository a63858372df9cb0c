// Element arithmetic shared by the matrix operations: one policy for real and one for complex
// elements, so that each elimination is written once. Internal to the matrix code.
#pragma once

#include <cstdint>
#include <utility>

#include "core/memory.h"
#include "numbers/bcdcomplex.h"
#include "numbers/binaryreal.h"
#include "numbers/bcdcheck.h"
#include "numbers/complex.h"
#include "numbers/errorobject.h"
#include "numbers/matrices.h"
#include "numbers/matrixvalues.h"
#include "numbers/packed.h"

namespace matrixops {

// How a computed element is stored.
enum class Store {
  Round,  // rounded to 12 digits
  Guard,  // below the threshold +0, else rounded: only the digits past the twelfth are dropped
  Clean,  // BcdCleanAndPack / ComplexCleanAndPack
};

inline void Load(PackedReal p, BcdReal* out) {
  *out = BcdReal{};
  PackedToBcd(p, out);
}

inline bool BelowThreshold(const BcdReal* x, int32_t threshold) {
  return threshold != MATRIX_NO_THRESHOLD && BcdIsFinite(x) && !BcdIsZero(x) && x->exponent < threshold;
}

// x already rounded or to be rounded by packing.
inline PackedReal PackPart(const BcdReal* x, int32_t threshold, Store how) {
  switch (how) {
    case Store::Round:
      return PackedReal{BcdToPacked(x)};
    case Store::Guard:
      return BelowThreshold(x, threshold) ? PackedReal{0} : PackedReal{BcdToPacked(x)};
    case Store::Clean:
      break;
  }
  return BcdCleanAndPack(x, threshold);
}

// Keeps out's reference-count bytes, as the engine does for its records.
inline void SetResult(BcdReal* out, const BcdReal& x) {
  out->typeByte = x.typeByte;
  out->kind = x.kind;
  out->exponent = x.exponent;
  out->mantissa = x.mantissa;
}

struct RealOps {
  using Num = BcdReal;
  static constexpr bool kComplex = false;

  static void Get(const CalcValue* m, uint32_t i, Num* x) { Load(AsMatrix(m)->elements[i], x); }
  static void Put(CalcValue* m, uint32_t i, Num x, int32_t threshold, Store how) {
    AsMatrix(m)->elements[i] = PackPart(&x, threshold, how);
  }
  static void PutZero(CalcValue* m, uint32_t i) { AsMatrix(m)->elements[i] = PackedReal{0}; }
  static Num Zero() { return kBcdZero; }
  static Num One() { return kBcdOne; }
  static bool IsZero(const Num& x) { return BcdIsZero(&x); }
  static int Mul(const Num& a, const Num& b, Num* out) { return BcdMul(&a, &b, out); }
  static int Add(const Num& a, const Num& b, Num* out) { return BcdAdd(&a, &b, out, Subtract::No); }
  static int Sub(const Num& a, const Num& b, Num* out) { return BcdSub(&a, &b, out); }
  static int Div(const Num& a, const Num& b, Num* out) { return BcdDiv(&a, &b, out); }
  static void Negate(Num* x) { BcdNegate(x); }
  static void Round(int status, Num* x) { BcdRound12(status, x, 0); }
  // A cancellation residue below the threshold becomes +0; every digit is kept otherwise.
  static void Snap(Num* x, int32_t threshold) {
    if (BelowThreshold(x, threshold)) *x = kBcdZero;
  }
  // x², unrounded.
  static BcdReal Magnitude2(const Num& x) {
    BcdReal square;
    BcdMul(&x, &x, &square);
    return square;
  }
  // |x| ≥ |best|.
  static bool AtLeast(const Num& x, const Num& best) { return BcdMagnitudeLessEqual(&best, &x); }
  static void SetOut(Num* out, const Num& x) { SetResult(out, x); }
};

// RealOps on binary mantissas: the same results, without converting digits on every operation.
// Only for matrices whose elements all hold decimal digits (BinaryElements).
struct BinaryOps {
  using Num = BinaryReal;
  static constexpr bool kComplex = false;

  static void Get(const CalcValue* m, uint32_t i, Num* x) {
    BcdReal e;
    Load(AsMatrix(m)->elements[i], &e);
    *x = BinaryFromBcd(e);
  }
  static void Put(CalcValue* m, uint32_t i, Num x, int32_t threshold, Store how) {
    RealOps::Put(m, i, BcdFromBinary(x), threshold, how);
  }
  static void PutZero(CalcValue* m, uint32_t i) { RealOps::PutZero(m, i); }
  static Num Zero() { return BinaryFromBcd(kBcdZero); }
  static Num One() { return BinaryFromBcd(kBcdOne); }
  // BcdIsZero: kind 1 and no digit above d7.
  static bool IsZero(const Num& x) { return x.kind == BCD_KIND_POSITIVE && x.m < binaryreal::kTen8; }
  static int Mul(const Num& a, const Num& b, Num* out) {
    *out = BinaryMul(a, b);
    return 0;
  }
  static int Add(const Num& a, const Num& b, Num* out) {
    *out = BinaryAdd(a, b, Subtract::No);
    return 0;
  }
  static int Sub(const Num& a, const Num& b, Num* out) {
    *out = BinaryAdd(a, b, Subtract::Yes);
    return 0;
  }
  static int Div(const Num& a, const Num& b, Num* out) { return BinaryDiv(a, b, out); }
  static void Negate(Num* x) {
    if (x->kind == BCD_KIND_RESERVED) x->kind = BCD_KIND_POSITIVE;
    if (!IsZero(*x)) x->kind = static_cast<int8_t>(-x->kind);
  }
  static void Round(int status, Num* x) {
    BcdReal r = BcdFromBinary(*x);
    BcdRound12(status, &r, 0);
    *x = BinaryFromBcd(r);
  }
  static void Snap(Num* x, int32_t threshold) {
    const bool finite = x->kind == BCD_KIND_POSITIVE || x->kind == BCD_KIND_NEGATIVE || x->kind == BCD_KIND_RESERVED;
    if (threshold != MATRIX_NO_THRESHOLD && finite && !IsZero(*x) && x->exponent < threshold) *x = Zero();
  }
  static BcdReal Magnitude2(const Num& x) { return RealOps::Magnitude2(BcdFromBinary(x)); }
  // BcdMagnitudeLessEqual(best, x).
  static bool AtLeast(const Num& x, const Num& best) {
    const bool xZero = x.m < binaryreal::kTen8, bestZero = best.m < binaryreal::kTen8;
    if (xZero) return bestZero;
    if (bestZero) return true;
    if (x.exponent != best.exponent) return best.exponent < x.exponent;
    return best.m <= x.m;
  }
  static void SetOut(BcdReal* out, const Num& x) { SetResult(out, BcdFromBinary(x)); }
};

// Whether every element of the real matrix m holds decimal digits, so that BinaryOps may take it.
inline bool BinaryElements(const CalcValue* m) {
  const uint32_t n = AsMatrix(m)->rows * AsMatrix(m)->columns;
  for (uint32_t i = 0; i < n; ++i) {
    BcdReal e;
    Load(AsMatrix(m)->elements[i], &e);
    if (!BcdDigitsDecimal(e.mantissa)) return false;
  }
  return true;
}

struct ComplexOps {
  using Num = BcdComplex;
  static constexpr bool kComplex = true;

  // Reads real matrices as well (imaginary +0); writes complex matrices only.
  static void Get(const CalcValue* m, uint32_t i, Num* z) {
    *z = BcdComplex{};
    Matrix::GetComplex(m, i, z);
  }
  static void Put(CalcValue* m, uint32_t i, Num z, int32_t threshold, Store how) {
    PackedReal* e = &AsMatrix(m)->elements[2 * i];
    if (how == Store::Clean) {
      ComplexCleanAndPack(&z, threshold, e);
      return;
    }
    BcdRound12(0, &z.re, 0);
    BcdRound12(0, &z.im, 0);
    e[0] = PackPart(&z.re, threshold, how);
    e[1] = PackPart(&z.im, threshold, how);
  }
  static void PutZero(CalcValue* m, uint32_t i) {
    AsMatrix(m)->elements[2 * i] = PackedReal{0};
    AsMatrix(m)->elements[2 * i + 1] = PackedReal{0};
  }
  static Num Zero() { return BcdComplex{kBcdZero, kBcdZero}; }
  static Num One() { return BcdComplex{kBcdOne, kBcdZero}; }
  static bool IsZero(const Num& z) { return BcdComplexIsZero(&z); }
  static int Mul(const Num& a, const Num& b, Num* out) { return ComplexMul(&a, &b, out); }
  static int Add(const Num& a, const Num& b, Num* out) { return BcdComplexAdd(&a, &b, out); }
  static int Sub(const Num& a, const Num& b, Num* out) { return ComplexSub(&a, &b, out); }
  static int Div(const Num& a, const Num& b, Num* out) { return ComplexDiv(&a, &b, out); }
  static void Negate(Num* z) { ComplexNegate(z); }
  static void Round(int status, Num* z) {
    BcdRound12(status, &z->re, 0);
    BcdRound12(status, &z->im, 0);
  }
  static void Snap(Num* z, int32_t threshold) {
    RealOps::Snap(&z->re, threshold);
    RealOps::Snap(&z->im, threshold);
  }
  static BcdReal Magnitude2(const Num& z) {
    BcdReal a, b, sum;
    BcdMul(&z.re, &z.re, &a);
    BcdMul(&z.im, &z.im, &b);
    BcdAdd(&a, &b, &sum, Subtract::No);
    return sum;
  }
  static bool AtLeast(const Num& x, const Num& best) {
    BcdReal mx = Magnitude2(x), mb = Magnitude2(best);
    return BcdGreaterEqual(&mx, &mb);
  }
  static void SetOut(Num* out, const Num& z) {
    SetResult(&out->re, z.re);
    SetResult(&out->im, z.im);
  }
};

// A working block of elements at full precision: the eliminations keep all 15 digits between
// steps, so that only the digits past the twelfth are dropped when the result is stored. Rows are
// `stride` elements apart.
template <class Num>
class WorkBlock {
 public:
  explicit WorkBlock(uint64_t count) : p_(static_cast<Num*>(MemAlloc(static_cast<size_t>(sizeof(Num) * count)))) {}
  ~WorkBlock() { MemFree(p_); }
  WorkBlock(const WorkBlock&) = delete;
  WorkBlock& operator=(const WorkBlock&) = delete;
  explicit operator bool() const { return p_ != nullptr; }
  Num& operator[](uint64_t i) { return p_[i]; }

 private:
  Num* p_;
};

template <class Ops>
void LoadAll(const CalcValue* m, WorkBlock<typename Ops::Num>& a) {
  const uint32_t n = AsMatrix(m)->rows * AsMatrix(m)->columns;
  for (uint32_t i = 0; i < n; ++i) Ops::Get(m, i, &a[i]);
}

template <class Num>
void SwapRows(WorkBlock<Num>& a, uint32_t stride, uint32_t i, uint32_t j) {
  if (i == j) return;
  for (uint32_t k = 0; k < stride; ++k) std::swap(a[uint64_t{i} * stride + k], a[uint64_t{j} * stride + k]);
}

// row += source·f over columns [from, stride); fix(sum, old entry, added term) then sees each sum.
template <class Ops, class Fix>
void AddRowWith(WorkBlock<typename Ops::Num>& a, uint32_t stride, uint32_t row, uint32_t source,
                const typename Ops::Num& f, uint32_t from, Fix fix) {
  for (uint32_t k = from; k < stride; ++k) {
    typename Ops::Num t, sum;
    Ops::Mul(a[uint64_t{source} * stride + k], f, &t);
    typename Ops::Num& e = a[uint64_t{row} * stride + k];
    Ops::Add(e, t, &sum);
    fix(&sum, e, t);
    e = sum;
  }
}

// row += source·f over columns [from, stride), residues below the threshold dropped.
template <class Ops>
void AddRow(WorkBlock<typename Ops::Num>& a, uint32_t stride, uint32_t row, uint32_t source,
            const typename Ops::Num& f, uint32_t from, int32_t threshold) {
  AddRowWith<Ops>(a, stride, row, source, f, from,
                  [threshold](typename Ops::Num* sum, const typename Ops::Num&, const typename Ops::Num&) {
                    Ops::Snap(sum, threshold);
                  });
}

// The element words per element of m.
inline uint32_t Step(const CalcValue* m) { return MatrixIsComplex(m) ? 2 : 1; }
inline uint32_t Index(const CalcValue* m, uint32_t r, uint32_t c) { return r * AsMatrix(m)->columns + c; }

// A reused slot must be exactly what the operation would make.
inline bool SlotFits(const CalcValue* slot, uint32_t shape, uint32_t rows, uint32_t columns, bool complex) {
  return AsMatrix(slot)->shape == shape && AsMatrix(slot)->rows == rows && AsMatrix(slot)->columns == columns &&
         MatrixIsComplex(slot) == complex;
}

// Fills an empty slot (38 when it cannot be), or checks a reused one (57). *created tells the
// caller whether a failure must release the result.
inline int TakeSlot(CalcValue** slot, uint32_t shape, uint32_t rows, uint32_t columns, bool complex, bool* created) {
  *created = false;
  if (*slot) return SlotFits(*slot, shape, rows, columns, complex) ? 0 : ERROR_INVALID_DIMENSION;
  *slot = NewMatrixValue(shape, rows, columns, 0, complex);
  if (!*slot) return ERROR_INSUFFICIENT_MEMORY;
  *created = true;
  return 0;
}

inline void DropCreated(CalcValue** slot, bool created) {
  if (!created) return;
  ValueDestroyIfUnused(*slot);
  *slot = nullptr;
}

}  // namespace matrixops
