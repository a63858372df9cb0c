// The decimal number engine's base: the 16-byte BcdReal, its kinds, rounding to 12 digits, the
// engine statuses, the constant table, the four operations, floor division and the comparisons.
//
// Every function takes pointers to records; an output may be the same record as an input (both
// operands are read before the result is written). Nothing here allocates. Full-precision
// operations keep 15 digits; the *Round wrappers round once with BcdRound12 at the end.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// The record

// d14.d13...d0 x 10^exponent. The leading four bytes are the value header of a real value object.
struct BcdReal {
  uint16_t refCount;  // value header count; the engine never reads or changes it
  uint8_t typeByte;   // low 4 bits value type code, 0x10 heap flag, 0x20 show as degree-minute-second
  int8_t kind;        // BCD_KIND_*
  int32_t exponent;   // decimal exponent of the leading digit d14
  uint64_t mantissa;  // 16 BCD nibbles: bits 60-63 carry nibble, 56-59 d14 ... 0-3 d0 (d2-d0 guard)
};
static_assert(sizeof(BcdReal) == 16);
static_assert(offsetof(BcdReal, refCount) == 0);
static_assert(offsetof(BcdReal, typeByte) == 2);
static_assert(offsetof(BcdReal, kind) == 3);
static_assert(offsetof(BcdReal, exponent) == 4);
static_assert(offsetof(BcdReal, mantissa) == 8);

// Kinds.
inline constexpr int8_t BCD_KIND_UNDEFINED = 0;       // the engine's not-a-number
inline constexpr int8_t BCD_KIND_POSITIVE = 1;        // positive finite, and zero
inline constexpr int8_t BCD_KIND_NEGATIVE = -1;       // negative finite
inline constexpr int8_t BCD_KIND_PLUS_INFINITY = 2;
inline constexpr int8_t BCD_KIND_MINUS_INFINITY = -2;
inline constexpr int8_t BCD_KIND_RESERVED = 3;        // image of packed kind nibble 7; never produced

// Ranges: the working range during a computation, the user range after BcdRound12.
inline constexpr int32_t BCD_WORKING_EXPONENT_MAX = 49999;
inline constexpr int32_t BCD_WORKING_EXPONENT_MIN = -49999;
inline constexpr int32_t BCD_USER_EXPONENT_MAX = 499;
inline constexpr int32_t BCD_USER_EXPONENT_MIN = -499;

// Mantissa words.
inline constexpr uint64_t BCD_CARRY_NIBBLE = 0xF000000000000000ull;
inline constexpr uint64_t BCD_ONE_MANTISSA = 0x0100000000000000ull;     // 1.00000000000000
inline constexpr uint64_t BCD_NINES_15 = 0x0999999999999999ull;         // 9.99999999999999
inline constexpr uint64_t BCD_NINES_12 = 0x0999999999999000ull;         // 9.99999999999
inline constexpr uint64_t BCD_GUARD_MASK = 0x0000000000000FFFull;       // d2 d1 d0

// Engine statuses, numbered like the language's error codes so that a status of 2 or more
// becomes the error of the same number.
enum BcdStatus : int {
  BCD_EXACT = 0,             // exact, or no condition
  BCD_INEXACT = 1,           // nonzero digits lost; as an input to BcdRound12 the sticky flag
  BCD_DIVIDE_BY_ZERO = 4,    // nonzero divided by zero
  BCD_ZERO_BY_ZERO = 5,      // zero divided by zero
  BCD_INFINITY_TIMES_ZERO = 6,
  BCD_INFINITY_BY_INFINITY = 7,
  // Elementary, circular and integer functions.
  BCD_SQRT_NEGATIVE = 8,          // "Error: √(X<0)"
  BCD_LN_ZERO = 9,                // "Error: LN(0)"
  BCD_LN_NEGATIVE = 10,           // "Error: LN(X<0)"
  BCD_ATRIG_DOMAIN = 12,          // "Error: atrig(X>1)"
  BCD_ONE_POW_INFINITY = 13,      // "Error: 1^∞"
  BCD_NEGATIVE_POW_INFINITY = 14, // "Error: (X<0)^∞"
  BCD_INFINITY_POW_ZERO = 15,     // "Error: ∞^0"
  BCD_INFINITY_POW_NONINTEGER = 16,  // "Error: ∞^(∉Z)"
  BCD_NEGATIVE_POW_NONINTEGER = 17,  // "Error: (X<0)^(∉Z)"
  BCD_OUT_OF_BOUNDS = 18,         // "Error: Out of bounds"
  BCD_INVALID_INPUT = 24,         // "Error: Invalid input"
  BCD_INFINITE_RESULT = 31,       // "Error: ∞ result"
  BCD_UNDEFINED_RESULT = 56,      // "Error: Undefined result"
};

