// Square root, logarithms, exponentials and powers.
//
// Logarithms and exponentials run on 31-digit BCD fixed-point numbers (a 128-bit word of 32
// nibbles, the top one kept free): pseudo-division against the table of ln(1 + 10^-k) and
// pseudo-multiplication with shift-and-add steps, a short series for the residual below 10^-7,
// and one long division where a quotient is needed. The 15-digit results are truncated with the
// sticky status set, so that BcdRound12 rounds them as the exact value would be rounded.
#include "numbers/trancendentalcalc.h"

#include <cmath>
#include <cstring>

#include "numbers/bcdbinary.h"

using namespace bcdwide;

// ---------------------------------------------------------------------------------------------
// Constants

constexpr BcdReal kBcdLnSteps[8] = {
    MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0693147180559945ull),
    MakeBcdReal(BCD_KIND_POSITIVE, -2, 0x0953101798043249ull),
    MakeBcdReal(BCD_KIND_POSITIVE, -3, 0x0995033085316808ull),
    MakeBcdReal(BCD_KIND_POSITIVE, -4, 0x0999500333083533ull),
    MakeBcdReal(BCD_KIND_POSITIVE, -5, 0x0999950003333083ull),
    MakeBcdReal(BCD_KIND_POSITIVE, -6, 0x0999995000033333ull),
    MakeBcdReal(BCD_KIND_POSITIVE, -7, 0x0999999500000333ull),
    MakeBcdReal(BCD_KIND_POSITIVE, -8, 0x0999999950000003ull),
};

const BcdReal kBcdLn10 = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0230258509299405ull);

const WideMantissa kWideLn10 = {{0x00000000u, 0x68400000u, 0x92994045u, 0x23025850u}};

// ---------------------------------------------------------------------------------------------
// Fixed point

Wide bcdwide::WMulSmall(Wide w, uint32_t n) { return BcdWideProduct(w, BinToBcd8(n), 8, 0); }

Wide bcdwide::WMulWide(Wide a, Wide b, int nb) { return BcdWideProduct(a, b, nb, nb - 1); }

int64_t bcdwide::WToInt(Wide w) {
  int64_t n = 0;
  for (int i = WDigits(w) - 1; i >= 0; --i) n = n * 10 + static_cast<int64_t>(WShr(w, i) & 0xF);
  return n;
}

Wide bcdwide::WDivFraction(Wide num, Wide den, int digits) {
  if (num < den && WDigits(den) <= 31 && digits <= 32) {
    bool inexact = false;
    return BcdWideQuotient(num, den, digits, &inexact);
  }
  // A 32-digit divisor: the long-hand steps.
  return WDivFractionLongHand(num, den, digits);
}

Wide bcdwide::WDivFractionLongHand(Wide num, Wide den, int digits) {
  Wide q = 0;
  for (int i = 0; i < digits; ++i) {
    num = WShl(num, 1);
    int d = 0;
    while (num >= den) {
      num = WSub(num, den);
      ++d;
    }
    q = (q << 4) | static_cast<Wide>(d);
  }
  return q;
}

int bcdwide::WideToBcd(Wide mag, int scale, bool negative, BcdReal* out) {
  if (mag == 0) {
    *out = kBcdZero;
    return 0;
  }
  const int digits = WDigits(mag);
  const int lost = digits > 15 ? WLost(mag, digits - 15) : 0;
  const uint64_t m = static_cast<uint64_t>(WShift(mag, 15 - digits));
  SetFinite(out, negative, digits - 1 - scale, m);
  return lost;
}

int bcdwide::WideToBcd(const Fixed& v, BcdReal* out) { return WideToBcd(v.mag, v.scale, v.neg, out); }

int bcdwide::WDivToBcd(Wide num, Wide den, bool negative, BcdReal* out) {
  if (num == 0) {
    *out = kBcdZero;
    return 0;
  }
  const int dn = WDigits(num), dd = WDigits(den);
  int32_t exponent = dn - dd;
  if (dn < dd) num = WShl(num, dd - dn);
  if (dn > dd) den = WShl(den, dn - dd);
  if (num < den) {
    num = WShl(num, 1);
    --exponent;
  }
  if (WDigits(den) <= 31) {
    bool inexact = false;
    const uint64_t q = static_cast<uint64_t>(BcdWideQuotient(num, den, 14, &inexact));
    SetFinite(out, negative, exponent, q);
    return inexact ? 1 : 0;
  }
  // A 32-digit divisor: the long-hand steps, whose shifts drop the digit that leaves the word.
  uint64_t q = 0;
  for (int i = 0; i < 15; ++i) {
    int d = 0;
    while (num >= den) {
      num = WSub(num, den);
      ++d;
    }
    q = (q << 4) | static_cast<uint64_t>(d);
    num = WShl(num, 1);
  }
  SetFinite(out, negative, exponent, q);
  return num != 0 ? 1 : 0;
}

Wide bcdwide::BcdToWide(const BcdReal* x, int scale) {
  if (x->mantissa == 0) return 0;
  return WShift(x->mantissa, x->exponent - 14 + scale);
}

namespace {

// floor(n / d) for a word n and d < 2^64: two hardware divisions at most.
Wide DivideValue(Wide n, uint64_t d) {
  const uint64_t hi = static_cast<uint64_t>(n >> 64);
  uint64_t rest = 0;
  const uint64_t low = DivideToWord((static_cast<Wide>(hi % d) << 64) | static_cast<uint64_t>(n), d, &rest);
  return (static_cast<Wide>(hi / d) << 64) | low;
}

// v (below 10^32) shifted n digits as WShift shifts nibbles: left within the word, right
// truncating.
Wide ShiftValue(Wide v, int n) {
  if (n >= 0) return n >= 32 ? 0 : v * WidePow10(n);
  if (n <= -32) return 0;
  if (n >= -19) return DivideValue(v, static_cast<uint64_t>(WidePow10(-n)));
  return v / WidePow10(-n);
}

}  // namespace

