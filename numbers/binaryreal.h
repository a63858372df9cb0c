// An engine real with its mantissa held as a binary integer, for loops that multiply and add
// many elements (the matrix eliminations and products): ordinary operands are multiplied and
// added in binary, every other case goes through the engine's own routine. Each operation gives
// the kind, exponent and digits BcdMul, BcdAdd and BcdDiv give; header bytes are not kept.
#pragma once

#include <cstdint>

#include "numbers/bcdbinary.h"
#include "numbers/dcboperationsc.h"

struct BinaryReal {
  uint64_t m;  // the value of the mantissa's 16 nibbles
  int32_t exponent;
  int8_t kind;
};

// x's mantissa must hold decimal digits.
inline BinaryReal BinaryFromBcd(const BcdReal& x) { return {BcdNibblesToBinary(x.mantissa), x.exponent, x.kind}; }
inline BcdReal BcdFromBinary(const BinaryReal& x) {
  return MakeBcdReal(x.kind, x.exponent, BinaryToBcdNibbles(x.m), 0x10);
}

// The engine routines behind the binary forms, for the operands the fast paths leave.
BinaryReal BinaryMulSlow(const BinaryReal& a, const BinaryReal& b);
BinaryReal BinaryAddSlow(const BinaryReal& a, const BinaryReal& b, Subtract subtract);

namespace binaryreal {

inline constexpr uint64_t kTen8 = 100000000ull;
inline constexpr uint64_t kTen14 = 100000000000000ull;
inline constexpr uint64_t kTen15 = 1000000000000000ull;
// Exponents the fast paths take: no product or sum of them leaves the working range.
inline constexpr int32_t kSafeExponent = 20000;

inline constexpr uint64_t kPow10[16] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull,
                                        10000000ull, 100000000ull, 1000000000ull, 10000000000ull,
                                        100000000000ull, 1000000000000ull, 10000000000000ull,
                                        100000000000000ull, kTen15};

// floor(x / 10^n) for x < 2^52 and 1 <= n <= 15 by a multiply: the reciprocal rounded up with
// l = ceil(log2 10^n) extra bits is exact for every 52-bit x.
struct Reciprocal {
  uint64_t multiplier;
  int shift;
};
struct ReciprocalTable {
  Reciprocal r[16];
  constexpr ReciprocalTable() : r() {
    for (int n = 1; n < 16; ++n) {
      int l = 0;
      while ((1ull << l) < kPow10[n]) ++l;
      const unsigned __int128 scale = static_cast<unsigned __int128>(1) << (52 + l);
      r[n] = {static_cast<uint64_t>((scale + kPow10[n] - 1) / kPow10[n]), 52 + l};
    }
  }
};
inline constexpr ReciprocalTable kReciprocals;

inline uint64_t DivPow10(uint64_t x, int n) {
  const Reciprocal& r = kReciprocals.r[n];
  return static_cast<uint64_t>((static_cast<unsigned __int128>(x) * r.multiplier) >> r.shift);
}
// BcdShiftRightDigits: n digits dropped, the first of them rounding half up.
inline uint64_t ShiftRightRounded(uint64_t x, int n) { return n <= 0 ? x : DivPow10(x + 5 * kPow10[n - 1], n); }

// Kind 1 or -1 with an exact zero mantissa, or 15 digits with a nonzero leading one at a safe
// exponent. Tested without branches: the loops test two operands per operation.
inline bool Ordinary(const BinaryReal& x) {
  const bool signedKind = (static_cast<uint8_t>(x.kind + 1) & 0xFD) == 0;  // -1 or 1
  const bool normal = (x.m - kTen14 < kTen15 - kTen14) &
                      (static_cast<uint32_t>(x.exponent) + uint32_t{kSafeExponent} <= 2u * kSafeExponent);
  return signedKind & ((x.m == 0) | normal);
}
inline bool Ordinary(const BinaryReal& a, const BinaryReal& b) { return Ordinary(a) & Ordinary(b); }

// Leading digit moved to the 15th place (w nonzero, below 10^15).
inline void NormalizeLeft(uint64_t w, int32_t exponent, int8_t kind, BinaryReal* out) {
  const int bits = 64 - __builtin_clzll(w);
  int digits = (bits * 1233) >> 12;
  if (w >= kPow10[digits]) ++digits;
  const int k = 15 - digits;
  *out = {w * kPow10[k], exponent - k, kind};
}

}  // namespace binaryreal

// BcdMul's result.
[[gnu::always_inline]] inline BinaryReal BinaryMul(const BinaryReal& a, const BinaryReal& b) {
  using namespace binaryreal;
  if (!Ordinary(a, b)) return BinaryMulSlow(a, b);
  if (a.m == 0 || b.m == 0) return {0, 0, BCD_KIND_POSITIVE};
  const int8_t kind = (a.kind < 0) != (b.kind < 0) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE;
  // floor(a x b / 10^14): a double estimate within 7 of it (a, b < 2^50 are exact; two
  // roundings in any rounding mode and the truncation), corrected by the remainder's low 64 bits.
  const double estimate = static_cast<double>(static_cast<int64_t>(a.m)) * static_cast<double>(static_cast<int64_t>(b.m)) * 1e-14;
  const uint64_t q = static_cast<uint64_t>(static_cast<int64_t>(estimate));
  const int64_t rest = static_cast<int64_t>(a.m * b.m - q * kTen14);
  const uint64_t t = q + DivPow10(static_cast<uint64_t>(rest + 8 * static_cast<int64_t>(kTen14)), 14) - 8;
  const int32_t exponent = a.exponent + b.exponent;
  if (t >= kTen15) return {t / 10, exponent + 1, kind};
  return {t, exponent, kind};
}

