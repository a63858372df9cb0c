// Binary-integer mantissa arithmetic behind multiplication, division and the square root.
#include "numbers/bcdbinary.h"

#include <cmath>

#include "numbers/dcboperationsc.h"

namespace {

using U128 = unsigned __int128;

constexpr uint64_t kTen8 = 100000000ull;
constexpr uint64_t kTen14 = 100000000000000ull;

}  // namespace

uint64_t BcdMantissaProduct(uint64_t a, uint64_t b, bool* lost) {
  // Halves of 7 and 8 digits, so that every partial product and carry fits 64 bits and the
  // product comes out in limbs of 10^8 without a wide division.
  const uint64_t octetsA = BcdNibblesToOctets(a), octetsB = BcdNibblesToOctets(b);
  const uint64_t a1 = octetsA >> 32, a0 = octetsA & 0xFFFFFFFFull;
  const uint64_t b1 = octetsB >> 32, b0 = octetsB & 0xFFFFFFFFull;
  const uint64_t low = a0 * b0;
  const uint64_t middle = a1 * b0 + a0 * b1 + low / kTen8;
  const uint64_t high = a1 * b1 + middle / kTen8;
  const uint64_t limb0 = low % kTen8, limb1 = middle % kTen8;
  const uint64_t limb2 = high % kTen8, limb3 = high / kTen8;  // limb3 < 10^6 as the product < 10^30
  // Digits 14 and up: limb3, limb2 and the top two digits of limb1.
  constexpr uint64_t kTen6 = 1000000ull;
  *lost = limb0 != 0 || limb1 % kTen6 != 0;
  return (static_cast<uint64_t>(BcdOctetNibbles(static_cast<uint32_t>(limb3))) << 40) |
         (static_cast<uint64_t>(BcdOctetNibbles(static_cast<uint32_t>(limb2))) << 8) |
         BcdOctetNibbles(static_cast<uint32_t>(limb1 / kTen6));
}

uint64_t BcdMantissaQuotient(uint64_t dividend, uint64_t divisor, bool* remainderNonzero) {
  const uint64_t a = BcdNibblesToBinary(dividend);
  const uint64_t d = BcdNibblesToBinary(divisor);
  if (a / 10 >= d) {
    // A divisor with leading zero digits (a record from outside the engine) would give a quotient
    // longer than a machine word: the long-hand digits stop at nine each instead.
    uint64_t rest = dividend;
    const uint64_t q = BcdDivMantissa(&rest, divisor);
    *remainderNonzero = rest != 0;
    return q;
  }
  const U128 n = static_cast<U128>(a) * kTen14;
  uint64_t rest = 0;
  const uint64_t q = DivideToWord(n, d, &rest);  // below 10^15 when dividend < 10 x divisor
  *remainderNonzero = rest != 0;
  return BinaryToBcdNibbles(q);
}

namespace {

constexpr uint64_t kTen16 = 10000000000000000ull;

}  // namespace

U128 BcdWideToBinary(BcdWideWord w) {
  return static_cast<U128>(BcdNibblesToBinary(static_cast<uint64_t>(w >> 64))) * kTen16 +
         BcdNibblesToBinary(static_cast<uint64_t>(w));
}

BcdWideWord BcdWideFromBinary(U128 n) {
  uint64_t low = 0;
  const uint64_t high = DivideToWord(n, kTen16, &low);
  return (static_cast<BcdWideWord>(BinaryToBcdNibbles(high)) << 64) | BinaryToBcdNibbles(low);
}

uint64_t BcdWideDivide(BcdWideWord a, BcdWideWord b, BcdWideWord* remainder) {
  const U128 n = BcdWideToBinary(a), d = BcdWideToBinary(b);
  const U128 q = n / d;
  *remainder = BcdWideFromBinary(n - q * d);
  return static_cast<uint64_t>(q);
}