int bcdwide::ValueToBcd(Wide value, int scale, bool negative, BcdReal* out) {
  if (value == 0) {
    *out = kBcdZero;
    return 0;
  }
  const int digits = DecimalDigits(value);
  uint64_t m = 0;
  int lost = 0;
  if (digits > 15) {
    uint64_t rest = 0;
    m = DivideToWord(value, static_cast<uint64_t>(WidePow10(digits - 15)), &rest);
    lost = rest != 0;
  } else {
    m = static_cast<uint64_t>(value) * static_cast<uint64_t>(WidePow10(15 - digits));
  }
  SetFinite(out, negative, digits - 1 - scale, BinaryToBcdNibbles(m));
  return lost;
}

int bcdwide::ValueDivToBcd(Wide num, Wide den, bool negative, BcdReal* out) {
  if (num == 0) {
    *out = kBcdZero;
    return 0;
  }
  const int dn = DecimalDigits(num), dd = DecimalDigits(den);
  // A divisor brought to 32 digits takes the long-hand steps of the nibble form.
  if (dn > 31 || dd > 31) return WDivToBcd(BcdWideFromBinary(num), BcdWideFromBinary(den), negative, out);
  int32_t exponent = dn - dd;
  Wide n = num, d = den;
  if (dn < dd) n *= WidePow10(dd - dn);
  if (dn > dd) d *= WidePow10(dn - dd);
  if (n < d) {
    n *= 10;
    --exponent;
  }
  bool inexact = false;
  const uint64_t q = static_cast<uint64_t>(BinaryScaledQuotient(n, d, 14, &inexact));
  SetFinite(out, negative, exponent, BinaryToBcdNibbles(q));
  return inexact ? 1 : 0;
}

namespace {

constexpr uint64_t kPow10[16] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull,
                                 100000000ull, 1000000000ull, 10000000000ull, 100000000000ull,
                                 1000000000000ull, 10000000000000ull, 100000000000000ull,
                                 1000000000000000ull};

// The 15-digit truncated product of two 15-digit mantissas (binary), normalised as BcdMul does.
uint64_t MantissaProduct(uint64_t a, uint64_t b, int32_t* exponent) {
  uint64_t rest = 0;
  uint64_t m = DivideToWord(static_cast<unsigned __int128>(a) * b, kPow10[14], &rest);
  if (m >= kPow10[15]) {
    m /= 10;
    ++*exponent;
  }
  return m;
}

}  // namespace

void bcdwide::SeriesTermsOfValue(Wide r, const BcdReal& divisor, Wide* half, Wide* cube) {
  // The 15-digit steps r^2 (BcdMul), r^2 / 2 (BcdHalf), r^2 r (BcdMul) and r^3 / divisor
  // (BcdDivFinite), all truncating, on binary mantissas: r is below 10^-6, so no exponent leaves
  // the working range.
  if (r == 0) {
    *half = 0;
    *cube = 0;
    return;
  }
  const int digits = DecimalDigits(r);
  uint64_t m = 0;
  if (digits > 15) {
    uint64_t rest = 0;
    m = DivideToWord(r, kPow10[digits - 15], &rest);
  } else {
    m = static_cast<uint64_t>(r) * kPow10[15 - digits];
  }
  const int32_t e = digits - 31;
  int32_t e2 = 2 * e;
  const uint64_t m2 = MantissaProduct(m, m, &e2);
  uint64_t h = 5 * m2;
  int32_t eh = e2 - 1;
  if (h >= kPow10[15]) {
    h /= 10;
    eh = e2;
  }
  int32_t ec = e2 + e;
  uint64_t c = MantissaProduct(m2, m, &ec);
  const uint64_t d = BcdNibblesToBinary(divisor.mantissa);
  if (c < d) {
    c *= 10;
    --ec;
  }
  uint64_t rest = 0;
  const uint64_t q = DivideToWord(static_cast<unsigned __int128>(c) * kPow10[14], d, &rest);
  ec -= divisor.exponent;
  *half = ShiftValue(h, eh + 16);
  *cube = ShiftValue(q, ec + 16);
}

void bcdwide::SeriesTerms(Wide r, const BcdReal& divisor, Wide* half, Wide* cube) {
  SeriesTermsOfValue(BcdWideToBinary(r), divisor, half, cube);
  *half = BcdWideFromBinary(*half);
  *cube = BcdWideFromBinary(*cube);
}

