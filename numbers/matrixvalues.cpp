/*
 * Builds matrix values and reads, writes and combines their packed decimal elements. New storage
 * comes from NewMatrixValue, whose shape, row and column fields and complex flag then steer the
 * other functions. Row and column pairs become one flat index, doubled for complex storage because
 * an element there takes two words. The arithmetic functions first settle the result slot through
 * PrepareResult, then walk the storage in order, unpacking operands, computing and packing each
 * result back. They return 0 or a status, and the matrix itself travels through the slot.
 */
#include "numbers/matrixvalues.h"

#include <cstring>

#include "core/memory.h"
#include "numbers/errorobject.h"

namespace {

// The largest element block a matrix may have: its stored size must fit a 32-bit size field.
constexpr uint64_t MATRIX_MAX_BYTES = UINT32_MAX;

uint32_t ElementCount(const CalcValue* m) { return AsMatrix(m)->rows * AsMatrix(m)->columns; }

PackedReal* Words(CalcValue* m) { return AsMatrix(m)->elements; }
const PackedReal* Words(const CalcValue* m) { return AsMatrix(m)->elements; }

// Row-major position: with 3 columns, row 1, column 2 gives 1 × 3 + 2 = 5. It counts elements, so
// complex callers double it to reach the real word.
uint32_t IndexOf(const CalcValue* m, uint32_t r, uint32_t c) { return r * AsMatrix(m)->columns + c; }

PackedReal Pack(const BcdReal* x) { return PackedReal{BcdToPacked(x)}; }

void Unpack(PackedReal p, BcdReal* out) {
  out->refCount = 0;
  PackedToBcd(p, out);
}

bool SameShape(const CalcValue* a, const CalcValue* b) {
  return AsMatrix(a)->shape == AsMatrix(b)->shape && AsMatrix(a)->rows == AsMatrix(b)->rows &&
         AsMatrix(a)->columns == AsMatrix(b)->columns;
}

// Takes a given result slot (checked against m and the complex flag) or fills an empty one.
int PrepareResult(const CalcValue* m, bool complex, CalcValue** out) {
  // A supplied result keeps its old elements, and a new one is created with init 0 and so
  // uncleared. Either way the caller must write every element.
  if (*out) return SameShape(*out, m) && MatrixIsComplex(*out) == complex ? 0 : ERROR_INVALID_DIMENSION;
  *out = NewMatrixValue(AsMatrix(m)->shape, AsMatrix(m)->rows, AsMatrix(m)->columns, 0, complex);
  return *out ? 0 : ERROR_INSUFFICIENT_MEMORY;
}

}  // namespace

CalcValue* NewMatrixValue(uint32_t shape, uint32_t rows, uint32_t columns, int init, bool complex) {
  if (shape == MATRIX_SHAPE_VECTOR) {
    rows = 1;
    // The row count of a vector is overwritten, so the zero-dimension branch below is only for
    // other shapes.
    if (columns == 0) columns = 1;
  } else if (rows == 0 || columns == 0) {
    rows = columns = 1;
    // The replacement element was not asked for by the caller, so it must not stay uninitialized;
    // an init of 2 is kept and makes it 1.
    if (init <= 0) init = 1;
  }
  // Sizes in 64 bits: a product of two 32-bit counts must not wrap into a small block.
  uint64_t words = MatrixElementCount(rows, columns) * (complex ? 2 : 1);
  // The limit leaves room for the 16 bytes in front of the elements: 536870909 words need
  // 4294967288 bytes and pass, one word more would need 4294967296 and no longer fit 32 bits.
  if (words == 0 || words > (MATRIX_MAX_BYTES - 16) / 8) return nullptr;
  size_t bytes = static_cast<size_t>(words * 8 + 16);
  auto* m = static_cast<MatrixValue*>(ValueAlloc(bytes));
  if (!m) return nullptr;
  m->head.refCount = 0;
  m->head.typeByte = complex ? 0x94 : 0x14;
  m->head.count = 0;
  m->shape = shape;
  m->rows = rows;
  m->columns = columns;
  // With init 0 or less the elements hold whatever the allocation contained, so the caller has to
  // fill them before any read.
  if (init > 0) std::memset(m->elements, 0, static_cast<size_t>(words * 8));
  if (init == 2) {
    PackedReal one = Pack(&kBcdOne);
    uint32_t step = complex ? 2 : 1;
    // The smaller dimension ends the diagonal of a non-square matrix. In a complex 2 × 2, d = 1
    // gives (1 × 2 + 1) × 2 = 6, the real word of the last element; its imaginary word stays 0.
    for (uint32_t d = 0; d < rows && d < columns; ++d) m->elements[(d * columns + d) * step] = one;
  }
  return &m->head;
}

