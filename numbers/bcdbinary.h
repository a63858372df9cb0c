// Mantissa arithmetic on binary integers: a 15-digit BCD mantissa is read as a 64-bit integer,
// the exact product, quotient or root is formed in 64/128-bit binary and written back as BCD.
// Each routine returns the digits the engine's long-hand methods produce, for decimal mantissas
// with a zero carry nibble.
#pragma once

#include <cstdint>

// The value of 16 BCD nibbles.
uint64_t BcdNibblesToBinary(uint64_t bcd);
// n < 10^16 as 16 BCD nibbles.
uint64_t BinaryToBcdNibbles(uint64_t n);

// floor(a x b / 10^14) as 16 nibbles (the carry nibble may be set); *lost when the 14 dropped
// digits were not all zero.
uint64_t BcdMantissaProduct(uint64_t a, uint64_t b, bool* lost);
// 15 quotient digits of dividend / divisor for divisor <= dividend < 10 x divisor:
// floor(dividend x 10^14 / divisor); *remainderNonzero when the division was not exact.
uint64_t BcdMantissaQuotient(uint64_t dividend, uint64_t divisor, bool* remainderNonzero);
// The 15-digit truncated square root of m x 10^14, or of m x 10^15 when oddExponent;
// *inexact when the root is not exact.
uint64_t BcdMantissaSqrt(uint64_t m, bool oddExponent, bool* inexact);

// The 32-nibble fixed-point words of the logarithm, exponential and circular code.
using BcdWideWord = unsigned __int128;

// a times the low `digits` digits of b, shifted right `shift` digits (truncated), mod 10^32.
BcdWideWord BcdWideProduct(BcdWideWord a, BcdWideWord b, int digits, int shift);
// floor(num x 10^digits / den) as BCD nibbles, for num < 10 x den, den < 10^31 and a quotient
// below 10^32; *remainderNonzero when the division was not exact.
BcdWideWord BcdWideQuotient(BcdWideWord num, BcdWideWord den, int digits, bool* remainderNonzero);