namespace {

// The table steps and 10^-k at scale 30 as binary limbs.
struct LnStepLimbTable {
  DecimalLimbs step[8];
  DecimalLimbs tenth[8];  // 10^-k at scale 30
  constexpr LnStepLimbTable() : step(), tenth() {
    for (int k = 0; k < 8; ++k) {
      step[k] = LimbsOfDigits(kBcdLnSteps[k].mantissa, 16 + kBcdLnSteps[k].exponent);
      tenth[k] = LimbsOfDigits(1, 30 - k);
    }
  }
};
constexpr LnStepLimbTable kLnStepLimbs;

Wide ToWide(const WideMantissa* v) {
  return (static_cast<Wide>(v->words[3]) << 96) | (static_cast<Wide>(v->words[2]) << 64) |
         (static_cast<Wide>(v->words[1]) << 32) | v->words[0];
}

void FromWide(Wide w, WideMantissa* v) {
  for (int i = 0; i < 4; ++i) v->words[i] = static_cast<uint32_t>(w >> (32 * i));
}

void SetUndefined(BcdReal* out) { std::memset(out, 0, sizeof *out); }
void SetZero(BcdReal* out) { *out = kBcdZero; }
void SetInfinityPattern(BcdReal* out, bool negative) {
  *out = negative ? kBcdMinusInfinity : kBcdPlusInfinity;
}
// The huge finite value 9.99999999999999E49999 that every later rounding clamps to MAXREAL.
void SetHuge(BcdReal* out, bool negative) {
  SetFinite(out, negative, BCD_WORKING_EXPONENT_MAX, BCD_NINES_15);
}

bool IsOne(const BcdReal* x) {
  return x->kind == BCD_KIND_POSITIVE && x->exponent == 0 && x->mantissa == BCD_ONE_MANTISSA;
}
bool IsNegative(const BcdReal* x) { return x->kind < 0; }

double LimbsDouble(DecimalLimbs v) { return static_cast<double>(v.hi) * 1e16 + static_cast<double>(v.lo); }

// ln(1 + 10^-k) and its reciprocal in floating point, from the table.
struct LnStepDoubles {
  double step[8];
  double inverse[8];
  constexpr LnStepDoubles() : step(), inverse() {
    for (int k = 0; k < 8; ++k) {
      const DecimalLimbs v = kLnStepLimbs.step[k];
      step[k] = (static_cast<double>(v.hi) * 1e16 + static_cast<double>(v.lo)) * 1e-30;
      inverse[k] = 1.0 / step[k];
    }
  }
};
constexpr LnStepDoubles kLnStepDoubles;

// Doublings (K = 0) double the low limb too, and the logarithm of a mantissa with leading zeros
// (a record from outside the engine) takes dozens of them: their limbs are put right at each
// step. For K >= 1 a level of either function takes a dozen steps at most, each adding under
// 2 x 10^16 to the low limb.
template <int K>
DecimalLimbs KeepLow(DecimalLimbs s) {
  if constexpr (K == 0) return LimbsNormal(s);
  return s;
}

// As many factors (1 + 10^-K) as P admits below the limit, two at a time while two fit; returns
// their count. The limbs may come and go with a low limb past 10^16.
template <int K>
uint64_t AdmitExactly(DecimalLimbs* p, unsigned __int128 limit) {
  uint64_t n = 0;
  DecimalLimbs s = *p;
  for (;;) {
    DecimalLimbs one, two;
    LimbsGrowthSteps<K>(s, &one, &two);
    if (LimbsValue(two) <= limit) {
      s = KeepLow<K>(two);
      n += 2;
      continue;
    }
    if (LimbsValue(one) <= limit) {
      s = one;
      ++n;
    }
    break;
  }
  *p = s;
  return n;
}

// The same count, guessed first from *lnRatio = ln(limit / P) in floating point, so that the exact
// steps never wait on a comparison: the guess is kept when its P fits below the limit and one
// factor more does not (the comparisons only confirm it), and found again factor by factor
// otherwise. *lnRatio follows what is left. No P ever passes 10^31 nor the low limb 10^18.
template <int K>
uint64_t Admit(DecimalLimbs* p, unsigned __int128 limit, double* lnRatio) {
  // A hair over, so that a P landing exactly on the limit (w = 2, 1.1, ...) is guessed right.
  const double guess = *lnRatio * kLnStepDoubles.inverse[K] + 1e-6;
  const uint64_t n = guess > 0 ? static_cast<uint64_t>(guess) : 0;
  DecimalLimbs s = *p, one, two;
  for (uint64_t m = n; m >= 2; m -= 2) {
    LimbsGrowthSteps<K>(s, &one, &two);
    s = KeepLow<K>(two);
  }
  LimbsGrowthSteps<K>(s, &one, &two);
  const DecimalLimbs end = n & 1 ? one : s;
  const DecimalLimbs next = n & 1 ? two : one;
  if (__builtin_expect(LimbsValue(end) <= limit && LimbsValue(next) > limit, 1)) {
    *p = end;
    *lnRatio -= static_cast<double>(n) * kLnStepDoubles.step[K];
    return n;
  }
  const uint64_t exact = AdmitExactly<K>(p, limit);
  *lnRatio = std::log(static_cast<double>(limit) / static_cast<double>(LimbsValue(*p)));
  return exact;
}

// kLn10At24 and kLn10At25 as binary integers.
constexpr Wide kLn10At24Value = static_cast<Wide>(2302585092994045684ull) * 1000000u;
constexpr Wide kLn10At25Value = kLn10At24Value * 10;
constexpr Wide kLn10At30Value = kLn10At24Value * 1000000u;

// ln of a fixed-point w (nibbles) at scale 30, 0.1 <= w < 10, in binary; *negative for w < 1.
//  w >= 1: P grows from 1 by factors (1 + 10^-k) while it stays <= w; ln w = sum + ln(w / P).
//  w < 1:  P grows from w by the same factors while it stays <= 1; ln w = -(sum - ln P).
// Either way the residual is below 10^-7 and three series terms give it to 10^-29.
Wide LnOfWideValue(Wide w, bool* negative) {
  const bool below = w < kOne30;
  *negative = below;
  const DecimalLimbs limit = below ? kLimbsOne30 : LimbsFromNibbles(w);
  const Wide limitValue = LimbsValue(limit);
  DecimalLimbs p = below ? LimbsFromNibbles(w) : kLimbsOne30;
  double lnRatio = std::log(LimbsDouble(limit) / LimbsDouble(p));
  uint64_t counts[8];
  counts[0] = Admit<0>(&p, limitValue, &lnRatio);
  counts[1] = Admit<1>(&p, limitValue, &lnRatio);
  counts[2] = Admit<2>(&p, limitValue, &lnRatio);
  counts[3] = Admit<3>(&p, limitValue, &lnRatio);
  counts[4] = Admit<4>(&p, limitValue, &lnRatio);
  counts[5] = Admit<5>(&p, limitValue, &lnRatio);
  counts[6] = Admit<6>(&p, limitValue, &lnRatio);
  counts[7] = Admit<7>(&p, limitValue, &lnRatio);
  DecimalLimbs sumLimbs = {0, 0};
  for (int k = 0; k < 8; ++k) {
    sumLimbs.hi += counts[k] * kLnStepLimbs.step[k].hi;
    sumLimbs.lo += counts[k] * kLnStepLimbs.step[k].lo;
  }
  Wide sum = LimbsValue(sumLimbs);
  const Wide pValue = LimbsValue(p);
  const Wide rest = limitValue - pValue;
  if (rest != 0) {
    // below: s = 1 - P and -ln P = s + s^2/2 + s^3/3; otherwise r = w/P - 1 and
    // ln(1 + r) = r - r^2/2 + r^3/3.
    bool inexact = false;
    const Wide r = below ? rest : BinaryScaledQuotient(rest, pValue, 30, &inexact);
    Wide h, c;
    SeriesTermsOfValue(r, kBcdConstants.three, &h, &c);
    sum += below ? r + h + c : r + c - h;
  }
  return sum;
}

Fixed LnOfWide(Wide w) {
  bool negative = false;
  const Wide value = LnOfWideValue(w, &negative);
  return Fixed{BcdWideFromBinary(value), 30, negative, false};
}

}  // namespace

