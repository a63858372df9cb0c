// Conversions between BcdReal and machine numbers: 64-bit integers, IEEE doubles (also as an
// enclosing pair), scaling by powers of two, rounding to a number of digits, and the small
// exact fractions of the equation writer.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

struct IntervalNode;  // the equation writer's tree node (numbers/eqwnodehooks.h)

// ---------------------------------------------------------------------------------------------
// Integers (the 32-bit forms IntToBcd and BcdToInt live with the engine)

// Signed 64-bit (low, high words) to a real: 15 digits kept, each dropped digit rounded half up
// in turn. 0 gives the zero constant.
void Int64ToBcd(uint32_t low, uint32_t high, BcdReal* out);
void Int64ToBcd(int64_t value, BcdReal* out);
// Unsigned 64-bit to a real: reduced to 14 digits (each dropped digit rounded half up in turn),
// then rounded to 12 digits. Returns the rounding status.
int UInt64ToBcd(uint64_t value, BcdReal* out);
// Unsigned 32-bit to an exact real (kind 1); returns out.
BcdReal* UIntToBcd(uint32_t value, BcdReal* out);
// Truncates toward zero; exponent 18 with a mantissa of 9.22337203685476 or more, or above 18,
// saturates by sign. Undefined gives 0.
int64_t BcdToInt64(const BcdReal* x);
// The 16 BCD nibbles of a mantissa word (low, high halves) as a binary number.
uint64_t BcdDigitsToBinary(uint32_t low, uint32_t high);

// ---------------------------------------------------------------------------------------------
// Doubles

// IEEE bits to a real rounded to 12 digits: NaN undefined, infinities by sign, subnormals
// +-2.22507385850720E-308, zero +0.
void DoubleToBcd(uint64_t bits, BcdReal* out);
void DoubleToBcd(double value, BcdReal* out);
// Undefined NaN, +-infinity, zero +0.0; otherwise the 15 digits times a power of ten.
double BcdToDouble(const BcdReal* x);
// NaN with status 2 when the record is not a real value (type code nonzero); else status 0.
double BcdToDoubleChecked(const BcdReal* x, int* statusOut);
// 10^n by halving recursion, in the current rounding mode (n >= 0).
double PowerOfTenDouble(int n);

struct DoubleInterval {
  double lower;
  double upper;
};

// The pair of doubles lower <= x <= upper, each bound computed in its directed rounding mode;
// the caller's rounding mode is restored. Undefined gives two NaNs, an infinity two infinities.
void BcdToDoubleInterval(const BcdReal* x, double* lowerOut, double* upperOut);
// BcdToDoubleInterval into a DoubleInterval, with the floating-point mode saved and restored.
void InvokePreservingFpMode(DoubleInterval* out, const BcdReal* x);
// Signed 64-bit (low, high) as an enclosing pair; exact up to 2^53 in magnitude.
void Int64ToDoubleInterval(DoubleInterval* out, uint32_t low, uint32_t high);
// The exact form of a finite real with |x| < 2^32 for the equation writer: the constant of
// the signed integer m, or for m * 10^-k (1 <= k <= 21, trailing zeros dropped) the product
// 9(m, 2007(10^k)). Null otherwise, or when the equation writer's builders are not installed.
IntervalNode* BcdToExactRatio(const BcdReal* x);
// a when a < b, else b; and a when b < a, else b.
double MinDouble(double a, double b);
double MaxDouble(double a, double b);

// ---------------------------------------------------------------------------------------------
// Scaling and digit rounding

// out := x * 2^n by repeated squaring of 2 (or 0.5), then rounded to 12 digits with the sticky
// flag set. Returns the rounding status.
int BcdScalePow2(const BcdReal* x, int32_t n, BcdReal* out);

inline constexpr int ROUND_SIGNIFICANT = 1;  // n counts significant digits (else decimals)
inline constexpr int ROUND_TRUNCATE = 2;     // drop digits instead of rounding half up

// Rounds half up (or truncates) to n digits: significant digits with ROUND_SIGNIFICANT, else
// decimals. More than 14 digits leave x unchanged, fewer than 0 give +0. Carries no status (0).
int BcdRoundDigits(const BcdReal* x, int n, BcdReal* out, int flags);
// BcdRoundDigits with the same mode bits.
int RoundToDigits(const BcdReal* x, int n, BcdReal* out, int mode);

// ---------------------------------------------------------------------------------------------
// Exact fractions with 32-bit parts; every overflow gives the invalid fraction.

struct ExactFraction {
  uint32_t sign;         // 1 positive, 0 negative
  uint32_t numerator;
  uint32_t denominator;  // 0 marks an invalid fraction
};

inline constexpr ExactFraction kFractionInvalid{1, 0, 0};
inline constexpr ExactFraction kFractionZero{1, 0, 1};
inline constexpr ExactFraction kFractionOne{1, 1, 1};

bool FractionIsInvalid(const ExactFraction* f);
void FractionReduce(ExactFraction* f);
// Brings two valid fractions to a common denominator; false (both unchanged) on overflow.
bool FractionCommonDenominator(ExactFraction* a, ExactFraction* b);
void FractionAdd(ExactFraction* out, const ExactFraction* a, const ExactFraction* b);
void FractionMul(ExactFraction* out, const ExactFraction* a, const ExactFraction* b);
void FractionSquare(ExactFraction* out, uint32_t numerator, uint32_t denominator);
// Numerator and denominator exchanged; invalid for an invalid operand or a zero numerator.
void ExactFractionReciprocal(ExactFraction* out, const ExactFraction* a);
uint32_t Gcd32(uint32_t a, uint32_t b);
