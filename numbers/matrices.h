// Matrix arithmetic: products and powers, inverse and division, determinant, row reduction and the
// linear solve, trace, dot and cross products, the norm, and the structural helpers they share.
//
// Result slot: an empty slot (*slot null) receives a new matrix (38 when it cannot be made); a slot
// that holds a matrix is reused and must have the shape, the sizes and the complex flag the
// operation makes, else 57. The slot must not hold an operand. After a failure a result the
// operation made itself is released and the slot emptied; a reused slot stays the caller's.
// Statuses: 0 success; 4 singular; 24 invalid input; 27 many or no solutions; 38 insufficient
// memory; 57 invalid dimension; any scalar status of 2 or more passed on unchanged.
// Inner sums and elimination steps are unrounded; each stored element is rounded once. With the
// clean-up flag, a computed value below the operands' threshold is a residue and becomes 0.
#pragma once

#include <cstdint>

#include "numbers/bcdcomplex.h"
#include "numbers/matrixvalues.h"
#include "numbers/packed.h"
#include "numbers/values.h"

// ---------------------------------------------------------------------------------------------
// Clean-up of computed elements

// "No threshold": the smallest int, so that the smaller of two thresholds is none when either is.
inline constexpr int32_t MATRIX_NO_THRESHOLD = INT32_MIN;

// flag 0: no threshold. Otherwise over the finite nonzero stored numbers of m (both parts of
// complex elements): largest exponent − 11 when largest and smallest differ by less than 6, else none.
int32_t MatrixCleanupExponent(const CalcValue* m, int flag);
// The row reduction's clean-up: below the threshold +0; the eight lowest digits above 99900000
// become nines, with d7 d6 d5 all zero they become zeros; then packed (rounded to 12 digits).
// With no threshold x is packed as it is.
PackedReal BcdCleanAndPack(const BcdReal* x, int32_t threshold);
// Both parts rounded to 12 digits, then each cleaned and packed as BcdCleanAndPack; out[0] real.
void ComplexCleanAndPack(const BcdComplex* z, int32_t threshold, PackedReal out[2]);

// ---------------------------------------------------------------------------------------------
// Pivot search

// From row col down, every row whose element in column col is at least as large in magnitude as
// the best so far replaces it (equal magnitudes: the highest row wins). Returns the row; *pivot
// gets its element. Complex elements compare by re² + im².
uint32_t MatrixPivotRow(const CalcValue* m, uint32_t col, BcdReal* pivot);
uint32_t MatrixPivotRowComplex(const CalcValue* m, uint32_t col, BcdComplex* pivot);

// ---------------------------------------------------------------------------------------------
// Element-wise operations

// a − b, complex when either is: 57 unless shape code, rows and columns agree; 38.
int MatrixSubtract(const CalcValue* a, const CalcValue* b, CalcValue** slot);
// −a, exact: 57, 38.
int MatrixNegate(const CalcValue* a, CalcValue** slot);
// m times the complex z, each element rounded, into a complex result: 57 (a real slot), 38.
int MatrixMulComplexScalar(const CalcValue* m, const BcdComplex* z, CalcValue** slot);
// a ÷ z into a complex result: 57 (a real slot), 38; a quotient status of 2 or more releases the
// result (a held one only loses the slot), empties the slot and is returned.
int MatrixDivideComplex(const CalcValue* a, const BcdComplex* z, CalcValue** slot);

// ---------------------------------------------------------------------------------------------
// Products, powers, inverse, division

// l·r: matrix × matrix, matrix × vector or vector × matrix (a vector result of the matrix's rows
// or columns); complex when either is. 57 on any other shapes, 38.
int MatrixMultiply(const CalcValue* l, const CalcValue* r, CalcValue** slot, int clean);
// m^n for an integer n by binary powers (n of 10^18 or more: its digits' power, then tenth powers;
// an infinite n counts as 2^63 − 1): 24 when n is not an integer or m not a square matrix; 57,
// 38, the statuses of the inverse for n < 0.
int MatrixPower(const CalcValue* m, const BcdReal* n, CalcValue** slot, int clean);
// m^−1 by Gauss–Jordan elimination with partial pivoting at 15 digits: 57 when not square, 38,
// 4 singular (with the clean-up: also a pivot product that is only a residue, as for MatrixDet).
int MatrixInverse(const CalcValue* m, CalcValue** slot, int clean);
// b^−1 · a (so that b·x = a): the statuses of the inverse and the product.
int MatrixDivide(const CalcValue* a, const CalcValue* b, CalcValue** slot, int clean);