// ln x for finite x > 0 as a fixed-point number (scale 30 when the exponent is 0 or -1, else
// 24). x in [0.1, 1) is taken as it stands, never as ln(10x) - ln 10, so that arguments just
// below 1 keep their digits. *exact is set when the result is an exact multiple of ln 10
// (x a power of ten).
FixedValue bcdwide::LnFiniteValue(const BcdReal* x, bool* exact) {
  const int32_t e = x->exponent;
  const uint64_t m = x->mantissa;
  if (exact) *exact = m == BCD_ONE_MANTISSA;
  const uint32_t absE = e < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(e)) : static_cast<uint32_t>(e);
  // e ln 10 stays far below 10^32 for every exponent of the working range; beyond it (a damaged
  // record) the nibble arithmetic, which wraps at 32 digits, gives the digits.
  const bool huge = absE >= 40000000u;
  if (m == BCD_ONE_MANTISSA)
    return FixedValue{huge ? BcdWideToBinary(WMulSmall(kLn10At24, absE)) : kLn10At24Value * absE, 24, e < 0};
  bool negative = false;
  if (e == -1) {
    const Wide lm = LnOfWideValue(WShl(m, 15), &negative);
    return FixedValue{lm, 30, negative};
  }
  const Wide lm = LnOfWideValue(WShl(m, 16), &negative);
  if (e == 0) return FixedValue{lm, 30, negative};
  if (huge) {
    const Wide eln = WMulSmall(kLn10At24, absE), lm24 = WShr(BcdWideFromBinary(lm), 6);
    return FixedValue{BcdWideToBinary(e > 0 ? WAdd(eln, lm24) : WSub(eln, lm24)), 24, e < 0};
  }
  const Wide eln = kLn10At24Value * absE;
  const Wide lm24 = DivideValue(lm, 1000000u);
  if (e > 0) return FixedValue{eln + lm24, 24, false};
  return FixedValue{eln - lm24, 24, true};
}

Fixed bcdwide::LnFinitePositive(const BcdReal* x, bool* exact) {
  const FixedValue v = LnFiniteValue(x, exact);
  return Fixed{BcdWideFromBinary(v.value), v.scale, v.neg, false};
}

namespace {

// `count` factors (1 + 10^-K): v := v + (1 + v) 10^-K, two at a time. 10^-K is a multiple of
// 10^2K units with no low limb, so it passes through the division unchanged: two steps add twice
// it and its 10^K-th part. v stays below 10^31 (e^r < 10).
template <int K>
void Grow(int count, DecimalLimbs* v) {
  constexpr uint64_t tenth = kLnStepLimbs.tenth[K].hi;
  constexpr uint64_t d = kPow10[K];
  static_assert(kLnStepLimbs.tenth[K].lo == 0 && tenth % d == 0);
  DecimalLimbs s = *v;
  for (; count >= 2; count -= 2) {
    DecimalLimbs one, two;
    LimbsGrowthSteps<K>(s, &one, &two);
    s = KeepLow<K>({two.hi + 2 * tenth + tenth / d, two.lo});
  }
  if (count) {
    DecimalLimbs one, two;
    LimbsGrowthSteps<K>(s, &one, &two);
    s = {one.hi + tenth, one.lo};
  }
  *v = LimbsNormal(s);
}

void ExpOverflow(bool negative, BcdReal* outExp, BcdReal* outExpm1) {
  if (negative) {
    if (outExp) SetZero(outExp);
    if (outExpm1) *outExpm1 = kBcdMinusOne;
  } else {
    if (outExp) SetHuge(outExp, false);
    if (outExpm1) SetHuge(outExpm1, false);
  }
}

}  // namespace

namespace {

// The table steps as binary integers at scale 30.
struct LnStepValues {
  Wide step[8];
  constexpr LnStepValues() : step() {
    for (int k = 0; k < 8; ++k) step[k] = LimbsValue(kLnStepLimbs.step[k]);
  }
};
constexpr LnStepValues kLnStepValues;

// The count of table steps K that r holds (r := r mod step), guessed from *rd, r / 10^30 in
// floating point, and settled exactly; *rd follows what is left.
template <int K>
int TakeSteps(Wide* r, double* rd) {
  const double guess = *rd * kLnStepDoubles.inverse[K] + 1e-6;
  uint64_t n = guess > 0 ? static_cast<uint64_t>(guess) : 0;
  const Wide step = kLnStepValues.step[K];
  __int128 t = static_cast<__int128>(*r - static_cast<Wide>(n) * step);
  if (__builtin_expect(t < 0 || static_cast<Wide>(t) >= step, 0)) {
    while (t < 0) {
      --n;
      t += static_cast<__int128>(step);
    }
    while (static_cast<Wide>(t) >= step) {
      ++n;
      t -= static_cast<__int128>(step);
    }
    *r = static_cast<Wide>(t);
    *rd = WideToDouble(*r) * 1e-30;
    return static_cast<int>(n);
  }
  *r = static_cast<Wide>(t);
  *rd -= static_cast<double>(n) * kLnStepDoubles.step[K];
  return static_cast<int>(n);
}

}  // namespace

void bcdwide::ExpOfReducedValue(Wide reduced, Wide* v, Wide* e) {
  Wide r = reduced;
  double rd = WideToDouble(r) * 1e-30;
  int counts[8];
  counts[0] = TakeSteps<0>(&r, &rd);
  counts[1] = TakeSteps<1>(&r, &rd);
  counts[2] = TakeSteps<2>(&r, &rd);
  counts[3] = TakeSteps<3>(&r, &rd);
  counts[4] = TakeSteps<4>(&r, &rd);
  counts[5] = TakeSteps<5>(&r, &rd);
  counts[6] = TakeSteps<6>(&r, &rd);
  counts[7] = TakeSteps<7>(&r, &rd);
  // e^r' - 1 for the residual r' < 10^-7: r' + r'^2/2 + r'^3/6.
  Wide acc = r;
  if (r != 0) {
    Wide half, sixth;
    SeriesTermsOfValue(r, kBcdConstants.six, &half, &sixth);
    acc += half + sixth;
  }
  uint64_t low = 0;
  const uint64_t high = DivideToWord(acc, kDecimalLimbBase, &low);
  DecimalLimbs limbs = {high, low};
  Grow<7>(counts[7], &limbs);
  Grow<6>(counts[6], &limbs);
  Grow<5>(counts[5], &limbs);
  Grow<4>(counts[4], &limbs);
  Grow<3>(counts[3], &limbs);
  Grow<2>(counts[2], &limbs);
  Grow<1>(counts[1], &limbs);
  Grow<0>(counts[0], &limbs);
  *v = LimbsValue(limbs);
  *e = *v + WidePow10(30);
}

