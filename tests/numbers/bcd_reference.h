// The engine's long-hand mantissa routines as they stood before multiplication, division, the
// square root and the 31-digit products moved to binary integers. Test-only: the differential
// sweeps compare the engine against these digit by digit.
#pragma once

#include "numbers/dcboperationsc.h"
#include "numbers/trancendentalcalc.h"

namespace bcdref {

using bcdwide::Wide;

// Shift-and-add from d0 up: the accumulator never exceeds 16 digits.
inline int MulFinite(const BcdReal* a, const BcdReal* b, BcdReal* out) {
  if ((a->mantissa >> 32) == 0 || (b->mantissa >> 32) == 0) {
    *out = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0);
    return BCD_EXACT;
  }
  const int8_t kind = (a->kind < 0) != (b->kind < 0) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE;
  const int32_t exponent = a->exponent + b->exponent;
  const uint64_t digitsA = a->mantissa;
  const uint64_t b1 = b->mantissa;
  const uint64_t b2 = BcdAddDigits64(b1, b1);
  const uint64_t b4 = BcdAddDigits64(b2, b2);
  const uint64_t b8 = BcdAddDigits64(b4, b4);
  uint64_t acc = 0;
  bool lost = false;
  for (int i = 0; i < 15; ++i) {
    const unsigned digit = static_cast<unsigned>(digitsA >> (4 * i)) & 0xF;
    if (acc & 0xF) lost = true;
    acc >>= 4;
    if (digit & 1) acc = BcdAddDigits64(acc, b1);
    if (digit & 2) acc = BcdAddDigits64(acc, b2);
    if (digit & 4) acc = BcdAddDigits64(acc, b4);
    if (digit & 8) acc = BcdAddDigits64(acc, b8);
  }
  out->kind = kind;
  out->exponent = exponent;
  out->mantissa = acc;
  out->typeByte = static_cast<uint8_t>((out->typeByte & 0x0F) | 0x10);
  return lost ? BCD_INEXACT : BCD_EXACT;
}

// Long division by repeated subtraction (BcdDivMantissa), 15 quotient digits.
inline int DivFinite(const BcdReal* a, const BcdReal* b, BcdReal* out) {
  if ((b->mantissa >> 32) == 0) {
    if ((a->mantissa >> 32) == 0) {
      *out = MakeBcdReal(BCD_KIND_UNDEFINED, 0, 0);
      return BCD_ZERO_BY_ZERO;
    }
    *out = a->kind > 0 ? kBcdConstants.plusInfinity : kBcdConstants.minusInfinity;
    return BCD_DIVIDE_BY_ZERO;
  }
  if ((a->mantissa >> 32) == 0) {
    *out = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0);
    return BCD_EXACT;
  }
  int32_t exponent = a->exponent - b->exponent;
  const int8_t kind = (a->kind < 0) != (b->kind < 0) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE;
  uint64_t dividend = a->mantissa;
  const uint64_t divisor = b->mantissa;
  if (dividend < divisor) {
    dividend <<= 4;
    --exponent;
  }
  uint64_t quotient = 0;
  for (int i = 0; i < 15; ++i) {
    uint64_t digit = 0;
    while (dividend >= divisor) {
      dividend = BcdSubDigits64(divisor, dividend);
      ++digit;
    }
    quotient = (quotient << 4) | digit;
    if (i < 14) dividend <<= 4;
  }
  out->kind = kind;
  out->exponent = exponent;
  out->mantissa = quotient;
  return BcdNormalize(dividend != 0 ? BCD_INEXACT : BCD_EXACT, out);
}

// The five-times method: the working value holds 5 x the remainder, the trial value the root so
// far followed by the digit under test and a 5.
inline int Sqrt(const BcdReal* x, BcdReal* out) {
  using namespace bcdwide;
  if (BcdIsUndefined(x) || BcdIsPlusInfinity(x) || BcdIsZero(x)) {
    *out = *x;
    return BCD_EXACT;
  }
  if (x->kind < 0) {
    *out = MakeBcdReal(BCD_KIND_UNDEFINED, 0, 0);
    return BCD_SQRT_NEGATIVE;
  }
  const int32_t e = x->exponent;
  const bool odd = (e & 1) != 0;
  const Wide a = WShl(x->mantissa, odd ? 15 : 14);
  Wide work = 0;
  uint64_t root = 0;
  for (int j = 0; j < 15; ++j) {
    const Wide pair = WShr(a, 28 - 2 * j) & 0xFF;
    work = WAdd(WShl(work, 2), WMulDigit(pair, 5));
    Wide trial = WAdd(WShl(root, 2), 5);
    int digit = 0;
    while (work >= trial) {
      work = WSub(work, trial);
      trial = WAdd(trial, 0x10);
      ++digit;
    }
    root = (root << 4) | static_cast<uint64_t>(digit);
  }
  SetFinite(out, false, (e - (odd ? 1 : 0)) / 2, root);
  return work != 0 ? BCD_INEXACT : BCD_EXACT;
}

// a times the low nb digits of b, shifted right a digit per step.
inline Wide MulWide(Wide a, Wide b, int nb) {
  using namespace bcdwide;
  Wide acc = 0;
  for (int j = 0; j < nb; ++j) acc = WAdd(WShr(acc, 1), WMulDigit(a, static_cast<int>(WShr(b, j) & 0xF)));
  return acc;
}

// w times a binary integer n <= 99999999, digit by digit.
inline Wide MulSmall(Wide w, uint32_t n) {
  using namespace bcdwide;
  uint32_t digits = 0;
  for (int shift = 0; n != 0; shift += 4, n /= 10) digits |= (n % 10) << shift;
  Wide acc = 0;
  for (int i = 7; i >= 0; --i) acc = WAdd(WShl(acc, 1), WMulDigit(w, (digits >> (4 * i)) & 0xF));
  return acc;
}

}  // namespace bcdref