// BcdAdd's last argument: add (0) or subtract (1).
enum class Subtract : int { No = 0, Yes = 1 };

constexpr BcdReal MakeBcdReal(int8_t kind, int32_t exponent, uint64_t mantissa, uint8_t typeByte = 0) {
  return BcdReal{0, typeByte, kind, exponent, mantissa};
}

// ---------------------------------------------------------------------------------------------
// Constant table: one read-only block, reference count 0 and type byte 0 throughout (static
// real values, never counted or freed).

struct BcdConversionPair {
  uint64_t bcd;     // 4 x 16^k
  uint64_t binary;  // 4 x 10^k
};

struct BcdConstantTable {
  char texts[4][8];             // "NaN", "Inf", "+Inf", "-Inf"
  char16_t nanText[4];          // u"NaN"
  char16_t infText[4];          // u"Inf"
  char16_t plusInfText[8];      // u"+Inf"
  char16_t minusInfText[8];     // u"-Inf"
  BcdReal zero;                 // 0
  BcdReal minusOne;             // -1
  BcdReal one;                  // 1
  BcdReal two;                  // 2
  BcdReal sixty;                // 60
  BcdReal secondsPerHour;       // 3600
  BcdReal plusInfinity;         // kind 2, 49999, 15 nines
  BcdReal minusInfinity;        // kind -2, 49999, 15 nines
  BcdReal largestWorking;       // 9.99999999999999E49999
  BcdReal smallestWorking;      // 1E-49999
  BcdReal minusLargestWorking;  // -9.99999999999999E49999
  BcdReal minusSmallestWorking; // -1E-49999
  BcdReal undefined;            // all zero
  BcdReal maxReal;              // MAXREAL 9.99999999999E499
  BcdReal minReal;              // 1E-499
  BcdReal minNormalDouble;      // 2.22507385850720E-308
  BcdReal log10Of2;             // 0.301029995664
  BcdConversionPair int64Pairs[8];  // k = 15 down to 8
  BcdReal half;                 // 0.5
  BcdReal oneAndHalf;           // 1.5
  BcdReal minusTwo;
  BcdReal three;
  BcdReal minusThree;
  BcdReal four;
  BcdReal five;
  BcdReal six;
  BcdReal seven;
  BcdReal eight;
  BcdReal nine;
  BcdReal minusFour;
  BcdReal minusFive;
  BcdReal minusSix;
  BcdReal minusSeven;
  BcdReal minusEight;
  BcdReal minusNine;
  BcdReal minusTen;
  BcdReal ten;
  BcdReal eleven;
  BcdReal fifty;
  BcdReal undefinedExponentOne;  // kind 0, exponent 1
  BcdReal belowMaxReal;          // 9.99999999999E498
  BcdReal plusInfinityUser;      // kind 2, 499, 12 nines
  BcdReal minusInfinityUser;     // kind -2, 499, 12 nines
  BcdReal minusMaxReal;          // -9.99999999999E499
};

extern const BcdConstantTable kBcdConstants;

// Short names for the constants most code needs (references into kBcdConstants).
extern const BcdReal& kBcdZero;
extern const BcdReal& kBcdOne;
extern const BcdReal& kBcdMinusOne;
extern const BcdReal& kBcdTwo;
extern const BcdReal& kBcdHalfConstant;     // 0.5
extern const BcdReal& kBcdTen;
extern const BcdReal& kBcdPlusInfinity;
extern const BcdReal& kBcdMinusInfinity;
extern const BcdReal& kBcdUndefined;
extern const BcdReal& kBcdMaxReal;          // MAXREAL

