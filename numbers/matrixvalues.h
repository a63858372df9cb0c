// Matrix values: construction, element access and the element-wise operations. Elements are
// PackedReal in row order (index = row × columns + column, from 0); a complex matrix stores real
// then imaginary. Element access does no bounds checks unless said.
#pragma once

#include <cstdint>

#include "numbers/bcdcomplex.h"
#include "numbers/packed.h"
#include "numbers/values.h"

constexpr uint32_t MATRIX_SHAPE_VECTOR = 1;
constexpr uint32_t MATRIX_SHAPE_MATRIX = 2;

inline MatrixValue* AsMatrix(CalcValue* v) { return reinterpret_cast<MatrixValue*>(v); }
inline const MatrixValue* AsMatrix(const CalcValue* v) { return reinterpret_cast<const MatrixValue*>(v); }
inline bool MatrixIsComplex(const CalcValue* m) { return (m->typeByte & MATRIX_FLAG_COMPLEX) != 0; }

// rows × columns in 64 bits, so that no size test wraps.
inline uint64_t MatrixElementCount(uint64_t rows, uint64_t columns) { return rows * columns; }

// A vector (shape 1) is one row of columns elements, a zero column count becoming 1; any other
// shape with a zero dimension becomes 1 × 1 (always cleared). init > 0 clears the elements, 2 also
// sets the diagonal to 1. Null when the size cannot be allocated.
CalcValue* NewMatrixValue(uint32_t shape, uint32_t rows, uint32_t columns, int init, bool complex);
// Null gives "Insufficient memory"; a zero dimension a new 1 × 1 zero matrix of the same shape;
// then count 0 and type code 4, flags kept.
CalcValue* FinishMatrixResult(CalcValue* m);
// A 1 × n vector holding a copy of n packed reals, finished by FinishMatrixResult.
CalcValue* NewRealVector(const PackedReal* packed, uint32_t n);
// The held matrix replaced by a complex copy held once (the old one released): 0, or 38 when the
// copy cannot be had.
int MatrixMakeComplex(CalcValue** holder);

namespace Matrix {
void GetReal(const CalcValue* m, uint32_t i, BcdReal* out);
void GetRealAt(const CalcValue* m, uint32_t r, uint32_t c, BcdReal* out);
// Both parts; a real matrix gives +0 as imaginary part.
void GetComplex(const CalcValue* m, uint32_t i, BcdComplex* out);
void GetAt(const CalcValue* m, uint32_t r, uint32_t c, BcdComplex* out);
void SetRealAt(CalcValue* m, uint32_t r, uint32_t c, const BcdReal* x);
void SetComplexAt(CalcValue* m, uint32_t r, uint32_t c, const BcdComplex* z);
void SetComplex(CalcValue* m, uint32_t i, const BcdComplex* z);
void SetPacked(CalcValue* m, uint32_t i, uint32_t low, uint32_t high);
}  // namespace Matrix

// As Matrix::GetAt, but outside the matrix the complex zero.
void MatrixGetElement(const CalcValue* m, uint32_t r, uint32_t c, BcdComplex* out);
// As Matrix::GetRealAt, but outside the matrix +0.
void MatrixGetRealElement(const CalcValue* m, uint32_t r, uint32_t c, BcdReal* out);
void MatrixSetElementFromBcd(CalcValue* m, uint32_t i, const BcdReal* x);
// The raw 16 bytes (real, imaginary) into a complex matrix.
void MatrixSetPackedElement(CalcValue* m, uint32_t r, uint32_t c, const PackedReal pair[2]);
PackedReal* MatrixPackedAt(CalcValue* m, uint32_t r, uint32_t c);
// The raw element as two words; imaginary word 0 for a real matrix.
void MatrixGetPackedPair(const CalcValue* m, uint32_t r, uint32_t c, PackedReal out[2]);
void MatrixGetPackedPairAt(const CalcValue* m, uint32_t i, PackedReal out[2]);
// Copies a raw element, converting storage: a real source gives imaginary 0, a complex source
// into a real matrix keeps the real part.
void MatrixCopyElement(CalcValue* dst, uint32_t r, uint32_t c, const CalcValue* src, uint32_t sr, uint32_t sc);
void MatrixCopyElementAt(CalcValue* dst, uint32_t i, const CalcValue* src, uint32_t j);

// Element-wise operations. *out null: the result is created (38 when it cannot be); a given *out
// must match shape word, rows, columns and, where said, the complex flag, else 57.
// a + b, complex when either is; 57 when a and b differ in shape.
int MatrixAdd(const CalcValue* a, const CalcValue* b, CalcValue** out);
// Every packed word divided by the real x and rounded; a status other than 0 or 1 frees *out
// (the slot is emptied) and is returned.
int MatrixDivScalar(const CalcValue* m, const BcdReal* x, CalcValue** out);
// Every packed word times the real x, rounded; no status check.
int MatrixMulScalar(const CalcValue* m, const BcdReal* x, CalcValue** out);
