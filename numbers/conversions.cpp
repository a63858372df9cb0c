/*
 * Converts between BcdReal records and machine numbers, and does arithmetic on small exact
 * fractions. On the way in, a magnitude is cut to 14 or 15 decimal digits and packed as BCD with
 * the leading digit on top; a double is then scaled by a power of two, and doubles and unsigned
 * 64-bit values are rounded to 12 digits. On the way out, the digits are gathered into a binary
 * integer and scaled by a power of ten. BcdToDoubleInterval does that scaling under opposite
 * rounding modes, so the floating-point mode is shared state that it must put back.
 */
#include "numbers/conversions.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

#include "numbers/eqwnodehooks.h"

namespace {

// Places a binary integer of at most 15 digits at the top of a mantissa (leading digit at d14);
// returns the digit count through *digits.
uint64_t BinaryToTopBcd(uint64_t value, int* digits) {
  // Digits come out lowest first; each enters at d14 and moves the earlier ones down, so the
  // leading digit ends on top. 123 gives 0x0300..., 0x0230... and then 0x0123..., with a count of
  // 3.
  uint64_t m = 0;
  int n = 0;
  while (value != 0) {
    m = (m >> 4) | (static_cast<uint64_t>(value % 10) << 56);
    value /= 10;
    ++n;
  }
  *digits = n;
  return m;
}

// The finite real sign * magnitude (magnitude of at most 15 digits) times 10^scale.
void StoreMagnitude(uint64_t magnitude, int scale, bool negative, BcdReal* out) {
  if (magnitude == 0) {
    *out = kBcdZero;
    return;
  }
  int digits = 0;
  out->mantissa = BinaryToTopBcd(magnitude, &digits);
  out->exponent = digits - 1 + scale;
  out->kind = negative ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE;
  // Only the high nibble is replaced; the low nibble and refCount keep what out held, so a fresh
  // record must be initialised first.
  out->typeByte = static_cast<uint8_t>((out->typeByte & 0x0F) | 0x10);
}

// Divides by 10 while value > limit, rounding half up on each dropped digit in turn.
uint64_t ReduceDigits(uint64_t value, uint64_t limit, int* scale, bool* lost) {
  // Rounding in turn can differ from rounding once: 1449 with limit 99 goes to 145 and then 15,
  // not 14. The test is repeated after a round-up, so 999 with limit 99 becomes 100 and then 10.
  while (value > limit) {
    uint64_t r = value % 10;
    value /= 10;
    if (r != 0) *lost = true;
    if (r > 4) ++value;
    ++*scale;
  }
  return value;
}

// The 14-digit form of an unsigned 64-bit value, not yet rounded to 12 digits.
void UInt64ToBcd14(uint64_t value, BcdReal* out, bool* lost) {
  int scale = 0;
  value = ReduceDigits(value, 99999999999999ull, &scale, lost);
  StoreMagnitude(value, scale, false, out);
}

int Nibble(uint64_t m, int digit) { return static_cast<int>((m >> (4 * digit)) & 0xF); }

// Floating-point operations whose operands and result go through memory, so that the compiler
// neither folds nor shares them across a change of the rounding mode.
double MulFp(double a, double b) {
  volatile double va = a, vb = b;
  volatile double r = va * vb;
  return r;
}

double DivFp(double a, double b) {
  volatile double va = a, vb = b;
  volatile double r = va / vb;
  return r;
}

// Lower and upper bounds of m * 10^e for a binary mantissa m < 2^53 (exact as a double), each
// in its own rounding mode. A divisor is rounded away from the quotient's bound; beyond 10^308
// the division is done in two steps so that no divisor overflows.
void ScaledBounds(double m, int e, double* lower, double* upper) {
  if (e >= 0) {
    // Power and product are rounded the same way; since the factors are positive, an error in the
    // power can only move the result further towards the bound's side.
    std::fesetround(FE_DOWNWARD);
    *lower = MulFp(m, PowerOfTenDouble(e));
    std::fesetround(FE_UPWARD);
    *upper = MulFp(m, PowerOfTenDouble(e));
    return;
  }
  int k = -e;
  int first = k > 300 ? k - 300 : k;
  int second = k > 300 ? 300 : 0;
  // The lower bound needs divisors rounded up but quotients rounded down, so the big divisors come
  // before the switch to downward mode. The small divisors for the upper bound share that downward
  // section.
  std::fesetround(FE_UPWARD);
  double bigFirst = PowerOfTenDouble(first);
  double bigSecond = PowerOfTenDouble(second);
  std::fesetround(FE_DOWNWARD);
  double smallFirst = PowerOfTenDouble(first);
  double smallSecond = PowerOfTenDouble(second);
  double lo = DivFp(m, bigFirst);
  if (second) lo = DivFp(lo, bigSecond);
  *lower = lo;
  // The function ends in upward mode; restoring the caller's mode is left to BcdToDoubleInterval.
  std::fesetround(FE_UPWARD);
  double hi = DivFp(m, smallFirst);
  if (second) hi = DivFp(hi, smallSecond);
  *upper = hi;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Integers

void Int64ToBcd(uint32_t low, uint32_t high, BcdReal* out) {
  int64_t v = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
  Int64ToBcd(v, out);
}

void Int64ToBcd(int64_t value, BcdReal* out) {
  if (value == 0) {
    *out = kBcdZero;
    return;
  }
  bool negative = value < 0;
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  int scale = 0;
  bool lost = false;
  // 9223372036854775807 loses four digits and becomes 922337203685478 with scale 4, hence exponent
  // 18. The lost flag goes unused because no status is returned.
  magnitude = ReduceDigits(magnitude, 999999999999999ull, &scale, &lost);
  StoreMagnitude(magnitude, scale, negative, out);
}

int UInt64ToBcd(uint64_t value, BcdReal* out) {
  if (value == 0) {
    *out = kBcdZero;
    return BCD_EXACT;
  }
  bool lost = false;
  UInt64ToBcd14(value, out, &lost);
  int status = BcdRound12(BCD_EXACT, out, 0);
  return lost ? BCD_INEXACT : status;
}

BcdReal* UIntToBcd(uint32_t value, BcdReal* out) {
  if (value == 0) {
    // Zero sets just these three fields and leaves typeByte and refCount alone, whereas the zero
    // branch of StoreMagnitude overwrites the whole record.
    out->kind = BCD_KIND_POSITIVE;
    out->exponent = 0;
    out->mantissa = 0;
    return out;
  }
  StoreMagnitude(value, 0, false, out);
  return out;
}

int64_t BcdToInt64(const BcdReal* x) {
  int32_t e = x->exponent;
  bool negative = x->kind <= 0;
  if (e < 0) return 0;
  // The largest magnitude to pass this test is 9223372036854750000, so the digit loop cannot
  // overflow and the result fits either sign.
  if (e > 18 || (e == 18 && x->mantissa >= 0x0922337203685476ull))
    return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  uint64_t v = 0;
  // Takes e + 1 digits from the top, so 1.2345 with exponent 2 gives 123. Past the fifteen stored
  // digits zeros are appended, four of them at exponent 18.
  for (int i = 0; i <= e; ++i) v = v * 10 + static_cast<uint64_t>(i <= 14 ? Nibble(x->mantissa, 14 - i) : 0);
  return negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
}

uint64_t BcdDigitsToBinary(uint32_t low, uint32_t high) {
  auto word = [](uint32_t w) {
    uint64_t v = 0;
    for (int pair = 3; pair >= 0; --pair) {
      uint32_t b = (w >> (8 * pair)) & 0xFF;
      v = v * 100 + (b >> 4) * 10 + (b & 0xF);
    }
    return v;
  };
  return word(high) * 100000000ull + word(low);
}

// ---------------------------------------------------------------------------------------------
// Doubles

void DoubleToBcd(uint64_t bits, BcdReal* out) {
  bool negative = (bits >> 63) != 0;
  int field = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & 0xFFFFFFFFFFFFFull;
  if (field == 0x7FF) {
    if (fraction != 0)
      *out = kBcdUndefined;
    else
      *out = negative ? kBcdMinusInfinity : kBcdPlusInfinity;
    return;
  }
  if (field == 0) {
    if (fraction == 0) {
      *out = kBcdZero;
      return;
    }
    // Subnormals: the smallest normal double, which the engine can still show.
    *out = kBcdConstants.minNormalDouble;
    if (negative) BcdNegate(out);
    return;
  }
  // Must start cleared: StoreMagnitude reads the old typeByte, and the whole record is then copied
  // to out.
  BcdReal digits{};
  bool lost = false;
  // The implicit leading bit joins the fraction, making a 53-bit integer. For 1.0 that is
  // 4503599627370496, reduced to 45035996273705 with scale 2.
  UInt64ToBcd14(fraction | (1ull << 52), &digits, &lost);
  // 1075 is the bias 1023 plus the 52 fraction bits now counted as integer bits; 1.0 is scaled by
  // 2^-52.
  BcdScalePow2(&digits, field - 1075, out);
  // Doubles from 2^52 to 2^53 need no scaling and still carry 14 digits.
  BcdRound12(lost ? BCD_INEXACT : BCD_EXACT, out, 0);
  if (negative) BcdNegate(out);
}

void DoubleToBcd(double value, BcdReal* out) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  DoubleToBcd(bits, out);
}

double BcdToDouble(const BcdReal* x) {
  switch (x->kind) {
    case BCD_KIND_UNDEFINED: {
      uint64_t nan = 0x7FF8000000000000ull;
      double d;
      std::memcpy(&d, &nan, sizeof d);
      return d;
    }
    case BCD_KIND_PLUS_INFINITY: return std::numeric_limits<double>::infinity();
    case BCD_KIND_MINUS_INFINITY: return -std::numeric_limits<double>::infinity();
    default: break;
  }
  if (x->kind == BCD_KIND_POSITIVE && x->mantissa == 0) return 0.0;
  double v = 0;
  for (int d = 14; d >= 0; --d) v = v * 10 + Nibble(x->mantissa, d);
  int e = x->exponent - 14;
  // Below 10^-308 the power of ten would be subnormal and lose its digits: scale in two steps,
  // both factors normal.
  if (e < -308)
    v = v * std::pow(10.0, e + 300) * 1e-300;
  else
    v = v * std::pow(10.0, e);
  return x->kind < 0 ? -v : v;
}

double BcdToDoubleChecked(const BcdReal* x, int* statusOut) {
  if ((x->typeByte & 0x0F) != 0) {
    *statusOut = 2;
    return std::numeric_limits<double>::quiet_NaN();
  }
  *statusOut = 0;
  return BcdToDouble(x);
}

double PowerOfTenDouble(int n) {
  // Odd n peels off one factor and even n squares the half power, so 13 goes through 12, 6, 3, 2
  // and 1. In a directed mode the roundings all fall on one side, which keeps the result a bound
  // for ScaledBounds.
  if (n <= 0) return 1.0;
  if (n & 1) return MulFp(10.0, PowerOfTenDouble(n - 1));
  double h = PowerOfTenDouble(n / 2);
  return MulFp(h, h);
}

void BcdToDoubleInterval(const BcdReal* x, double* lowerOut, double* upperOut) {
  switch (x->kind) {
    case BCD_KIND_UNDEFINED:
      *lowerOut = *upperOut = std::numeric_limits<double>::quiet_NaN();
      return;
    case BCD_KIND_PLUS_INFINITY:
      *lowerOut = *upperOut = std::numeric_limits<double>::infinity();
      return;
    case BCD_KIND_MINUS_INFINITY:
      *lowerOut = *upperOut = -std::numeric_limits<double>::infinity();
      return;
    default: break;
  }
  uint64_t m = BcdDigitsToBinary(static_cast<uint32_t>(x->mantissa), static_cast<uint32_t>(x->mantissa >> 32));
  if (m == 0) {
    *lowerOut = *upperOut = 0.0;
    return;
  }
  int saved = std::fegetround();
  double lo, hi;
  ScaledBounds(static_cast<double>(m), x->exponent - 14, &lo, &hi);
  std::fesetround(saved);
  // The bounds so far are those of the magnitude, so a negative x negates and swaps them.
  if (x->kind < 0) {
    *lowerOut = -hi;
    *upperOut = -lo;
  } else {
    *lowerOut = lo;
    *upperOut = hi;
  }
}

void InvokePreservingFpMode(DoubleInterval* out, const BcdReal* x) {
  // Saving the whole environment also puts back the exception flags that inexact operations raise;
  // BcdToDoubleInterval itself restores only the rounding mode.
  std::fenv_t env;
  std::fegetenv(&env);
  BcdToDoubleInterval(x, &out->lower, &out->upper);
  std::fesetenv(&env);
}

void Int64ToDoubleInterval(DoubleInterval* out, uint32_t low, uint32_t high) {
  int64_t v = static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
  bool negative = v < 0;
  uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  double lo, hi;
  if (u <= (1ull << 53)) {
    lo = hi = static_cast<double>(u);
  } else {
    int k = 0;
    uint64_t kept = u;
    // Keeps the top 53 bits. For 9007199254740993, kept is 4503599627370496 with k = 1; a one bit
    // was dropped, so the pair is 9007199254740992 and 9007199254740994. No step here depends on
    // the rounding mode.
    while (kept >= (1ull << 53)) {
      kept >>= 1;
      ++k;
    }
    bool dropped = (kept << k) != u;
    lo = std::ldexp(static_cast<double>(kept), k);
    hi = dropped ? std::ldexp(static_cast<double>(kept + 1), k) : lo;
  }
  if (negative) {
    out->lower = -hi;
    out->upper = -lo;
  } else {
    out->lower = lo;
    out->upper = hi;
  }
}

IntervalNode* BcdToExactRatio(const BcdReal* x) {
  // The tree is the equation writer's: without its builders there is no exact form to give.
  if (!EqwNodeHooksInstalled()) return nullptr;
  // Undefined and the infinities have no exact form; their digits carry no value.
  if (x->kind != BCD_KIND_POSITIVE && x->kind != BCD_KIND_NEGATIVE) return nullptr;
  static constexpr BcdReal kTwoTo32 = MakeBcdReal(BCD_KIND_POSITIVE, 9, 0x0429496729600000ull, 0x10);
  if (BcdMagnitudeLessEqual(&kTwoTo32, x)) return nullptr;
  const EqwNodeHooks& hooks = GetEqwNodeHooks();
  uint64_t digits = x->mantissa;
  // Must come before the loop below, which would never end on zero digits.
  if (digits == 0) return hooks.NewEqwInteger(0);
  int trailing = 0;
  // 12.5 has digits 125 once twelve zeros are dropped; with exponent 1 the last digit stands at
  // 10^-1, giving the product of 125 and the reciprocal of 10.
  while ((digits & 0xF) == 0) {
    digits >>= 4;
    ++trailing;
  }
  // Decimal exponent of the last remaining digit.
  int last = x->exponent - 14 + trailing;
  // Powers up to 10^21 are exact as doubles, so the leaf below holds the true denominator.
  if (last < -21) return nullptr;
  uint64_t m = BcdDigitsToBinary(static_cast<uint32_t>(digits), static_cast<uint32_t>(digits >> 32));
  for (; last > 0; --last) m *= 10;  // |x| < 2^32, so this cannot overflow
  if (m >= (1ull << 53)) return nullptr;
  int64_t value = x->kind < 0 ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
  if (last == 0) return hooks.NewEqwInteger(value);
  // A failed builder has released the operands handed to it, so nothing leaks on the way out.
  IntervalNode* scale = hooks.NewEqwNode1(INTERVAL_MACRO_RECIPROCAL, hooks.NewEqwLeaf(PowerOfTenDouble(-last)));
  return hooks.NewEqwNode2(INTERVAL_OP_PRODUCT, hooks.NewEqwInteger(value), scale);
}

// A comparison with NaN is false, so this function and MaxDouble return b whenever either operand
// is NaN.
double MinDouble(double a, double b) { return a < b ? a : b; }
double MaxDouble(double a, double b) { return b < a ? a : b; }

// ---------------------------------------------------------------------------------------------
// Scaling and digit rounding

int BcdScalePow2(const BcdReal* x, int32_t n, BcdReal* out) {
  if (n == 0) {
    *out = *x;
    return BCD_EXACT;
  }
  // Each set bit of |n| multiplies in the current square: for n = -5 the factors are 0.5 and
  // 0.0625, together 1/32. x is not read after its copy into out, so both may be one record.
  BcdReal f = n > 0 ? kBcdTwo : kBcdHalfConstant;
  uint32_t bits = n > 0 ? static_cast<uint32_t>(n) : 0u - static_cast<uint32_t>(n);
  *out = *x;
  while (bits != 0) {
    if (bits & 1) BcdMul(out, &f, out);
    bits >>= 1;
    if (bits != 0) BcdMul(&f, &f, &f);
  }
  // Passing BCD_INEXACT makes an exact half in the guard digits round up, and it is also the
  // status returned whenever n is not 0.
  return BcdRound12(BCD_INEXACT, out, 0);
}

int BcdRoundDigits(const BcdReal* x, int n, BcdReal* out, int flags) {
  *out = *x;
  // Special values have no digits to round.
  if (!BcdIsFinite(out)) return 0;
  for (;;) {
    // keep counts digits from the top. 123.456 to one decimal has exponent 2 and keeps 4 digits;
    // d10 is 5, so one unit is added at d11 and the result is 123.5.
    int keep = (flags & ROUND_SIGNIFICANT) ? n : n + out->exponent + 1;
    if (keep > 14) break;
    if (keep < 0) {
      out->kind = BCD_KIND_POSITIVE;
      out->exponent = 0;
      out->mantissa = 0;
      return 0;
    }
    int cleared = 15 - keep;
    uint64_t unit = 1ull << (4 * cleared);
    bool up = !(flags & ROUND_TRUNCATE) && Nibble(out->mantissa, cleared - 1) >= 5;
    out->mantissa &= ~(unit - 1);
    // With keep = 0 the unit is the carry nibble itself, so 0.7 to 0 decimals becomes a bare carry
    // that BcdNormalize turns into 1.
    if (up) out->mantissa = BcdAddDigits64(out->mantissa, unit);
    if ((out->mantissa & BCD_CARRY_NIBBLE) == 0) break;
    // The carry raises the exponent, so the loop runs again with a new digit count; the value may
    // also have passed into infinity.
    BcdNormalize(BCD_EXACT, out);
    if (!BcdIsFinite(out)) return 0;
  }
  if (out->mantissa == 0) {
    out->kind = BCD_KIND_POSITIVE;
    out->exponent = 0;
  }
  return 0;
}

int RoundToDigits(const BcdReal* x, int n, BcdReal* out, int mode) { return BcdRoundDigits(x, n, out, mode); }

// ---------------------------------------------------------------------------------------------
// Exact fractions

bool FractionIsInvalid(const ExactFraction* f) { return f->denominator == 0; }

uint32_t Gcd32(uint32_t a, uint32_t b) {
  while (b != 0) {
    uint32_t r = a % b;
    a = b;
    b = r;
  }
  return a;
}

void FractionReduce(ExactFraction* f) {
  if (f->denominator == 0) return;
  if (f->numerator == 0) {
    f->denominator = 1;
    return;
  }
  uint32_t g = Gcd32(f->numerator, f->denominator);
  if (g >= 2) {
    f->numerator /= g;
    f->denominator /= g;
  }
}

bool FractionCommonDenominator(ExactFraction* a, ExactFraction* b) {
  if (FractionIsInvalid(a) || FractionIsInvalid(b)) return false;
  uint32_t g = Gcd32(a->denominator, b->denominator);
  // For 1/6 and 1/4, g is 2, the factors are 2 and 3, and the result is 2/12 and 3/12.
  uint64_t scaleA = b->denominator / g, scaleB = a->denominator / g;
  uint64_t common = static_cast<uint64_t>(a->denominator) * scaleA;
  uint64_t na = a->numerator * scaleA, nb = b->numerator * scaleB;
  if (common > UINT32_MAX || na > UINT32_MAX || nb > UINT32_MAX) return false;
  a->numerator = static_cast<uint32_t>(na);
  b->numerator = static_cast<uint32_t>(nb);
  a->denominator = b->denominator = static_cast<uint32_t>(common);
  return true;
}

void FractionAdd(ExactFraction* out, const ExactFraction* a, const ExactFraction* b) {
  ExactFraction x = *a, y = *b;
  if (!FractionCommonDenominator(&x, &y)) {
    *out = kFractionInvalid;
    return;
  }
  ExactFraction r{1, 0, x.denominator};
  if (x.sign == y.sign) {
    uint64_t sum = static_cast<uint64_t>(x.numerator) + y.numerator;
    if (sum > UINT32_MAX) {
      *out = kFractionInvalid;
      return;
    }
    r.sign = x.sign;
    r.numerator = static_cast<uint32_t>(sum);
  } else if (x.numerator >= y.numerator) {
    r.sign = x.numerator == y.numerator ? 1 : x.sign;
    r.numerator = x.numerator - y.numerator;
  } else {
    r.sign = y.sign;
    r.numerator = y.numerator - x.numerator;
  }
  FractionReduce(&r);
  *out = r;
}

void FractionMul(ExactFraction* out, const ExactFraction* a, const ExactFraction* b) {
  // Tested before validity, so a valid zero times an invalid fraction is zero.
  if ((!FractionIsInvalid(a) && a->numerator == 0) || (!FractionIsInvalid(b) && b->numerator == 0)) {
    *out = kFractionZero;
    return;
  }
  if (FractionIsInvalid(a) || FractionIsInvalid(b)) {
    *out = kFractionInvalid;
    return;
  }
  uint64_t n = static_cast<uint64_t>(a->numerator) * b->numerator;
  uint64_t d = static_cast<uint64_t>(a->denominator) * b->denominator;
  // The limit applies before reduction: 70000/70001 times 70001/70000 is invalid although its
  // value is 1.
  if (n > UINT32_MAX || d > UINT32_MAX) {
    *out = kFractionInvalid;
    return;
  }
  ExactFraction r{a->sign == b->sign ? 1u : 0u, static_cast<uint32_t>(n), static_cast<uint32_t>(d)};
  FractionReduce(&r);
  *out = r;
}

void FractionSquare(ExactFraction* out, uint32_t numerator, uint32_t denominator) {
  if (denominator == 0) {
    *out = kFractionInvalid;
    return;
  }
  if (numerator == 0) {
    *out = kFractionZero;
    return;
  }
  // A numerator or denominator of 65536 or more overflows. Nothing is reduced, since squaring
  // terms without a common factor creates none.
  uint64_t n = static_cast<uint64_t>(numerator) * numerator;
  uint64_t d = static_cast<uint64_t>(denominator) * denominator;
  if (n > UINT32_MAX || d > UINT32_MAX) {
    *out = kFractionInvalid;
    return;
  }
  *out = ExactFraction{1, static_cast<uint32_t>(n), static_cast<uint32_t>(d)};
}

void ExactFractionReciprocal(ExactFraction* out, const ExactFraction* a) {
  if (FractionIsInvalid(a) || a->numerator == 0) {
    *out = kFractionInvalid;
    return;
  }
  ExactFraction r{a->sign, a->denominator, a->numerator};
  FractionReduce(&r);
  *out = r;
}