// ---------------------------------------------------------------------------------------------
// Byte image: the stored form of a real value (little-endian, 16 bytes).

void BcdRealToBytes(const BcdReal* x, uint8_t bytes[16]);
BcdReal BcdRealFromBytes(const uint8_t bytes[16]);

// ---------------------------------------------------------------------------------------------
// Rounding, normalisation, copies

// Rounds x in place to 12 digits, half to even with status as the sticky flag; clamps the
// exponent to +-499 (9.99999999999E499) or flushes to +0. Returns status, or 1 if rounded up.
// keepTypeFlags 0: the type byte's high nibble becomes 0x1; nonzero: the type byte is kept.
int BcdRound12(int status, BcdReal* x, int keepTypeFlags);
// Brings a finite result into normal form (carry nibble absorbed, leading digit nonzero);
// working-range overflow gives the infinity kind, underflow +0. Returns 1 if a nonzero digit
// was shifted out, else status.
int BcdNormalize(int status, BcdReal* x);
// dst := src rounded by BcdRound12 with status 0; returns the rounding status.
int BcdRoundCopy(BcdReal* dst, const BcdReal* src);
// BcdRound12(status, ..., 0) on n consecutive records; returns the last result (status if n <= 0).
int BcdRoundArray(int status, BcdReal* array, int n);
// Copies all 16 bytes.
void BcdCopy(BcdReal* dst, const BcdReal* src);

// Kind tests, inline as every operation starts with them.
inline bool BcdIsFinite(const BcdReal* x) {  // kind 1, -1 or 3
  return x->kind == BCD_KIND_POSITIVE || x->kind == BCD_KIND_NEGATIVE || x->kind == BCD_KIND_RESERVED;
}
inline bool BcdIsUndefined(const BcdReal* x) { return x->kind == BCD_KIND_UNDEFINED; }
// Kind 1 and the high mantissa word zero.
inline bool BcdIsZero(const BcdReal* x) { return x->kind == BCD_KIND_POSITIVE && (x->mantissa >> 32) == 0; }
inline bool BcdIsInfinite(const BcdReal* x) {  // kind 2 or -2
  return x->kind == BCD_KIND_PLUS_INFINITY || x->kind == BCD_KIND_MINUS_INFINITY;
}
inline bool BcdIsPlusInfinity(const BcdReal* x) { return x->kind == BCD_KIND_PLUS_INFINITY; }
inline bool BcdIsMinusInfinity(const BcdReal* x) { return x->kind == BCD_KIND_MINUS_INFINITY; }

// Sign and scale, in place.
void BcdNegate(BcdReal* x);         // kind 3 -> 1, then negates the kind unless x is zero
void BcdNegateInPlace(BcdReal* x);  // negates the kind unless x is zero (kind 3 not special)
void BcdAbs(BcdReal* x);            // kind 3 -> 1, -1 -> 1, -2 -> 2
void BcdTimes100(BcdReal* x);       // finite nonzero only: exponent + 2; above 49999 -> signed infinity
void BcdDiv100(BcdReal* x);         // finite nonzero only: exponent - 2; below -49999 -> +0

// ---------------------------------------------------------------------------------------------
// Arithmetic (15-digit results, normalised, not rounded to 12 digits)

