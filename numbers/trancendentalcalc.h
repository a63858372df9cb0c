// Square root, logarithms, exponentials and powers on BcdReal, with the inner adder and the
// digit primitives that the circular, hyperbolic and integer functions share.
//
// The Bcd* functions keep 15 digits and return an engine status (BcdStatus); the Real* functions
// are the command-level forms: the same computation, then BcdRound12 with its status. Every
// output may be the same record as an input. Nothing here allocates.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

// ---------------------------------------------------------------------------------------------
// Constants

// ln(1 + 10^-k) to 15 significant digits, k = 0 ... 7: the steps of pseudo-division.
extern const BcdReal kBcdLnSteps[8];
// ln 10 = 2.30258509299405 (15 digits).
extern const BcdReal kBcdLn10;

// 32 BCD digits in four words, least significant word first: argument reduction and the
// exponent split work at this width.
struct WideMantissa {
  uint32_t words[4];
};
// ln 10 = 2.302585092994045684 with the digit 2 in nibble 31 (the remaining digits zero).
extern const WideMantissa kWideLn10;

// One digit left (the top digit is lost) or right (the last digit is lost).
void WideShiftLeftDigit(WideMantissa* v);
void WideShiftRightDigit(WideMantissa* v);
// v := v - c when c <= v, returning 0; returns 1 and leaves v alone when c > v.
int WideCompareSubtract(const WideMantissa* c, WideMantissa* v);

// ---------------------------------------------------------------------------------------------
// Digit primitives

// m + 1 with decimal carry (16 nibbles; a carry out of the top nibble is lost).
uint64_t BcdIncrement64(uint64_t m);
// n (0 ... 99999999) as eight packed BCD digits; larger values give all ones.
uint32_t BinToBcd8(uint32_t n);

// ---------------------------------------------------------------------------------------------
// Inner adder

// a + b for finite a, b: the smaller magnitude is shifted right (with a round-up of the last
// kept digit when subtracting and digits were lost). Returns the lost-digit flag. mode is kept
// for the callers' bookkeeping and does not change the result.
int BcdAddSticky(const BcdReal* a, const BcdReal* b, BcdReal* out, int mode);
// BcdAddSticky with the special values: undefined wins, one infinity wins, inf + (-inf) is
// undefined, two equal infinities give the left one. Special cases return 0.
int BcdAddSpecial(const BcdReal* a, const BcdReal* b, BcdReal* out, int mode);

// ---------------------------------------------------------------------------------------------
// Full-precision functions (15 digits)

// Square root, digit by digit; exact results have status 0. x < 0: undefined, status 8.
int BcdSqrt(const BcdReal* x, BcdReal* out);
// ln x; ln 1 = +0 exactly; x = 0: minus infinity, status 9; x < 0: undefined, status 10.
int BcdLn(const BcdReal* x, BcdReal* out);
// Logarithm core for finite x: ln x (onePlus 0) or ln(1 + x) (onePlus 1), with the domain
// statuses of BcdLn.
int BcdLnCore(const BcdReal* x, BcdReal* out, int onePlus);
// ln(1 + x), 1 + x never rounded for small x; x = -1: minus infinity, status 9; x < -1: status 10.
int BcdLnp1(const BcdReal* x, BcdReal* out);
// log10 x for finite x > 0 (other values through BcdLog10Special); powers of ten are exact.
int BcdLog10(const BcdReal* x, BcdReal* out);
// log10 with the special values: undefined and +inf copied, 0 -> -inf status 9, x < 0 status 10.
int BcdLog10Special(const BcdReal* x, BcdReal* out);
// e^x.
int BcdExp(const BcdReal* x, BcdReal* out);
// e^x and e^x - 1 together; either output may be null. -inf gives +0 and -1.
int BcdExpExpm1(const BcdReal* x, BcdReal* outExp, BcdReal* outExpm1);
// The shared core of the two above for finite x; either output may be null. Beyond the working
// range e^x is the huge value 9.99999999999999E49999 (kind 1) or +0.
int BcdExpCore(const BcdReal* x, BcdReal* outExp, BcdReal* outExpm1);