// BcdAdd's result (a - b when subtract).
[[gnu::always_inline]] inline BinaryReal BinaryAdd(const BinaryReal& a, const BinaryReal& b, Subtract subtract = Subtract::No) {
  using namespace binaryreal;
  if (!Ordinary(a, b)) return BinaryAddSlow(a, b, subtract);
  const int8_t kindB = subtract == Subtract::Yes ? static_cast<int8_t>(-b.kind) : b.kind;
  if (a.m == 0) return {b.m, b.exponent, b.m == 0 ? BCD_KIND_POSITIVE : kindB};
  if (b.m == 0) return a;
  const bool aLarger = a.exponent >= b.exponent;
  const BinaryReal& l = aLarger ? a : b;
  const BinaryReal& s = aLarger ? b : a;
  const int d = l.exponent - s.exponent;
  if ((a.kind < 0) == (kindB < 0)) {
    if (d > 15) return {l.m, l.exponent, a.kind};
    const uint64_t sum = l.m + ShiftRightRounded(s.m, d);
    if (sum >= kTen15) return {sum / 10, l.exponent + 1, a.kind};
    return {sum, l.exponent, a.kind};
  }
  BinaryReal out;
  if (d == 0) {
    if (a.m == b.m) return {0, 0, BCD_KIND_POSITIVE};
    if (a.m > b.m)
      NormalizeLeft(a.m - b.m, a.exponent, a.kind, &out);
    else
      NormalizeLeft(b.m - a.m, a.exponent, kindB, &out);
    return out;
  }
  // The larger gains a digit so that the borrow out of its leading digit loses nothing.
  const int8_t kind = aLarger ? a.kind : kindB;
  if (d - 1 > 15) return {l.m, l.exponent, kind};
  const uint64_t w = l.m * 10 - ShiftRightRounded(s.m, d - 1);
  if (w >= kTen15) return {w / 10, l.exponent, kind};
  NormalizeLeft(w, l.exponent - 1, kind, &out);
  return out;
}

// BcdRound12(status, ...)'s digits for a result of the forms above: false where the exponent
// leaves the user range (the engine clamps or flushes there). Status -1 stands for one not known:
// false too where BcdRound12 would read it (a guard of exactly 500 on an even digit).
inline bool BinaryRound12(BinaryReal* x, int status) {
  using namespace binaryreal;
  uint64_t kept = DivPow10(x->m, 3);
  const uint64_t guard = x->m - kept * 1000;
  if (guard == 500 && (kept & 1) == 0 && status < 0) return false;
  if (guard > 500 || (guard == 500 && (status == BCD_INEXACT || (kept & 1) != 0))) ++kept;
  x->m = kept * 1000;
  if (x->m == kTen15) x->m = kTen14, ++x->exponent;
  return x->exponent < 500 && x->exponent > -500;
}
// IntToBcd's value.
inline BinaryReal BinaryFromInt(int32_t n) {
  using namespace binaryreal;
  if (n == 0) return {0, 0, BCD_KIND_POSITIVE};
  const uint64_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  const int bits = 64 - __builtin_clzll(magnitude);
  int digits = (bits * 1233) >> 12;
  if (magnitude >= kPow10[digits]) ++digits;
  return {magnitude * kPow10[15 - digits], digits - 1, n < 0 ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE};
}
// BcdToInt's value of a result of the forms above (an ordinary kind).
inline int32_t BinaryToInt(const BinaryReal& x) {
  using namespace binaryreal;
  if (x.exponent < 0 || x.m == 0) return 0;
  const uint64_t whole = x.exponent > 9 ? kTen15 : DivPow10(x.m, 14 - x.exponent);
  if (whole >= 2147483648ull) return x.kind > 0 ? INT32_MAX : INT32_MIN;
  return x.kind > 0 ? static_cast<int32_t>(whole) : -static_cast<int32_t>(whole);
}

int BinaryDivSlow(const BinaryReal& a, const BinaryReal& b, BinaryReal* out);

// BcdDiv's result and status.
inline int BinaryDiv(const BinaryReal& a, const BinaryReal& b, BinaryReal* out) {
  using namespace binaryreal;
  if (!Ordinary(a, b) || a.m == 0 || b.m == 0) return BinaryDivSlow(a, b, out);
  // 15 quotient digits with a nonzero leading one, truncated.
  const bool shift = a.m < b.m;
  const unsigned __int128 dividend = static_cast<unsigned __int128>(shift ? a.m * 10 : a.m) * kTen14;
  // The quotient is below 10^15, so one word division gives it and its remainder.
  uint64_t rest = 0;
  const uint64_t q = DivideToWord(dividend, b.m, &rest);
  const int8_t kind = (a.kind < 0) != (b.kind < 0) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE;
  *out = {q, a.exponent - b.exponent - (shift ? 1 : 0), kind};
  return rest != 0 ? BCD_INEXACT : BCD_EXACT;
}