// a + b, or a - b with Subtract::Yes; special values: inf - inf undefined. Status 0 or 1.
int BcdAdd(const BcdReal* a, const BcdReal* b, BcdReal* out, Subtract subtract);
int BcdSub(const BcdReal* a, const BcdReal* b, BcdReal* out);
// Finite core of BcdAdd: the smaller operand is pre-rounded half up when aligned (no sticky);
// status 1 only when normalisation dropped a nonzero digit or an operand was wholly lost.
int BcdAddFinite(const BcdReal* a, const BcdReal* b, BcdReal* out, Subtract subtract);
int BcdSubFinite(const BcdReal* a, const BcdReal* b, BcdReal* out);
// a x b; inf x 0 undefined with status 6. Status 0, 1 or 6.
int BcdMul(const BcdReal* a, const BcdReal* b, BcdReal* out);
// Finite product, not yet normalised (may carry into the carry nibble); 1 when a nonzero digit
// was dropped, else 0.
int BcdMulFinite(const BcdReal* a, const BcdReal* b, BcdReal* out);
// BcdMulFinite then BcdNormalize: the 15-digit product. Status 0 or 1.
int BcdMulFiniteNormalized(const BcdReal* a, const BcdReal* b, BcdReal* out);
// a / b. Status 0, 1, 4 (x/0: signed infinity), 5 (0/0: undefined) or 7 (inf/inf: undefined).
int BcdDiv(const BcdReal* a, const BcdReal* b, BcdReal* out);
// Finite core of BcdDiv: 15 quotient digits, sticky from the remainder. Status 0, 1, 4 or 5.
int BcdDivFinite(const BcdReal* a, const BcdReal* b, BcdReal* out);
// 2x; infinities copied, undefined gives undefined. Status 1 when a digit was lost, else 0.
int BcdDouble(const BcdReal* x, BcdReal* out);
// x / 2; infinities copied, undefined gives undefined. Status 1 when a digit was lost, else 0.
int BcdHalf(const BcdReal* x, BcdReal* out);
// Floor division of finite values: a = quotient x b + remainder, remainder with b's sign.
// Status 0, or 4 when b is zero (quotient +inf, remainder a).
int BcdDivMod(const BcdReal* a, const BcdReal* b, BcdReal* quotient, BcdReal* remainder);

// ---------------------------------------------------------------------------------------------
// Comparisons (false whenever an operand is undefined, except as noted)

bool BcdLess(const BcdReal* a, const BcdReal* b);          // a < b
bool BcdLessEqual(const BcdReal* a, const BcdReal* b);     // a <= b
bool BcdGreater(const BcdReal* a, const BcdReal* b);       // BcdLess(b, a)
bool BcdGreaterEqual(const BcdReal* a, const BcdReal* b);  // BcdLessEqual(b, a)
// Both defined and different in kind, exponent or mantissa (two infinities: in kind).
bool BcdNotEqual(const BcdReal* a, const BcdReal* b);
// a defined and the same kind, exponent and mantissa as b (two infinities: the same kind).
bool BcdSameValue(const BcdReal* a, const BcdReal* b);
// |x| < |y| for finite values.
bool BcdCompareMagnitude(const BcdReal* x, const BcdReal* y);
// |x| <= |y| for finite values.
bool BcdMagnitudeLessEqual(const BcdReal* x, const BcdReal* y);
// Neither undefined and the sign bits of the kinds agree (1, 2, 3 positive; -1, -2 negative).
bool BcdSameSign(const BcdReal* a, const BcdReal* b);

// ---------------------------------------------------------------------------------------------
// Digit primitives on 64-bit words of 16 BCD nibbles

// Decimal x + y; a carry out of the top nibble is lost (callers keep it zero).
uint64_t BcdAddDigits64(uint64_t x, uint64_t y);
// Decimal x - y for x >= y (note the argument order).
uint64_t BcdSubDigits64(uint64_t y, uint64_t x);
// x shifted right n digits, rounded half up on the most significant digit shifted out only.
uint64_t BcdShiftRightDigits(uint64_t x, int n);
// 15-digit mantissa m times one digit d (0-9), by doubling and adding.
uint64_t BcdMulDigit(uint64_t m, int d);
// Long division by repeated subtraction: 15 quotient digits returned, the remainder left in
// *dividend. Needs divisor <= *dividend < 10 x divisor.
uint64_t BcdDivMantissa(uint64_t* dividend, uint64_t divisor);
// m shifted right n digits, adding one to the last kept digit when a nonzero digit went out.
uint64_t BcdShiftRightSticky(uint64_t m, int n);