inline constexpr int POW_SPECIAL_VALUES = 1;  // apply the special-value rules
inline constexpr int POW_ZERO_ZERO_ERROR = 2; // 0^0 is undefined with status 56 (else 1)

// x^y. Exact for integer powers of powers of ten; statuses 4, 13-17, 31 and 56 as the rules.
int BcdPow(const BcdReal* x, const BcdReal* y, BcdReal* out, int flags);

// ---------------------------------------------------------------------------------------------
// Command-level functions: the function above, then BcdRound12(status, out, 0).

int RealSqrt(const BcdReal* x, BcdReal* out);   // √
int RealLn(const BcdReal* x, BcdReal* out);     // LN
int RealLnp1(const BcdReal* x, BcdReal* out);   // LNP1; a status above 1 is returned unrounded
int RealLog(const BcdReal* x, BcdReal* out);    // LOG
int RealExp(const BcdReal* x, BcdReal* out);    // EXP
// EXPM1 (and e^x beside it when outExp is given); a status of 2 or more is returned at once.
int RealExpm1(const BcdReal* x, BcdReal* outExp, BcdReal* outExpm1);
int RealExpCore(const BcdReal* x, BcdReal* out);  // e^x for the power operator
int RealAlog(const BcdReal* x, BcdReal* out);     // ALOG: 10^x, exact for integer x
int RealPow(const BcdReal* x, const BcdReal* y, BcdReal* out);  // ^ and .^ (0^0 an error)
int RealInverse(const BcdReal* x, BcdReal* out);  // 1 / x
int RealMulRounded(const BcdReal* a, const BcdReal* b, BcdReal* out);

// ---------------------------------------------------------------------------------------------
// The engine's 31-digit BCD fixed point, shared with the factorial and gamma code: a 128-bit word
// of 32 nibbles whose top nibble stays free between operations. Not for use outside numbers/.