// ---------------------------------------------------------------------------------------------
// Determinant, trace, dot and cross products, norm

// Determinant rounded to 12 digits; a zero pivot gives exactly 0, and so does (with the clean-up)
// a product of pivots 13 digits below the product of the row lengths. 57 when m is not a square
// matrix (the real form also refuses a complex matrix), 38, a division status of 2 or more.
int MatrixDet(const CalcValue* m, BcdReal* out, int clean);
int MatrixDetComplex(const CalcValue* m, BcdComplex* out, int clean);
// Sum of the diagonal, rounded; 57 when not a square matrix (the real form: or complex).
int MatrixTrace(const CalcValue* m, BcdReal* out);
int MatrixTraceComplex(const CalcValue* m, BcdComplex* out);
// Σ a_k·b_k of two vectors of one length, rounded; no conjugation. 57 otherwise (the real form
// also refuses complex operands).
int MatrixDot(const CalcValue* a, const CalcValue* b, BcdReal* out);
int MatrixDotComplex(const CalcValue* a, const CalcValue* b, BcdComplex* out);
// Cross product of two vectors of length 2 or 3 (length 2: (0, 0, a0 b1 − a1 b0)) into a
// 3-element vector, complex when either is: 57, 38.
int MatrixCross(const CalcValue* a, const CalcValue* b, CalcValue** slot);
// √(Σ of the squares of all stored numbers), rounded; returns the rounding of the root's status.
int MatrixNorm(const CalcValue* m, BcdReal* out);

// ---------------------------------------------------------------------------------------------
// Row reduction and the linear solve

// Reduced row echelon form of an augmented matrix into the slot (a copy of m reduced in place):
// 0 with a unit diagonal; 27 for a degenerate system, the all-zero rows moved last and the rows
// reading 0 … 0 | c just above them (a result made here is released unless keep); 57, 38.
int MatrixSolve(const CalcValue* m, CalcValue** slot, int clean, int keep);
// Solves the real system of an augmented matrix: 0 with x_i in out[i]; 1 many solutions (with
// wantRows every element of all rows but the last in out, row order); 2 no solution; any other
// status of the row reduction negated (−57 also for a complex m).
int MatrixSolveVector(const CalcValue* m, BcdReal* out, int wantRows);

// ---------------------------------------------------------------------------------------------
// Structure

// The transpose, always shape 2 with the complex flag of m: 57, 38.
int MatrixTranspose(const CalcValue* m, CalcValue** slot);
// A new matrix with zero rows r0 … r1 − 1 inserted before row r0 (r1 = 0: r0 rows appended), and
// columns likewise; a vector's element range is r0, r1 (c0 and c1 must be 0). 24, 57, 38.
int MatrixInsertRowsCols(const CalcValue* m, uint32_t r0, uint32_t r1, uint32_t c0, uint32_t c1, CalcValue** slot);
// A new matrix without rows r0 … r1 − 1 and columns c0 … c1 − 1 (start −1: none; end 0: through
// the last; indices clamped); a vector's range is r0, r1 (c0 and c1 must be 0). Nothing left: a
// 1 × 1 zero matrix. 24, 57, 38.
int MatrixDeleteRowsCols(const CalcValue* m, int32_t r0, int32_t r1, int32_t c0, int32_t c1, CalcValue** slot);
// Every word zero, then 1 on the diagonal (the real part of complex elements).
void MatrixIdentity(CalcValue* m);
// Every stored word zero.
void MatrixClear(CalcValue* m);
// Exchange two rows / columns in place; nothing when i = j.
void MatrixSwapRows(CalcValue* m, uint32_t i, uint32_t j);
void MatrixSwapCols(CalcValue* m, uint32_t i, uint32_t j);
// Shape, sizes, complex flag and elements of src into dst of the same storage size; dst keeps
// its reference count and heap flag.
void MatrixRawCopy(CalcValue* dst, const CalcValue* src);
// A new heap matrix holding a copy of m (count 0), or null.
CalcValue* MatrixCopy(const CalcValue* m);
// NewMatrixValue, but null when rows × columns is 512 or more.
CalcValue* MatrixNewLimited(uint32_t shape, uint32_t rows, uint32_t columns, int init, bool complex);
