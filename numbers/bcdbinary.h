// Mantissa arithmetic on binary integers: a 15-digit BCD mantissa is read as a 64-bit integer,
// the exact product, quotient or root is formed in 64/128-bit binary and written back as BCD.
// Each routine returns the digits the engine's long-hand methods produce, for decimal mantissas
// with a zero carry nibble.
#pragma once

#include <cmath>
#include <cstdint>

// The values of the high and low 8 of 16 BCD nibbles, as the two 32-bit halves of the result:
// pairs, then quads, then octets of digits combined at once.
inline uint64_t BcdNibblesToOctets(uint64_t bcd) {
  uint64_t x = (bcd & 0x0F0F0F0F0F0F0F0Full) + ((bcd >> 4) & 0x0F0F0F0F0F0F0F0Full) * 10;
  x = (x & 0x00FF00FF00FF00FFull) + ((x >> 8) & 0x00FF00FF00FF00FFull) * 100;
  return (x & 0x0000FFFF0000FFFFull) + ((x >> 16) & 0x0000FFFF0000FFFFull) * 10000;
}
// The value of 16 BCD nibbles.
inline uint64_t BcdNibblesToBinary(uint64_t bcd) {
  const uint64_t x = BcdNibblesToOctets(bcd);
  return (x & 0xFFFFFFFFull) + (x >> 32) * 100000000ull;
}
// n / d for a quotient known to fit 64 bits: one hardware division where there is one.
inline uint64_t DivideToWord(unsigned __int128 n, uint64_t d, uint64_t* remainder) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  uint64_t q = 0, r = 0;
  __asm__("divq %4" : "=a"(q), "=d"(r) : "a"(static_cast<uint64_t>(n)), "d"(static_cast<uint64_t>(n >> 64)), "rm"(d));
  *remainder = r;
  return q;
#else
  const uint64_t q = static_cast<uint64_t>(n / d);
  *remainder = static_cast<uint64_t>(n - static_cast<unsigned __int128>(q) * d);
  return q;
#endif
}

// floor(*value / step) from an estimate within one of it; *value keeps the remainder.
inline uint64_t SettleQuotient(unsigned __int128* value, unsigned __int128 step, uint64_t estimate) {
  unsigned __int128 taken = static_cast<unsigned __int128>(estimate) * step;
  if (taken > *value) {
    --estimate;
    taken -= step;
  } else if (*value - taken >= step) {
    ++estimate;
    taken += step;
  }
  *value -= taken;
  return estimate;
}

// The four BCD nibbles of every n < 10^4: binary-to-decimal conversion is then a few
// multiplications by reciprocals and one load per four digits.
struct Bcd4Table {
  uint16_t digits[10000];
  constexpr Bcd4Table() : digits() {
    for (uint32_t n = 0; n < 10000; ++n)
      digits[n] = static_cast<uint16_t>(((n / 1000) << 12) | ((n / 100 % 10) << 8) | ((n / 10 % 10) << 4) | (n % 10));
  }
};
inline constexpr Bcd4Table kBcd4Nibbles;

// n < 10^8 as 8 nibbles.
inline uint64_t BcdOctetNibbles(uint32_t n) {
  const uint32_t high = n / 10000;
  return (static_cast<uint64_t>(kBcd4Nibbles.digits[high]) << 16) | kBcd4Nibbles.digits[n - high * 10000];
}
// n < 10^16 as 16 BCD nibbles.
inline uint64_t BinaryToBcdNibbles(uint64_t n) {
  return (BcdOctetNibbles(static_cast<uint32_t>(n / 100000000u)) << 32) | BcdOctetNibbles(static_cast<uint32_t>(n % 100000000u));
}

// floor(a x b / 10^14) as 16 nibbles (the carry nibble may be set); *lost when the 14 dropped
// digits were not all zero.
uint64_t BcdMantissaProduct(uint64_t a, uint64_t b, bool* lost);
// 15 quotient digits of dividend / divisor for divisor <= dividend < 10 x divisor:
// floor(dividend x 10^14 / divisor); *remainderNonzero when the division was not exact.
uint64_t BcdMantissaQuotient(uint64_t dividend, uint64_t divisor, bool* remainderNonzero);
// The 15-digit truncated square root of m x 10^14, or of m x 10^15 when oddExponent;
// *inexact when the root is not exact.
inline uint64_t BcdMantissaSqrt(uint64_t m, bool oddExponent, bool* inexact) {
  // The scale from a table rather than a branch: the exponent's parity is as good as random.
  static constexpr uint64_t kScale[2] = {100000000000000ull, 1000000000000000ull};
  static constexpr double kScaleDouble[2] = {1e14, 1e15};
  const uint64_t mb = BcdNibblesToBinary(m), scale = kScale[oddExponent];
  const unsigned __int128 a = static_cast<unsigned __int128>(mb) * scale;
  // Both factors are exact doubles, so the double root is within a unit of the integer root.
  uint64_t r = static_cast<uint64_t>(static_cast<int64_t>(std::sqrt(static_cast<double>(mb) * kScaleDouble[oddExponent])));
  // t = a - r^2, kept as r moves: one product, and the moves are at most one either way. The
  // digits of the guess are formed beside the check, which seldom moves it.
  uint64_t digits = BinaryToBcdNibbles(r);
  __int128 t = static_cast<__int128>(a - static_cast<unsigned __int128>(r) * r);
  if (__builtin_expect(t < 0 || t > 2 * static_cast<__int128>(r), 0)) {
    while (t < 0) {
      t += 2 * static_cast<__int128>(r) - 1;
      --r;
    }
    while (t > 2 * static_cast<__int128>(r)) {
      t -= 2 * static_cast<__int128>(r) + 1;
      ++r;
    }
    digits = BinaryToBcdNibbles(r);
  }
  *inexact = t != 0;
  return digits;
}

