// The engine's long-hand mantissa routines as they stood before multiplication, division, the
// square root, the 31-digit products and the rotations of the circular functions moved to binary
// integers. Test-only: the differential
// sweeps compare the engine against these digit by digit.
#pragma once

#include "numbers/dcboperationsc.h"
#include "numbers/trancendentalcalc.h"
#include "numbers/trigcalc.h"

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

// Pseudo-division against atan(10^-k), then the counted rotations with nibble adds and shifts.
inline void RotateToVector(Wide y, Wide* xOut, Wide* yOut) {
  using namespace bcdwide;
  Wide step[8] = {0};
  for (int k = 1; k <= 7; ++k)
    step[k] = static_cast<Wide>(kBcdAtanSteps[k - 1].mantissa) << (4 * (16 + kBcdAtanSteps[k - 1].exponent));
  int counts[8] = {0};
  for (int k = 1; k <= 7; ++k) {
    while (y >= step[k]) {
      y = WSub(y, step[k]);
      ++counts[k];
    }
  }
  Wide x = kOne30;
  Wide v = WAdd(y, CubeThird(y));
  for (int k = 7; k >= 1; --k) {
    for (int n = 0; n < counts[k]; ++n) {
      const Wide dx = WShr(v, k), dy = WShr(x, k);
      x = WSub(x, dx);
      v = WAdd(v, dy);
    }
  }
  *xOut = x;
  *yOut = v;
}

// X / |V| or Y / |V| with one Newton step for 1 / |V| on nibble words.
inline int SineCosineOfVector(Wide vx, Wide vy, bool sine, BcdReal* out) {
  using namespace bcdwide;
  const Wide n = WAdd(WMulWide(vx, vx, 31), WMulWide(vy, vy, 31));
  BcdReal nb, u0;
  WideToBcd(n, 30, false, &nb);
  BcdSqrt(&nb, &u0);
  BcdDivFinite(&kBcdOne, &u0, &u0);
  const Wide u = BcdToWide(&u0, 30);
  const Wide nuu = WMulWide(n, WMulWide(u, u, 31), 31);
  const Wide three = static_cast<Wide>(3) << 120;
  const Wide correction = nuu <= three ? WSub(three, nuu) : 0;
  const Wide u1 = WShr(WMulDigit(WMulWide(u, correction, 31), 5), 1);
  return WideToBcd(WMulWide(sine ? vy : vx, u1, 31), 30, false, out);
}

// atan t: the vector (1, t) turned back by atan(10^-k) with nibble adds and shifts.
inline Wide VectorToAngle(Wide t) {
  using namespace bcdwide;
  Wide step[8] = {0};
  for (int k = 1; k <= 7; ++k)
    step[k] = static_cast<Wide>(kBcdAtanSteps[k - 1].mantissa) << (4 * (16 + kBcdAtanSteps[k - 1].exponent));
  Wide x = kOne30, y = t, angle = 0;
  for (int k = 1; k <= 7; ++k) {
    while (y >= WShr(x, k)) {
      const Wide nx = WAdd(x, WShr(y, k));
      y = WSub(y, WShr(x, k));
      x = nx;
      angle = WAdd(angle, step[k]);
    }
  }
  const Wide r = WDivFraction(y, x, 30);
  return WSub(WAdd(angle, r), CubeThird(r));
}

// e^r - 1 and e^r by pseudo-division against ln(1 + 10^-k) and nibble shift-and-add factors.
inline void ExpOfReduced(Wide r, Wide* v, Wide* e) {
  using namespace bcdwide;
  Wide step[8];
  for (int k = 0; k < 8; ++k) step[k] = static_cast<Wide>(kBcdLnSteps[k].mantissa) << (4 * (16 + kBcdLnSteps[k].exponent));
  int counts[8] = {0};
  for (int k = 0; k < 8; ++k) {
    while (r >= step[k]) {
      r = WSub(r, step[k]);
      ++counts[k];
    }
  }
  Wide acc = r;
  if (r != 0) {
    Wide half, sixth;
    SeriesTerms(r, kBcdConstants.six, &half, &sixth);
    acc = WAdd(WAdd(acc, half), sixth);
  }
  for (int k = 7; k >= 0; --k) {
    for (int n = 0; n < counts[k]; ++n) acc = WAdd(WAdd(acc, WShr(kOne30, k)), WShr(acc, k));
  }
  *v = acc;
  *e = WAdd(acc, kOne30);
}

// ln w at scale 30 for 0.1 <= w < 10 (nibbles): pseudo-division by the factors (1 + 10^-k), one
// at a time with nibble adds and shifts, and the three series terms of the residual.
inline Wide LnOfWide(Wide w, bool* negative) {
  using namespace bcdwide;
  Wide step[8];
  for (int k = 0; k < 8; ++k) step[k] = static_cast<Wide>(kBcdLnSteps[k].mantissa) << (4 * (16 + kBcdLnSteps[k].exponent));
  const bool below = w < kOne30;
  const Wide limit = below ? kOne30 : w;
  Wide p = below ? w : kOne30;
  Wide sum = 0;
  for (int k = 0; k < 8; ++k) {
    for (;;) {
      const Wide next = WAdd(p, WShr(p, k));
      if (next > limit) break;
      p = next;
      sum = WAdd(sum, step[k]);
    }
  }
  const Wide residual = WSub(limit, p);
  if (residual != 0) {
    const Wide r = below ? residual : WDivFractionLongHand(residual, p, 30);
    Wide h, c;
    SeriesTerms(r, kBcdConstants.three, &h, &c);
    sum = WAdd(sum, below ? WAdd(WAdd(r, h), c) : WSub(WAdd(r, c), h));
  }
  *negative = below;
  return sum;
}

// q = floor(m / ln 10) digit by digit at scale 25 (q below 10^6); returns m - q ln 10.
inline Wide SplitLn10(Wide m, uint32_t* q) {
  using namespace bcdwide;
  static constexpr uint32_t kPow10[6] = {1, 10, 100, 1000, 10000, 100000};
  *q = 0;
  for (int j = 5; j >= 0; --j) {
    const Wide c = WShl(kLn10At25, j);
    while (m >= c) {
      m = WSub(m, c);
      *q += kPow10[j];
    }
  }
  return m;
}

}  // namespace bcdref