// Accepts the result of NewMatrixValue unchecked, since null becomes an error value here. Use the
// returned pointer afterwards: the argument may have been replaced and given up.
CalcValue* FinishMatrixResult(CalcValue* m) {
  if (!m) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
  if (AsMatrix(m)->rows == 0 || AsMatrix(m)->columns == 0) {
    // Shape and complex flag are read from the old matrix, so it can only be given up after this
    // call.
    CalcValue* zero = NewMatrixValue(AsMatrix(m)->shape, 1, 1, 1, MatrixIsComplex(m));
    ValueDestroyIfUnused(m);
    if (!zero) return ErrorConstant(ERROR_INSUFFICIENT_MEMORY);
    m = zero;
  }
  m->refCount = 0;
  m->typeByte = static_cast<uint8_t>((m->typeByte & 0xF0) | VALUE_MATRIX);
  return m;
}

CalcValue* NewRealVector(const PackedReal* packed, uint32_t n) {
  // For n = 0 the constructor makes one column and init 1 clears it, giving a single zero;
  // otherwise the copy overwrites all elements and clearing would be wasted.
  CalcValue* m = NewMatrixValue(MATRIX_SHAPE_VECTOR, 1, n, n == 0 ? 1 : 0, false);
  if (m && n) std::memcpy(Words(m), packed, sizeof(PackedReal) * n);
  return FinishMatrixResult(m);
}

int MatrixMakeComplex(CalcValue** holder) {
  CalcValue* old = *holder;
  if (MatrixIsComplex(old)) return 0;
  CalcValue* m = NewMatrixValue(AsMatrix(old)->shape, AsMatrix(old)->rows, AsMatrix(old)->columns, 0, true);
  // The holder has not been touched yet, so on failure it still has its real matrix.
  if (!m) return ERROR_INSUFFICIENT_MEMORY;
  uint32_t n = ElementCount(old);
  for (uint32_t i = 0; i < n; ++i) {
    // Packed words move unchanged, without rounding: real element 3 lands in word 6 and its zero
    // imaginary part in word 7.
    Words(m)[2 * i] = Words(old)[i];
    Words(m)[2 * i + 1] = PackedReal{0};
  }
  // This one reference belongs to the holder, replacing the one it had on the old matrix, which is
  // released last because its elements were the source.
  m->refCount = 1;
  *holder = m;
  ValueRelease(old);
  return 0;
}

namespace Matrix {

// The index is not doubled, so on a complex matrix it would select a single word, not an element.
void GetReal(const CalcValue* m, uint32_t i, BcdReal* out) { PackedToBcd(Words(m)[i], out); }

void GetRealAt(const CalcValue* m, uint32_t r, uint32_t c, BcdReal* out) { GetReal(m, IndexOf(m, r, c), out); }

void GetComplex(const CalcValue* m, uint32_t i, BcdComplex* out) {
  if (MatrixIsComplex(m)) {
    PackedToBcd(Words(m)[2 * i], &out->re);
    PackedToBcd(Words(m)[2 * i + 1], &out->im);
  } else {
    PackedToBcd(Words(m)[i], &out->re);
    PackedToBcd(PackedReal{0}, &out->im);
  }
}

void GetAt(const CalcValue* m, uint32_t r, uint32_t c, BcdComplex* out) { GetComplex(m, IndexOf(m, r, c), out); }

void SetRealAt(CalcValue* m, uint32_t r, uint32_t c, const BcdReal* x) { Words(m)[IndexOf(m, r, c)] = Pack(x); }

// Requires complex storage and does not check for it: on a real matrix the doubled index would run
// past the end for later elements.
void SetComplex(CalcValue* m, uint32_t i, const BcdComplex* z) {
  Words(m)[2 * i] = Pack(&z->re);
  Words(m)[2 * i + 1] = Pack(&z->im);
}

void SetComplexAt(CalcValue* m, uint32_t r, uint32_t c, const BcdComplex* z) { SetComplex(m, IndexOf(m, r, c), z); }

// Here i is a word index, whatever the storage; high supplies the upper 32 bits.
void SetPacked(CalcValue* m, uint32_t i, uint32_t low, uint32_t high) {
  Words(m)[i] = PackedReal{uint64_t{high} << 32 | low};
}

}  // namespace Matrix

void MatrixGetElement(const CalcValue* m, uint32_t r, uint32_t c, BcdComplex* out) {
  // Both indices are unsigned, so a negative number converted by the caller becomes huge and
  // counts as outside.
  if (r < AsMatrix(m)->rows && c < AsMatrix(m)->columns) {
    Matrix::GetAt(m, r, c, out);
    return;
  }
  PackedToBcd(PackedReal{0}, &out->re);
  PackedToBcd(PackedReal{0}, &out->im);
}

void MatrixGetRealElement(const CalcValue* m, uint32_t r, uint32_t c, BcdReal* out) {
  if (r < AsMatrix(m)->rows && c < AsMatrix(m)->columns)
    Matrix::GetRealAt(m, r, c, out);
  else
    PackedToBcd(PackedReal{0}, out);
}

void MatrixSetElementFromBcd(CalcValue* m, uint32_t i, const BcdReal* x) { Words(m)[i] = Pack(x); }