void bcdwide::ExpOfReduced(Wide reduced, Wide* v, Wide* e) {
  ExpOfReducedValue(BcdWideToBinary(reduced), v, e);
  *v = BcdWideFromBinary(*v);
  *e = BcdWideFromBinary(*e);
}

// e^t and e^t - 1 for a fixed-point t; either output may be null. Returns the status.
int bcdwide::ExpOfFixedValue(const FixedValue& t, BcdReal* outExp, BcdReal* outExpm1) {
  if (t.value == 0) {
    if (outExp) *outExp = kBcdOne;
    if (outExpm1) SetZero(outExpm1);
    return BCD_EXACT;
  }
  const int digits = DecimalDigits(t.value);
  const int lead = digits - 1 - t.scale;  // exponent of t's leading digit
  if (lead >= 6) {                        // |t| >= 10^6: far beyond the working range
    ExpOverflow(t.neg, outExp, outExpm1);
    return BCD_EXACT;
  }
  if (lead <= -17) {
    // e^t = 1 + t and e^t - 1 = t + t^2/2 within 15 digits.
    BcdReal tb{}, sq{};
    ValueToBcd(t.value, t.scale, t.neg, &tb);
    BcdMul(&tb, &tb, &sq);
    BcdHalf(&sq, &sq);
    if (outExpm1) BcdAddFinite(&tb, &sq, outExpm1, Subtract::No);
    if (outExp) BcdAddFinite(&kBcdOne, &tb, outExp, Subtract::No);
    return BCD_INEXACT;
  }
  Wide r;
  uint32_t q = 0;
  if (lead >= 0) {
    // q = floor(|t| / ln 10) (below 10^6 here); r = |t| - q ln 10.
    constexpr double kInverseLn10At25 = 1.0 / 2.302585092994045684e25;
    const Wide n = ShiftValue(t.value, 25 - t.scale);
    q = static_cast<uint32_t>(SettleWideQuotient(n, WideToDouble(n), kLn10At25Value, kInverseLn10At25, &r));
    if (q > static_cast<uint32_t>(BCD_WORKING_EXPONENT_MAX)) {
      ExpOverflow(t.neg, outExp, outExpm1);
      return BCD_EXACT;
    }
    r *= 100000u;
  } else {
    r = ShiftValue(t.value, 30 - t.scale);
  }
  Wide v, e;
  ExpOfReducedValue(r, &v, &e);
  const int32_t qe = static_cast<int32_t>(q);
  if (!t.neg) {
    BcdReal ex{};
    ValueToBcd(e, 30, false, &ex);
    ex.exponent += qe;
    if (ex.exponent > BCD_WORKING_EXPONENT_MAX) SetHuge(&ex, false);
    if (outExpm1) {
      if (q == 0) {
        ValueToBcd(v, 30, false, outExpm1);
      } else {
        BcdAddFinite(&ex, &kBcdMinusOne, outExpm1, Subtract::No);
      }
    }
    if (outExp) *outExp = ex;
    return BCD_INEXACT;
  }
  // e^-a = 10^-q / (1 + v); for q = 0, e^-a - 1 = -v / (1 + v) keeps small arguments exact.
  BcdReal ex{};
  ValueDivToBcd(WidePow10(30), e, false, &ex);
  ex.exponent -= qe;
  if (ex.exponent < BCD_WORKING_EXPONENT_MIN) SetZero(&ex);
  if (outExpm1) {
    if (q == 0) {
      ValueDivToBcd(v, e, true, outExpm1);
    } else {
      BcdAddFinite(&ex, &kBcdMinusOne, outExpm1, Subtract::No);
    }
  }
  if (outExp) *outExp = ex;
  return BCD_INEXACT;
}

int bcdwide::ExpOfFixed(const Fixed& t, BcdReal* outExp, BcdReal* outExpm1) {
  return ExpOfFixedValue(FixedValue{BcdWideToBinary(t.mag), t.scale, t.neg}, outExp, outExpm1);
}

// ---------------------------------------------------------------------------------------------
// Wide mantissa and digit primitives

void WideShiftLeftDigit(WideMantissa* v) { FromWide(ToWide(v) << 4, v); }
void WideShiftRightDigit(WideMantissa* v) { FromWide(ToWide(v) >> 4, v); }

int WideCompareSubtract(const WideMantissa* c, WideMantissa* v) {
  const Wide cw = ToWide(c), vw = ToWide(v);
  if (cw > vw) return 1;
  FromWide(WSub(vw, cw), v);
  return 0;
}

uint64_t BcdIncrement64(uint64_t m) {
  const Wide r = WAdd(m, 1);
  return static_cast<uint64_t>(r);
}

