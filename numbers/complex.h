// Complex arithmetic on BcdComplex: the four operations, mixed real-complex operations, modulus
// and argument, and the elementary functions with their principal branches.
//
// Every operation works at 15 digits, writes into a caller-supplied record (which may be an
// input) and returns an engine status: where several real operations are combined, the largest
// of their statuses. The final rounding to 12 digits is the caller's (BcdRound12 on each part).
// Functions that take or give an angle take the angle mode of trigcalc.h (0 radians, 1 degrees,
// 2 gradians, 3 degree-minute-second): the imaginary part of a logarithm is an angle in that
// unit, and the exponential reads the imaginary part of its argument in that unit.
#pragma once

#include "numbers/bcdcomplex.h"
#include "numbers/dcboperationsc.h"

// ---------------------------------------------------------------------------------------------
// Arithmetic

int BcdComplexAdd(const BcdComplex* a, const BcdComplex* b, BcdComplex* out);
int ComplexSub(const BcdComplex* a, const BcdComplex* b, BcdComplex* out);
// (ac - bd) + i(bc + ad), unrounded.
int ComplexMul(const BcdComplex* a, const BcdComplex* b, BcdComplex* out);
// a / b through d = |b|^2; a zero divisor gives the real divisions' results part by part
// (signed infinities with status 4, undefined with status 5).
int ComplexDiv(const BcdComplex* a, const BcdComplex* b, BcdComplex* out);
int ComplexReciprocal(const BcdComplex* a, BcdComplex* out);
// r / a.
int RealDivComplex(const BcdReal* r, const BcdComplex* a, BcdComplex* out);
// a r: the status of the last product.
int ComplexMulReal(const BcdComplex* a, const BcdReal* r, BcdComplex* out);
int ComplexDivReal(const BcdComplex* a, const BcdReal* r, BcdComplex* out);
// a + r: the real part added, the imaginary part copied; the status of the addition.
int ComplexAddReal(const BcdComplex* a, const BcdReal* r, BcdComplex* out);
void ComplexNegate(BcdComplex* a);
void ComplexMulI(const BcdComplex* a, BcdComplex* out);       // i a = -im + i re
void ComplexMulMinusI(const BcdComplex* a, BcdComplex* out);  // -i a = im - i re

// |a| = sqrt(re^2 + im^2), unscaled (the squares use the working exponent range).
int ComplexAbs(const BcdComplex* a, BcdReal* out);
// The argument in (-half turn, half turn]: 0 with status 5 for a zero a, undefined with status 0
// when a part is undefined; otherwise the status of the inverse tangent.
int ComplexArg(const BcdComplex* a, BcdReal* out, int mode);
// Both parts identical in kind, exponent and mantissa.
bool ComplexEqual(const BcdComplex* a, const BcdComplex* b);
bool BcdComplexIsZero(const BcdComplex* a);
bool BcdComplexHasUndefinedPart(const BcdComplex* a);
// |p| >= |q| for finite reals.
bool BcdMagnitudeAtLeast(const BcdReal* p, const BcdReal* q);
// out := |x| (kind 3 and -1 become 1, -2 becomes 2).
void BcdAbsCopy(const BcdReal* x, BcdReal* out);

// ---------------------------------------------------------------------------------------------
// Elementary functions

int ComplexExp(const BcdComplex* z, BcdComplex* out, int mode);
// Principal logarithm; z = 0: real part minus infinity, imaginary part 0, status 9. Otherwise the
// status of the final halving.
int ComplexLn(const BcdComplex* z, BcdComplex* out, int mode);
int ComplexLog10(const BcdComplex* z, BcdComplex* out, int mode);
// 10^z = e^(z ln 10).
int ComplexAlog(const BcdComplex* z, BcdComplex* out, int mode);
// z^w, principal value. 0^w: 0 for re w > 0; the huge value with status 4 for a real w < 0;
// undefined with status 56 otherwise.
int ComplexPow(const BcdComplex* z, const BcdComplex* w, BcdComplex* out, int mode);
int ComplexPowReal(const BcdComplex* z, const BcdReal* r, BcdComplex* out, int mode);
int RealPowComplex(const BcdReal* r, const BcdComplex* w, BcdComplex* out, int mode);
// z^(1/n).
int ComplexNthRoot(const BcdComplex* z, const BcdComplex* n, BcdComplex* out, int mode);
// Principal square root (real part >= 0).
int ComplexSqrt(const BcdComplex* z, BcdComplex* out);

int ComplexSin(const BcdComplex* z, BcdComplex* out, int mode);
int ComplexCos(const BcdComplex* z, BcdComplex* out, int mode);
// tan z (isTan 1) or cot z (isTan 0); cot is 0 where tan has a pole.
int ComplexTanCot(const BcdComplex* z, BcdComplex* out, int mode, int isTan);
int ComplexSinh(const BcdComplex* z, BcdComplex* out, int mode);
int ComplexCosh(const BcdComplex* z, BcdComplex* out, int mode);
int ComplexTanh(const BcdComplex* z, BcdComplex* out, int mode);

// acos z and asin z; either output may be null. Status 0.
int ComplexAsinAcos(const BcdComplex* z, BcdComplex* outAcos, BcdComplex* outAsin, int mode);
int ComplexAtan(const BcdComplex* z, BcdComplex* out, int mode);
int ComplexAtanh(const BcdComplex* z, BcdComplex* out, int mode);
// acot z = atan(1/z); acot 0 is the quarter turn.
int ComplexAcot(const BcdComplex* z, BcdComplex* out, int mode);
int ComplexAcosh(const BcdComplex* z, BcdComplex* out, int mode);
// asinh z = -i asin(i z), in place.
int ComplexAsinh(BcdComplex* z, int mode);