U128 BinaryScaledQuotient(U128 num, U128 den, int digits, bool* remainderNonzero) {
  // Up to 14 digits a step, each part below 10^14 so that the floating-point estimate is within
  // one of it; the remainder times 10^14 may pass 2^128, which the settling allows. The first
  // step takes as many digits as its part has room for (up to 19).
  const double inverse = 1.0 / WideToDouble(den);
  int step = 13 + DecimalDigits(den) - DecimalDigits(num);
  if (step > 19) step = 19;  // 10^step a machine word
  if (step > digits) step = digits;
  U128 r = num, q = 0;
  for (;;) {
    const uint64_t unit = static_cast<uint64_t>(WidePow10(step));
    q = q * unit + SettleWideQuotient(r * unit, WideToDouble(r) * static_cast<double>(unit), den, inverse, &r);
    digits -= step;
    if (digits == 0) break;
    step = digits < 14 ? digits : 14;
  }
  *remainderNonzero = r != 0;
  return q;
}

BcdWideWord BcdWideQuotient(BcdWideWord num, BcdWideWord den, int digits, bool* remainderNonzero) {
  return BcdWideFromBinary(BinaryScaledQuotient(BcdWideToBinary(num), BcdWideToBinary(den), digits, remainderNonzero));
}

BcdWideWord BcdWideProduct(BcdWideWord a, BcdWideWord b, int digits, int shift) {
  if (digits <= 0) return 0;
  if (digits < 32) b &= (static_cast<U128>(1) << (4 * digits)) - 1;
  const uint64_t a0 = BcdNibblesToBinary(static_cast<uint64_t>(a)), a1 = BcdNibblesToBinary(static_cast<uint64_t>(a >> 64));
  const uint64_t b0 = BcdNibblesToBinary(static_cast<uint64_t>(b)), b1 = BcdNibblesToBinary(static_cast<uint64_t>(b >> 64));
  // Limbs of 10^16: each converts to one word of 16 nibbles. Every carry fits 64 bits.
  uint64_t limb[4];
  uint64_t carry = DivideToWord(static_cast<U128>(a0) * b0, kTen16, &limb[0]);
  const U128 middle = static_cast<U128>(a1) * b0 + static_cast<U128>(a0) * b1 + carry;
  carry = DivideToWord(middle, kTen16, &limb[1]);
  limb[3] = DivideToWord(static_cast<U128>(a1) * b1 + carry, kTen16, &limb[2]);
  const U128 low = (static_cast<U128>(BinaryToBcdNibbles(limb[1])) << 64) | BinaryToBcdNibbles(limb[0]);
  const U128 high = (static_cast<U128>(BinaryToBcdNibbles(limb[3])) << 64) | BinaryToBcdNibbles(limb[2]);
  const int bits = 4 * shift;
  if (bits <= 0) return low;
  if (bits >= 256) return 0;
  if (bits >= 128) return high >> (bits - 128);
  return (low >> bits) | (high << (128 - bits));
}

DecimalLimbs LimbsProduct30(DecimalLimbs a, DecimalLimbs b) {
  constexpr uint64_t kTen15 = kDecimalLimbBase / 10;
  const uint64_t bHi = b.hi % kTen15;
  // Limbs of 10^16 of the exact product, as in BcdWideProduct.
  uint64_t limb1 = 0, limb2 = 0, limb0 = 0;
  uint64_t carry = DivideToWord(static_cast<U128>(a.lo) * b.lo, kTen16, &limb0);
  carry = DivideToWord(static_cast<U128>(a.hi) * b.lo + static_cast<U128>(a.lo) * bHi + carry, kTen16, &limb1);
  const uint64_t limb3 = DivideToWord(static_cast<U128>(a.hi) * bHi + carry, kTen16, &limb2);
  // Digits 30 to 61: two limbs taken 14 digits up; digits beyond 32 drop out.
  constexpr uint64_t kTen14Limb = kTen14;
  return {(limb3 % kTen14Limb) * 100 + limb2 / kTen14Limb, (limb2 % kTen14Limb) * 100 + limb1 / kTen14Limb};
}