// The 32-nibble fixed-point words of the logarithm, exponential and circular code.
using BcdWideWord = unsigned __int128;

// The value of a 32-digit word, and the word of a value below 10^32.
unsigned __int128 BcdWideToBinary(BcdWideWord w);
BcdWideWord BcdWideFromBinary(unsigned __int128 n);
struct WidePowerTable {
  unsigned __int128 p[39];
  constexpr WidePowerTable() : p() {
    p[0] = 1;
    for (int k = 1; k < 39; ++k) p[k] = p[k - 1] * 10;
  }
};
inline constexpr WidePowerTable kWidePowers;
// 10^k as a binary integer, 0 <= k <= 38.
inline unsigned __int128 WidePow10(int k) { return kWidePowers.p[k]; }
// The number of decimal digits of n (0 for 0).
inline int DecimalDigits(unsigned __int128 n) {
  if (n == 0) return 0;
  const uint64_t hi = static_cast<uint64_t>(n >> 64);
  const int bits = hi ? 128 - __builtin_clzll(hi) : 64 - __builtin_clzll(static_cast<uint64_t>(n));
  // bits x log10(2) is the digit count or one less.
  const int t = (bits * 1233) >> 12;
  return n < kWidePowers.p[t] ? t : t + 1;
}
// floor(num x 10^digits / den) in binary, for num < 10 x den, den < 10^31 and a quotient below
// 10^32; *remainderNonzero when the division was not exact.
unsigned __int128 BinaryScaledQuotient(unsigned __int128 num, unsigned __int128 den, int digits, bool* remainderNonzero);
// n as a double (rounded at most twice).
inline double WideToDouble(unsigned __int128 n) {
  return static_cast<double>(static_cast<uint64_t>(n >> 64)) * 18446744073709551616.0 +
         static_cast<double>(static_cast<uint64_t>(n));
}
// floor(n / d), and n mod d in *rest, for a quotient below 10^15: n is given as its value mod
// 2^128 (a product that may have wrapped) and as a floating-point approximation, which times
// inverse (about 1 / d) is within one of the quotient.
inline uint64_t SettleWideQuotient(unsigned __int128 nWrapped, double nApprox, unsigned __int128 d, double inverse,
                                   unsigned __int128* rest) {
  uint64_t q = static_cast<uint64_t>(nApprox * inverse);
  // |n - q d| < 2 d < 2^127, so the difference mod 2^128 is exact as a signed word.
  __int128 t = static_cast<__int128>(nWrapped - static_cast<unsigned __int128>(q) * d);
  if (t < 0) {
    --q;
    t += static_cast<__int128>(d);
  } else if (static_cast<unsigned __int128>(t) >= d) {
    ++q;
    t -= static_cast<__int128>(d);
  }
  *rest = static_cast<unsigned __int128>(t);
  return q;
}

// a times the low `digits` digits of b, shifted right `shift` digits (truncated), mod 10^32.
BcdWideWord BcdWideProduct(BcdWideWord a, BcdWideWord b, int digits, int shift);
// floor(num x 10^digits / den) as BCD nibbles, for num < 10 x den, den < 10^31 and a quotient
// below 10^32; *remainderNonzero when the division was not exact.
BcdWideWord BcdWideQuotient(BcdWideWord num, BcdWideWord den, int digits, bool* remainderNonzero);

// A 32-digit fixed-point word as two binary limbs of 16 digits, hi x 10^16 + lo (each below
// 10^16): the rotations and products of the circular functions add, subtract and drop digits
// on these without a decimal adjust, and convert from and to nibbles once.
struct DecimalLimbs {
  uint64_t hi;
  uint64_t lo;
};

inline constexpr uint64_t kDecimalLimbBase = 10000000000000000ull;
inline constexpr DecimalLimbs kLimbsOne30 = {100000000000000ull, 0};  // 1 at scale 30