// ---------------------------------------------------------------------------------------------
// Wrappers: "round" means BcdRound12(status, out, 0), whose status is returned.

int BcdAddRound(const BcdReal* a, const BcdReal* b, BcdReal* out);
int BcdSubRound(const BcdReal* a, const BcdReal* b, BcdReal* out);
int BcdMulRound(const BcdReal* a, const BcdReal* b, BcdReal* out);
int BcdDivRound(const BcdReal* a, const BcdReal* b, BcdReal* out);
int BcdSquare(const BcdReal* a, BcdReal* out);          // a x a, rounded
int BcdAddAssign(BcdReal* x, const BcdReal* a);         // x := x + a, rounded
int BcdAddAssignExact(BcdReal* x, const BcdReal* a);    // x := x + a, not rounded
int BcdMulAssign(BcdReal* x, const BcdReal* a);         // x := x x a, rounded
int BcdDivAssign(BcdReal* x, const BcdReal* a);         // x := x / a, rounded
// Unrounded results by value (status dropped).
BcdReal BcdAddValue(const BcdReal* a, const BcdReal* b);
BcdReal BcdSubValue(const BcdReal* a, const BcdReal* b);
BcdReal BcdMulValue(const BcdReal* a, const BcdReal* b);
BcdReal BcdDivValue(const BcdReal* a, const BcdReal* b);
// Unrounded product / difference through a pointer; returns the operation's status.
int BcdMulInto(BcdReal* out, const BcdReal* a, const BcdReal* b);
int BcdSubInto(BcdReal* out, const BcdReal* a, const BcdReal* b);
// pair[1] - pair[0] (an interval's width), unrounded; returns BcdSub's status.
int BcdPairWidth(BcdReal* out, const BcdReal* pair);
// BcdToInt((a - b) / c), unrounded: the number of steps of size c from b to a.
int32_t BcdStepCount(const BcdReal* a, const BcdReal* b, const BcdReal* c);
// out := x when y is undefined or y < x, else y.
void BcdMaxDefined(const BcdReal* x, const BcdReal* y, BcdReal* out);
// out := a when b is undefined or a < b, else b.
void BcdMin(const BcdReal* a, const BcdReal* b, BcdReal* out);
// out := x, then BcdNegate on the copy.
void BcdNegateCopy(const BcdReal* x, BcdReal* out);
// Undefined x and |x| < 9.999999999995E499 rounded to 12 digits; anything else becomes the
// infinity of x's sign in the form exponent 499, 12 nines.
BcdReal BcdRoundOrInfinity(const BcdReal* x);
BcdReal BcdHalfValue(const BcdReal* x);
BcdReal BcdNegateValue(const BcdReal* x);
// n < 2: the operation succeeded (exact or inexact).
bool StatusIsSuccess(int n);
bool BcdIsNonNegativeInteger(const BcdReal* x);     // BcdIsInteger and kind 1 or 3
bool BcdIsPositiveFiniteInteger(const BcdReal* x);  // BcdIsInteger, 0 < x, not +inf
bool BcdIsIntegerAboveOne(const BcdReal* x);        // BcdIsInteger, 1 < x, not +inf

// ---------------------------------------------------------------------------------------------
// Integer tests

// True for finite integers and both infinities; false for undefined.
bool BcdIsInteger(const BcdReal* x);
// -1 when the units digit is odd, 1 otherwise (also non-integers and 15+ integer digits),
// 0 for undefined or infinite x.
int BcdParity(const BcdReal* x);

// ---------------------------------------------------------------------------------------------
// 32-bit integers

// out := n exactly (10 digits at most); 0 gives the zero constant.
void IntToBcd(int32_t n, BcdReal* out);
void BcdFromInt(BcdReal* out, int32_t n);
BcdReal IntToBcdValue(int32_t n);
// Truncates toward zero; saturates to 2147483647 / -2147483648 by sign. Undefined gives 0,
// +inf 2147483647, -inf -2147483648.
int32_t BcdToInt(const BcdReal* x);
// As BcdToInt, but undefined gives -2147483648.
int32_t BcdToIntSaturating(const BcdReal* x);