void MatrixSetPackedElement(CalcValue* m, uint32_t r, uint32_t c, const PackedReal pair[2]) {
  uint32_t i = IndexOf(m, r, c);
  Words(m)[2 * i] = pair[0];
  Words(m)[2 * i + 1] = pair[1];
}

// Points into the matrix's own storage, so it is valid only while the matrix lives, and writes
// through it change the matrix.
PackedReal* MatrixPackedAt(CalcValue* m, uint32_t r, uint32_t c) { return &Words(m)[IndexOf(m, r, c)]; }

void MatrixGetPackedPairAt(const CalcValue* m, uint32_t i, PackedReal out[2]) {
  if (MatrixIsComplex(m)) {
    out[0] = Words(m)[2 * i];
    out[1] = Words(m)[2 * i + 1];
  } else {
    out[0] = Words(m)[i];
    out[1] = PackedReal{0};
  }
}

void MatrixGetPackedPair(const CalcValue* m, uint32_t r, uint32_t c, PackedReal out[2]) {
  MatrixGetPackedPairAt(m, IndexOf(m, r, c), out);
}

void MatrixCopyElementAt(CalcValue* dst, uint32_t i, const CalcValue* src, uint32_t j) {
  PackedReal pair[2];
  // Going through a local pair lets the source and destination storage differ, each deciding
  // separately whether its index is doubled.
  MatrixGetPackedPairAt(src, j, pair);
  if (MatrixIsComplex(dst)) {
    Words(dst)[2 * i] = pair[0];
    Words(dst)[2 * i + 1] = pair[1];
  } else {
    Words(dst)[i] = pair[0];
  }
}

void MatrixCopyElement(CalcValue* dst, uint32_t r, uint32_t c, const CalcValue* src, uint32_t sr, uint32_t sc) {
  MatrixCopyElementAt(dst, IndexOf(dst, r, c), src, IndexOf(src, sr, sc));
}

int MatrixAdd(const CalcValue* a, const CalcValue* b, CalcValue** out) {
  if (!SameShape(a, b)) return ERROR_INVALID_DIMENSION;
  // One complex operand is enough; GetComplex then supplies a zero imaginary part for the real
  // one.
  bool complex = MatrixIsComplex(a) || MatrixIsComplex(b);
  if (int status = PrepareResult(a, complex, out)) return status;
  uint32_t n = ElementCount(a);
  for (uint32_t i = 0; i < n; ++i) {
    if (complex) {
      BcdComplex x, y, sum;
      Matrix::GetComplex(a, i, &x);
      Matrix::GetComplex(b, i, &y);
      // The complex sum is taken part by part.
      BcdAdd(&x.re, &y.re, &sum.re, Subtract::No);
      BcdAdd(&x.im, &y.im, &sum.im, Subtract::No);
      Matrix::SetComplex(*out, i, &sum);
    } else {
      BcdReal x, y, sum;
      Unpack(Words(a)[i], &x);
      Unpack(Words(b)[i], &y);
      BcdAdd(&x, &y, &sum, Subtract::No);
      BcdRound12(BCD_EXACT, &sum, 0);
      Words(*out)[i] = Pack(&sum);
    }
  }
  return 0;
}

int MatrixDivScalar(const CalcValue* m, const BcdReal* x, CalcValue** out) {
  if (int status = PrepareResult(m, MatrixIsComplex(m), out)) return status;
  // A real divisor acts on both parts alike, so complex storage is treated as a plain run of
  // words: 2 × 3 complex elements make 12 divisions.
  uint32_t words = ElementCount(m) * (MatrixIsComplex(m) ? 2 : 1);
  for (uint32_t i = 0; i < words; ++i) {
    BcdReal e, q;
    Unpack(Words(m)[i], &e);
    int status = BcdDivFinite(&e, x, &q);
    // An inexact quotient is normal and goes on to rounding; anything above ends the loop at the
    // first such word, leaving no partial result in the slot.
    if (status > BCD_INEXACT) {
      ValueDestroyIfUnused(*out);
      *out = nullptr;
      return status;
    }
    BcdRound12(status, &q, 0);
    Words(*out)[i] = Pack(&q);
  }
  return 0;
}

int MatrixMulScalar(const CalcValue* m, const BcdReal* x, CalcValue** out) {
  if (int status = PrepareResult(m, MatrixIsComplex(m), out)) return status;
  uint32_t words = ElementCount(m) * (MatrixIsComplex(m) ? 2 : 1);
  // Same word-by-word walk as the division, but with no early exit: once the slot is settled the
  // result is 0.
  for (uint32_t i = 0; i < words; ++i) {
    BcdReal e, p;
    Unpack(Words(m)[i], &e);
    int status = BcdMulFiniteNormalized(&e, x, &p);
    BcdRound12(status, &p, 0);
    Words(*out)[i] = Pack(&p);
  }
  return 0;
}
