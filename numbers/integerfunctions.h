// Factorial and gamma, combinations and permutations, MOD, the n-th root, digit rounding,
// integer and fractional parts, floor and ceiling, and the saturating conversions of a real to
// machine integers.
//
// Bcd* functions keep 15 digits and return an engine status (BcdStatus); Real* functions round
// with BcdRound12 at the end. Outputs may alias inputs. Nothing here allocates.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "numbers/packed.h"

// 253.119055437: the largest argument whose factorial stays below MAXREAL.
extern const BcdReal kBcdFactorialLimit;

// x! = Γ(x + 1), rounded to 12 digits. Integers 0 ... 253 are the exact product rounded once;
// negative integers give the infinity kind by parity (exponent 499, 12 nines); x above the
// limit gives MAXREAL; a non-integer below -253 gives +0.
int BcdFactorial(const BcdReal* x, BcdReal* out);
// In place: x! for x of at least 6, by Stirling's series with a continued-fraction correction.
int BcdStirlingFactorial(BcdReal* x);

inline constexpr int COMB = 0;
inline constexpr int PERM = 1;
// COMB(n, k) (isPerm 0) or PERM(n, k) (isPerm 1), rounded; k is the leading operand. Negative,
// non-integer or n >= 10^12 operands: undefined, status 24.
int RealCombPerm(const BcdReal* k, const BcdReal* n, BcdReal* out, int isPerm);

// x MOD y, floored: the result has y's sign. Non-finite operands give undefined; y = 0 gives x.
int BcdMod(const BcdReal* x, const BcdReal* y, BcdReal* out);
int RealMod(const BcdReal* x, const BcdReal* y, BcdReal* out);
// MOD of two CAS floats, rounded to 12 digits.
CasFloat CasFloatMod(CasFloat a, CasFloat b);

// n-th root with the special values (status 18 for infinite operands that have no root).
int BcdNthRootSpecial(const BcdReal* x, const BcdReal* n, BcdReal* out);
// n-th root for finite x and n; an even or non-integer root of a negative x gives status 17.
int BcdNthRoot(const BcdReal* x, const BcdReal* n, BcdReal* out);
int RealNthRoot(const BcdReal* x, const BcdReal* n, BcdReal* out);

// BcdRoundDigits with truncation (TRUNCATE, and the integer step of RANDINT and RANDMAT).
int BcdTruncateDigits(const BcdReal* x, int n, BcdReal* out, int flags);

// IP: truncation toward zero (IP(-0.5) = +0); non-finite values are copied.
void BcdIntPart(const BcdReal* x, BcdReal* out);
// FP: x - IP(x) with x's sign; infinities give +0, undefined stays undefined.
void BcdFracPart(const BcdReal* x, BcdReal* out);
// Largest integer not above x; smallest integer not below x. Non-finite values are copied.
void BcdFloor(const BcdReal* x, BcdReal* out);
void BcdCeiling(const BcdReal* x, BcdReal* out);

// Below 1 (and undefined) -> 0; 65536 or more -> 65535; otherwise the integer part.
uint16_t BcdToUInt16(const BcdReal* x);
// Undefined and -inf -> 0; +inf -> 65535; otherwise BcdToUInt16.
uint16_t BcdToUInt16Special(const BcdReal* x);
// The magnitude's integer part, plus one when fraction digits are nonzero, with x's sign;
// saturates beyond 32 bits.
int32_t BcdToIntAwayFromZero(const BcdReal* x);
// The floor of x as a saturated 32-bit integer (undefined and -inf the smallest).
int32_t BcdToIntFloor(const BcdReal* x);
// The signed 12-bit exponent of a PackedReal's low word.
int32_t PackedExponent(uint32_t word);