namespace bcdwide {

using Wide = unsigned __int128;

constexpr Wide MakeWide(uint64_t hi, uint64_t lo) { return (static_cast<Wide>(hi) << 64) | lo; }
inline constexpr Wide kWideSixes = MakeWide(0x6666666666666666ull, 0x6666666666666666ull);
inline constexpr Wide kWideNibbleLows = MakeWide(0x1111111111111111ull, 0x1111111111111111ull);
inline constexpr Wide kOne30 = static_cast<Wide>(1) << 120;    // 1 at scale 30
inline constexpr Wide kTenth30 = static_cast<Wide>(1) << 116;  // 0.1 at scale 30
// 2.302585092994045684 (19 digits) at scales 24, 25 and 30.
inline constexpr Wide kLn10Digits = MakeWide(0x230ull, 0x2585092994045684ull);
inline constexpr Wide kLn10At24 = kLn10Digits << 24;
inline constexpr Wide kLn10At25 = kLn10Digits << 28;
inline constexpr Wide kLn10At30 = kLn10Digits << 48;

// Decimal a + b (the carry out of the top nibble is lost).
inline Wide WAdd(Wide a, Wide b) {
  const Wide t1 = a + kWideSixes;
  const Wide t2 = t1 + b;
  const bool topCarry = t2 < t1;
  const Wide carries = t2 ^ t1 ^ b;  // carry into each bit
  Wide noCarry = (~carries & (kWideNibbleLows << 4)) >> 4;
  if (!topCarry) noCarry |= static_cast<Wide>(1) << 124;
  return t2 - noCarry * 6;
}
// Decimal a - b for a >= b.
inline Wide WSub(Wide a, Wide b) {
  const Wide d = a - b;
  const Wide borrows = (a ^ b ^ d) & (kWideNibbleLows << 4);
  return d - (borrows >> 4) * 6;
}
inline Wide WShl(Wide w, int n) { return n <= 0 ? w : n >= 32 ? 0 : w << (4 * n); }
inline Wide WShr(Wide w, int n) { return n <= 0 ? w : n >= 32 ? 0 : w >> (4 * n); }
// Left by n digits (right by -n, truncating).
inline Wide WShift(Wide w, int n) { return n >= 0 ? WShl(w, n) : WShr(w, -n); }
// Whether shifting right n digits drops a nonzero digit.
inline bool WLost(Wide w, int n) {
  if (n <= 0) return false;
  if (n >= 32) return w != 0;
  return (w & ((static_cast<Wide>(1) << (4 * n)) - 1)) != 0;
}
// Number of digits up to the highest nonzero one (0 for zero).
inline int WDigits(Wide w) {
  const uint64_t hi = static_cast<uint64_t>(w >> 64), lo = static_cast<uint64_t>(w);
  if (hi) return (128 - __builtin_clzll(hi) + 3) / 4;
  if (lo) return (64 - __builtin_clzll(lo) + 3) / 4;
  return 0;
}
// w times one digit, by doubling and adding.
inline Wide WMulDigit(Wide w, int d) {
  Wide r = 0;
  for (;;) {
    if (d & 1) r = WAdd(r, w);
    d >>= 1;
    if (!d) return r;
    w = WAdd(w, w);
  }
}
// w times a binary integer n <= 99999999, digit by digit.
Wide WMulSmall(Wide w, uint32_t n);
// a times the low nb digits of b, shifted right nb - 1 digits as it goes: about a b / 10^(nb-1).
Wide WMulWide(Wide a, Wide b, int nb);
// The BCD integer w (at most 18 digits) in binary.
int64_t WToInt(Wide w);
// floor(num / den x 10^digits) for num < den.
Wide WDivFraction(Wide num, Wide den, int digits);
// The same one digit at a time, whose shifts drop the digit that leaves the word.
Wide WDivFractionLongHand(Wide num, Wide den, int digits);

// A signed fixed-point value mag / 10^scale.
struct Fixed {
  Wide mag;
  int scale;
  bool neg;
  bool spare;
};

// Writes a finite result: kind by sign, the type byte's high nibble 0x1, the count kept.
inline void SetFinite(BcdReal* out, bool negative, int32_t exponent, uint64_t mantissa) {
  out->kind = negative ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE;
  out->typeByte = static_cast<uint8_t>((out->typeByte & 0x0F) | 0x10);
  out->exponent = exponent;
  out->mantissa = mantissa;
}
// mag / 10^scale truncated to 15 digits; returns 1 when a nonzero digit was dropped.
int WideToBcd(Wide mag, int scale, bool negative, BcdReal* out);
int WideToBcd(const Fixed& v, BcdReal* out);
// num / den (same scale) to 15 digits, truncated; returns 1 when the remainder is nonzero.
int WDivToBcd(Wide num, Wide den, bool negative, BcdReal* out);
// |x| at the given scale (truncated when it does not reach that far).
Wide BcdToWide(const BcdReal* x, int scale);

// r^2 / 2 and r^3 / divisor at scale 30 through 15-digit steps: the series terms of a residual
// r below 10^-7.
void SeriesTerms(Wide r, const BcdReal& divisor, Wide* half, Wide* cube);

// ln x for finite x > 0; *exact (optional) is set for powers of ten.
Fixed LnFinitePositive(const BcdReal* x, bool* exact);
// e^r - 1 = v and e^r = 1 + v (scale 30) for 0 <= r < ln 10 at scale 30.
void ExpOfReduced(Wide r, Wide* v, Wide* e);
// e^t and e^t - 1 (either output may be null); returns the status.
int ExpOfFixed(const Fixed& t, BcdReal* outExp, BcdReal* outExpm1);

// The same fixed point with the digits held as one binary integer (below 10^32) instead of
// nibbles: the logarithm, exponential and power work on these and give the same digits.
struct FixedValue {
  Wide value;
  int scale;
  bool neg;
};
// value / 10^scale truncated to 15 digits; returns 1 when a nonzero digit was dropped.
int ValueToBcd(Wide value, int scale, bool negative, BcdReal* out);
// num / den (same scale) to 15 digits, truncated, as WDivToBcd.
int ValueDivToBcd(Wide num, Wide den, bool negative, BcdReal* out);
void SeriesTermsOfValue(Wide r, const BcdReal& divisor, Wide* half, Wide* cube);
FixedValue LnFiniteValue(const BcdReal* x, bool* exact);
void ExpOfReducedValue(Wide r, Wide* v, Wide* e);
int ExpOfFixedValue(const FixedValue& t, BcdReal* outExp, BcdReal* outExpm1);

}  // namespace bcdwide