uint32_t BinToBcd8(uint32_t n) {
  if (n > 99999999u) return 0xFFFFFFFFu;
  static constexpr uint32_t kPow10[8] = {10000000, 1000000, 100000, 10000, 1000, 100, 10, 1};
  uint32_t out = 0;
  for (uint32_t p : kPow10) {
    uint32_t d = 0;
    while (n >= p) {
      n -= p;
      ++d;
    }
    out = (out << 4) | d;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Inner adder

int BcdAddSticky(const BcdReal* a, const BcdReal* b, BcdReal* out, int mode) {
  (void)mode;
  if (BcdIsZero(a) || a->mantissa == 0) {
    *out = *b;
    return BCD_EXACT;
  }
  if (BcdIsZero(b) || b->mantissa == 0) {
    *out = *a;
    return BCD_EXACT;
  }
  const bool sameSign = (a->kind < 0) == (b->kind < 0);
  // big: the larger magnitude (for addition any operand with the larger exponent will do).
  const BcdReal* big = a;
  const BcdReal* small = b;
  if (b->exponent > a->exponent || (b->exponent == a->exponent && b->mantissa > a->mantissa)) {
    big = b;
    small = a;
  }
  const int32_t d = big->exponent - small->exponent;
  const bool negative = big->kind < 0;
  int32_t exponent = big->exponent;
  if (d > 15) {
    BcdReal tmp = *big;
    *out = tmp;
    return BCD_INEXACT;
  }
  int lost = 0;
  Wide m;
  if (sameSign) {
    lost = WLost(small->mantissa, d);
    m = WAdd(big->mantissa, WShr(small->mantissa, d));
    if (WDigits(m) > 15) {
      lost |= WLost(m, 1);
      m = WShr(m, 1);
      if (++exponent > BCD_WORKING_EXPONENT_MAX) {
        SetInfinityPattern(out, negative);
        return lost;
      }
    }
  } else {
    Wide s = WShr(small->mantissa, d);
    if (WLost(small->mantissa, d)) {
      lost = 1;
      s = WAdd(s, 1);
    }
    m = WSub(big->mantissa, s);
    if (m == 0) {
      SetZero(out);
      return lost;
    }
    const int shift = 15 - WDigits(m);
    m = WShl(m, shift);
    exponent -= shift;
    if (exponent < BCD_WORKING_EXPONENT_MIN) {
      SetZero(out);
      return lost;
    }
  }
  SetFinite(out, negative, exponent, static_cast<uint64_t>(m));
  return lost;
}

int BcdAddSpecial(const BcdReal* a, const BcdReal* b, BcdReal* out, int mode) {
  if (BcdIsFinite(a) && BcdIsFinite(b)) return BcdAddSticky(a, b, out, mode);
  if (BcdIsUndefined(a) || BcdIsUndefined(b)) {
    SetUndefined(out);
  } else if (!BcdIsInfinite(b)) {
    *out = *a;
  } else if (!BcdIsInfinite(a)) {
    *out = *b;
  } else if (a->kind == b->kind) {
    *out = *a;
  } else {
    SetUndefined(out);
  }
  return BCD_EXACT;
}

// ---------------------------------------------------------------------------------------------
// Square root

int BcdSqrt(const BcdReal* x, BcdReal* out) {
  if (BcdIsUndefined(x) || BcdIsPlusInfinity(x) || BcdIsZero(x)) {
    *out = *x;
    return BCD_EXACT;
  }
  if (IsNegative(x)) {
    SetUndefined(out);
    return BCD_SQRT_NEGATIVE;
  }
  // The 15-digit truncated root of the 30-digit integer A = m x 10^14 (even exponent) or
  // m x 10^15 (odd).
  const int32_t e = x->exponent;
  const bool odd = (e & 1) != 0;
  bool inexact = false;
  const uint64_t root = BcdMantissaSqrt(x->mantissa, odd, &inexact);
  SetFinite(out, false, (e - (odd ? 1 : 0)) / 2, root);
  return inexact ? BCD_INEXACT : BCD_EXACT;
}

// ---------------------------------------------------------------------------------------------
// Logarithms

int BcdLnCore(const BcdReal* x, BcdReal* out, int onePlus) {
  if (BcdIsUndefined(x) || BcdIsPlusInfinity(x)) {
    *out = *x;
    return BCD_EXACT;
  }
  if (onePlus) {
    // Domain of ln(1 + x): x = -1 is the pole.
    const bool belowMinusOne = BcdLess(x, &kBcdMinusOne);
    if (belowMinusOne) {
      SetUndefined(out);
      return BCD_LN_NEGATIVE;
    }
    if (BcdSameValue(x, &kBcdMinusOne)) {
      SetInfinityPattern(out, true);
      return BCD_LN_ZERO;
    }
    if (BcdIsZero(x)) {
      SetZero(out);
      return BCD_EXACT;
    }
    if (x->exponent <= -17) {
      // ln(1 + x) = x - x^2/2 within 15 digits.
      BcdReal sq{};
      BcdMul(x, x, &sq);
      BcdHalf(&sq, &sq);
      BcdAddFinite(x, &sq, out, Subtract::Yes);
      return BCD_INEXACT;
    }
    if (x->exponent <= 0 && (x->kind > 0 || x->exponent < 0)) {
      // -1 < x < 10: 1 + x is formed exactly at 30 decimals.
      const Wide xw = BcdToWide(x, 30);
      const Wide w = x->kind > 0 ? WAdd(kOne30, xw) : WSub(kOne30, xw);
      if (WDigits(w) > 31) {
        // 10 <= 1 + x < 11: its last digit is far above the scale, so w / 10 is exact.
        Fixed ln = LnOfWide(WShr(w, 1));
        ln.mag = WAdd(ln.mag, kLn10At30);
        WideToBcd(ln, out);
        return BCD_INEXACT;
      }
      if (w >= kTenth30) {
        WideToBcd(LnOfWide(w), out);
        return BCD_INEXACT;
      }
      BcdReal onePlusX;
      WideToBcd(w, 30, false, &onePlusX);  // exact: 0 < 1 + x < 0.1 has at most 14 digits
      return BcdLnCore(&onePlusX, out, 0);
    }
    BcdReal onePlusX;
    BcdAddSticky(&kBcdOne, x, &onePlusX, 2);
    return BcdLnCore(&onePlusX, out, 0);
  }
  if (IsNegative(x)) {
    SetUndefined(out);
    return BCD_LN_NEGATIVE;
  }
  if (BcdIsZero(x)) {
    SetInfinityPattern(out, true);
    return BCD_LN_ZERO;
  }
  if (IsOne(x)) {
    SetZero(out);
    return BCD_EXACT;
  }
  const FixedValue ln = LnFiniteValue(x, nullptr);
  ValueToBcd(ln.value, ln.scale, ln.neg, out);
  return BCD_INEXACT;
}

int BcdLn(const BcdReal* x, BcdReal* out) { return BcdLnCore(x, out, 0); }

int BcdLnp1(const BcdReal* x, BcdReal* out) { return BcdLnCore(x, out, 1); }

int BcdLog10(const BcdReal* x, BcdReal* out) {
  if (!BcdIsFinite(x) || IsNegative(x) || BcdIsZero(x)) return BcdLog10Special(x, out);
  bool exact = false;
  const FixedValue ln = LnFiniteValue(x, &exact);
  if (ln.value == 0) {
    SetZero(out);
    return BCD_EXACT;
  }
  const int lost = ValueDivToBcd(ln.value, ln.scale == 30 ? kLn10At30Value : kLn10At24Value, ln.neg, out);
  return exact ? lost : BCD_INEXACT;
}

int BcdLog10Special(const BcdReal* x, BcdReal* out) {
  if (BcdIsUndefined(x) || BcdIsPlusInfinity(x)) {
    *out = *x;
    return BCD_EXACT;
  }
  if (IsNegative(x)) {
    SetUndefined(out);
    return BCD_LN_NEGATIVE;
  }
  if (BcdIsZero(x)) {
    SetInfinityPattern(out, true);
    return BCD_LN_ZERO;
  }
  if (x->exponent == 1 && x->mantissa == BCD_ONE_MANTISSA) {
    *out = kBcdOne;
    return BCD_EXACT;
  }
  return BcdLog10(x, out);
}

// ---------------------------------------------------------------------------------------------
// Exponentials

int BcdExpCore(const BcdReal* x, BcdReal* outExp, BcdReal* outExpm1) {
  if (BcdIsZero(x)) return ExpOfFixed(Fixed{0, 0, false, false}, outExp, outExpm1);
  return ExpOfFixed(Fixed{x->mantissa, 14 - x->exponent, IsNegative(x), false}, outExp, outExpm1);
}

int BcdExpExpm1(const BcdReal* x, BcdReal* outExp, BcdReal* outExpm1) {
  if (BcdIsUndefined(x) || BcdIsPlusInfinity(x)) {
    const BcdReal copy = *x;
    if (outExp) *outExp = copy;
    if (outExpm1) *outExpm1 = copy;
    return BCD_EXACT;
  }
  if (BcdIsMinusInfinity(x)) {
    if (outExp) SetZero(outExp);
    if (outExpm1) *outExpm1 = kBcdMinusOne;
    return BCD_EXACT;
  }
  return BcdExpCore(x, outExp, outExpm1);
}

int BcdExp(const BcdReal* x, BcdReal* out) { return BcdExpExpm1(x, out, nullptr); }

// ---------------------------------------------------------------------------------------------
// Powers

namespace {

bool IsExactly(const BcdReal* y, int8_t kind, uint64_t mantissa) {
  return y->kind == kind && y->exponent == 0 && y->mantissa == mantissa;
}

// x^y for infinite x or y (the special-value rules); x, y defined.
int PowSpecial(const BcdReal* x, const BcdReal* y, BcdReal* out) {
  if (BcdIsPlusInfinity(y)) {
    if (BcdIsZero(x)) {
      SetZero(out);
    } else if (IsOne(x)) {
      SetUndefined(out);
      return BCD_ONE_POW_INFINITY;
    } else if (BcdLess(&kBcdOne, x)) {
      SetInfinityPattern(out, false);
    } else if (BcdLessEqual(x, &kBcdMinusOne)) {
      SetUndefined(out);
      return BCD_NEGATIVE_POW_INFINITY;
    } else {
      SetZero(out);
    }
    return BCD_EXACT;
  }
  if (BcdIsMinusInfinity(y)) {
    if (BcdIsZero(x)) {
      SetInfinityPattern(out, false);
    } else if (IsOne(x)) {
      SetUndefined(out);
      return BCD_ONE_POW_INFINITY;
    } else if (BcdLess(&kBcdOne, x)) {
      SetZero(out);
    } else if (IsNegative(x)) {
      SetUndefined(out);
      return BCD_NEGATIVE_POW_INFINITY;
    } else {
      SetInfinityPattern(out, false);
    }
    return BCD_EXACT;
  }
  // x infinite, y finite.
  if (BcdIsZero(y)) {
    SetUndefined(out);
    return BCD_INFINITY_POW_ZERO;
  }
  if (!BcdIsInteger(y)) {
    SetUndefined(out);
    return BCD_INFINITY_POW_NONINTEGER;
  }
  if (IsNegative(y)) {
    SetZero(out);
    return BCD_EXACT;
  }
  const bool negative = BcdIsMinusInfinity(x) && BcdParity(y) == -1;
  SetInfinityPattern(out, negative);
  return BCD_EXACT;
}

// (10^k)^y = 10^(k y) for a non-integer y: k y is split into an integer n, the exponent, and a
// fraction f in [0, 1), whose power 10^f = e^(f ln 10) is formed at 30 decimals.
int PowerOfTenFractional(int32_t k, const BcdReal* y, bool negative, BcdReal* out) {
  if (k == 0) {
    *out = kBcdOne;
    return BCD_EXACT;
  }
  const uint32_t absK = k < 0 ? static_cast<uint32_t>(-static_cast<int64_t>(k)) : static_cast<uint32_t>(k);
  const Wide z = WMulSmall(y->mantissa, absK);  // k y = z / 10^scale
  const int scale = 14 - y->exponent;           // >= 1: y is not an integer
  const bool zNegative = (k < 0) != IsNegative(y);
  const int lead = WDigits(z) - 1 - scale;
  if (lead >= 6) {
    if (zNegative) {
      SetZero(out);
    } else {
      SetHuge(out, negative);
    }
    return BCD_INEXACT;
  }
  int64_t n = 0;
  Wide frac = z;
  if (scale < 32) {
    const Wide ip = WShr(z, scale);
    frac = WSub(z, WShl(ip, scale));
    n = WToInt(ip);
  }
  Wide f = WShift(frac, 30 - scale);
  if (zNegative) {
    n = -n;
    if (f != 0) {
      n -= 1;
      f = WSub(kOne30, f);
    }
  }
  BcdReal result;
  int status = BCD_EXACT;
  if (f == 0) {
    result = kBcdOne;
  } else {
    // t = f ln 10 (below ln 10, so e^t is 1 + v with no exponent of its own).
    Wide t = WMulWide(kLn10At30, f, 30);
    ExpOfFixed(Fixed{t, 31, false, false}, &result, nullptr);
    status = BCD_INEXACT;
  }
  const int64_t exponent = result.exponent + n;
  if (exponent > BCD_WORKING_EXPONENT_MAX) {
    SetHuge(out, negative);
    return BCD_INEXACT;
  }
  if (exponent < BCD_WORKING_EXPONENT_MIN) {
    SetZero(out);
    return BCD_INEXACT;
  }
  result.exponent = static_cast<int32_t>(exponent);
  if (negative) result.kind = BCD_KIND_NEGATIVE;
  *out = result;
  return status;
}

// ln |x| times y's 15 digits, shifted right 14 digits and kept to 32 as WMulWide(ln, y, 15) does:
// floor((a1 10^16 + a0) b / 10^14) = a1 b 100 + floor(a0 b / 10^14).
Wide PowerExponent(Wide ln, uint64_t yMantissa) {
  constexpr uint64_t kTen16 = 10000000000000000ull;
  const uint64_t b = BcdNibblesToBinary(yMantissa & 0x0FFFFFFFFFFFFFFFull);
  uint64_t a0 = 0, rest = 0;
  const uint64_t a1 = DivideToWord(ln, kTen16, &a0);
  const uint64_t low = DivideToWord(static_cast<Wide>(a0) * b, kPow10[14], &rest);
  const Wide t = static_cast<Wide>(a1) * b * 100u + low;
  return t < WidePow10(32) ? t : t % WidePow10(32);
}

}  // namespace

int BcdPow(const BcdReal* x, const BcdReal* y, BcdReal* out, int flags) {
  // Undefined comes before the y = 2 and y = -1 shortcuts, which would square or invert the
  // undefined record into +0 or +inf.
  if (BcdIsUndefined(x) || BcdIsUndefined(y)) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  if (BcdIsFinite(x)) {
    if (IsExactly(y, BCD_KIND_POSITIVE, 0x0200000000000000ull)) return BcdMulFiniteNormalized(x, x, out);
    if (IsExactly(y, BCD_KIND_NEGATIVE, BCD_ONE_MANTISSA)) return BcdDivFinite(&kBcdOne, x, out);
  }
  if (!BcdIsFinite(x) || !BcdIsFinite(y)) {
    // The special-value rules. A caller that did not ask for them (flags bit 0 clear) gets them
    // all the same rather than digits computed from an infinity.
    return PowSpecial(x, y, out);
  }
  if (BcdIsZero(y)) {
    if ((flags & POW_ZERO_ZERO_ERROR) && BcdIsZero(x)) {
      SetUndefined(out);
      return BCD_UNDEFINED_RESULT;
    }
    *out = kBcdOne;
    return BCD_EXACT;
  }
  if (BcdIsZero(x)) {
    if (IsNegative(y)) {
      SetInfinityPattern(out, false);
      return BCD_INFINITE_RESULT;
    }
    SetZero(out);
    return BCD_EXACT;
  }
  const bool yInteger = BcdIsInteger(y);
  bool negative = false;
  if (IsNegative(x)) {
    if (!yInteger) {
      SetUndefined(out);
      return BCD_NEGATIVE_POW_NONINTEGER;
    }
    negative = BcdParity(y) == -1;
  }
  // A zero mantissa under the negative kind (never made here, but a damaged file can hold one):
  // its logarithm would never end.
  if ((x->mantissa >> 32) == 0) {
    if (IsNegative(y)) {
      SetInfinityPattern(out, false);
      return BCD_INFINITE_RESULT;
    }
    SetZero(out);
    return BCD_EXACT;
  }
  if (x->mantissa == BCD_ONE_MANTISSA) {
    const int64_t k = x->exponent;
    if (!yInteger) return PowerOfTenFractional(x->exponent, y, negative, out);
    const int64_t p = k * static_cast<int64_t>(BcdToIntSaturating(y));
    if (p >= BCD_WORKING_EXPONENT_MAX) {
      SetInfinityPattern(out, negative);
    } else if (p <= BCD_WORKING_EXPONENT_MIN) {
      SetZero(out);
    } else {
      SetFinite(out, negative, static_cast<int32_t>(p), BCD_ONE_MANTISSA);
    }
    return BCD_EXACT;
  }
  // e^(y ln|x|), the product formed at the width of the logarithm.
  const FixedValue ln = LnFiniteValue(x, nullptr);
  FixedValue t{PowerExponent(ln.value, y->mantissa), ln.scale - y->exponent, ln.neg != IsNegative(y)};
  if (t.value >= WidePow10(31)) {
    t.value = DivideValue(t.value, 10);
    t.scale -= 1;
  }
  const int status = ExpOfFixedValue(t, out, nullptr);
  if (negative && out->kind == BCD_KIND_POSITIVE && !BcdIsZero(out)) out->kind = BCD_KIND_NEGATIVE;
  return status;
}

// ---------------------------------------------------------------------------------------------
// Command level

int RealSqrt(const BcdReal* x, BcdReal* out) { return BcdRound12(BcdSqrt(x, out), out, 0); }
int RealLn(const BcdReal* x, BcdReal* out) { return BcdRound12(BcdLn(x, out), out, 0); }

int RealLnp1(const BcdReal* x, BcdReal* out) {
  const int status = BcdLnp1(x, out);
  if (status > BCD_INEXACT) return status;
  return BcdRound12(status, out, 0);
}

int RealLog(const BcdReal* x, BcdReal* out) { return BcdRound12(BcdLog10Special(x, out), out, 0); }
int RealExp(const BcdReal* x, BcdReal* out) { return BcdRound12(BcdExpExpm1(x, out, nullptr), out, 0); }

int RealExpm1(const BcdReal* x, BcdReal* outExp, BcdReal* outExpm1) {
  int status = BcdExpExpm1(x, outExp, outExpm1);
  if (status >= 2) return status;
  int result = status;
  if (outExp) result = BcdRound12(status, outExp, 0);
  if (outExpm1) result = BcdRound12(status, outExpm1, 0);
  return result;
}

int RealExpCore(const BcdReal* x, BcdReal* out) {
  const int status = BcdIsFinite(x) ? BcdExpCore(x, out, nullptr) : BcdExpExpm1(x, out, nullptr);
  return BcdRound12(status, out, 0);
}

int RealAlog(const BcdReal* x, BcdReal* out) {
  return BcdRound12(BcdPow(&kBcdTen, x, out, POW_SPECIAL_VALUES), out, 0);
}

int RealPow(const BcdReal* x, const BcdReal* y, BcdReal* out) {
  return BcdRound12(BcdPow(x, y, out, POW_SPECIAL_VALUES | POW_ZERO_ZERO_ERROR), out, 0);
}

int RealInverse(const BcdReal* x, BcdReal* out) {
  return BcdRound12(BcdDiv(&kBcdOne, x, out), out, 0);
}

int RealMulRounded(const BcdReal* a, const BcdReal* b, BcdReal* out) {
  return BcdRound12(BcdMulFiniteNormalized(a, b, out), out, 0);
}