inline DecimalLimbs LimbsFromNibbles(BcdWideWord w) {
  return {BcdNibblesToBinary(static_cast<uint64_t>(w >> 64)), BcdNibblesToBinary(static_cast<uint64_t>(w))};
}
inline BcdWideWord LimbsToNibbles(DecimalLimbs v) {
  return (static_cast<BcdWideWord>(BinaryToBcdNibbles(v.hi)) << 64) | BinaryToBcdNibbles(v.lo);
}
inline bool LimbsLess(DecimalLimbs a, DecimalLimbs b) { return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo; }
// a + b mod 10^32, as the nibble adder that loses the top carry.
inline DecimalLimbs LimbsAdd(DecimalLimbs a, DecimalLimbs b) {
  uint64_t lo = a.lo + b.lo, hi = a.hi + b.hi;
  if (lo >= kDecimalLimbBase) {
    lo -= kDecimalLimbBase;
    ++hi;
  }
  if (hi >= kDecimalLimbBase) hi -= kDecimalLimbBase;
  return {hi, lo};
}
// a - b for a >= b.
inline DecimalLimbs LimbsSub(DecimalLimbs a, DecimalLimbs b) {
  uint64_t lo = a.lo - b.lo, hi = a.hi - b.hi;
  if (a.lo < b.lo) {
    lo += kDecimalLimbBase;
    --hi;
  }
  return {hi, lo};
}
// The word shifted right K digits (truncated), 0 <= K < 16.
template <int K>
inline DecimalLimbs LimbsShiftRight(DecimalLimbs v) {
  static_assert(K >= 0 && K < 16);
  if constexpr (K == 0) {
    return v;
  } else {
    constexpr uint64_t p = [] {
      uint64_t r = 1;
      for (int i = 0; i < K; ++i) r *= 10;
      return r;
    }();
    return {v.hi / p, (v.hi % p) * (kDecimalLimbBase / p) + v.lo / p};
  }
}
// The word's value as one binary integer; the low limb may exceed 10^16.
constexpr unsigned __int128 LimbsValue(DecimalLimbs v) {
  return static_cast<unsigned __int128>(v.hi) * kDecimalLimbBase + v.lo;
}
// The limbs with the low one below 10^16 again.
inline DecimalLimbs LimbsNormal(DecimalLimbs v) { return {v.hi + v.lo / kDecimalLimbBase, v.lo % kDecimalLimbBase}; }
// One and two steps S := S + floor(S / 10^K) at once, 0 <= K <= 7, from limbs whose low one may
// exceed 10^16 (the results' low limbs too). With Q = floor(S / 10^K), the second step adds
// floor((S + Q) / 10^K) = Q + floor(S / 10^2K) + c, c the carry out of the two lowest digits of S
// in base 10^K, so both steps cost about as long as one.
template <int K>
inline void LimbsGrowthSteps(DecimalLimbs s, DecimalLimbs* one, DecimalLimbs* two) {
  static_assert(K >= 0 && K <= 7);
  constexpr uint64_t d = [] {
    uint64_t r = 1;
    for (int i = 0; i < K; ++i) r *= 10;
    return r;
  }();
  constexpr uint64_t d2 = d * d;
  const uint64_t qHi = s.hi / d, qLo = (s.hi % d) * (kDecimalLimbBase / d) + s.lo / d;
  const uint64_t q2Hi = s.hi / d2, q2Lo = (s.hi % d2) * (kDecimalLimbBase / d2) + s.lo / d2;
  // 10^16 / 10^K is a multiple of 10^K, so the two lowest digits come from the low limb alone.
  const uint64_t carry = K == 0 ? 0 : (s.lo % d + s.lo / d % d >= d);
  *one = {s.hi + qHi, s.lo + qLo};
  *two = {s.hi + 2 * qHi + q2Hi, s.lo + 2 * qLo + q2Lo + carry};
}
// The 16 BCD nibbles `digits` times 10^shift (the value below 10^32), for constant tables.
constexpr DecimalLimbs LimbsOfDigits(uint64_t digits, int shift) {
  unsigned __int128 v = 0;
  for (int i = 15; i >= 0; --i) v = v * 10 + ((digits >> (4 * i)) & 0xF);
  for (int i = 0; i < shift; ++i) v *= 10;
  return {static_cast<uint64_t>(v / kDecimalLimbBase), static_cast<uint64_t>(v % kDecimalLimbBase)};
}
// floor(a / b) as a binary integer (it must fit 64 bits) and a mod b as nibbles, b nonzero.
uint64_t BcdWideDivide(BcdWideWord a, BcdWideWord b, BcdWideWord* remainder);
// a times the low 31 digits of b, shifted right 30 digits (truncated): the fixed-point product
// at scale 30, as BcdWideProduct(a, b, 31, 30).
DecimalLimbs LimbsProduct30(DecimalLimbs a, DecimalLimbs b);
