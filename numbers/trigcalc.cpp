// Circular and hyperbolic functions.
//
// The circular functions reduce the argument exactly modulo the 31-digit 2π (or 360 degrees) on
// 31-digit BCD fixed-point numbers, then turn the reduced angle into a vector (X, Y) with
// Y / X = tan y by pseudo-division against the table of atan(10^-k) and shift-and-add
// rotations. The inverse functions run the rotations the other way (vectoring). Sine and cosine
// are the vector's components divided by its length, formed at 31 digits so that the 15-digit
// results are correct to their last digit. Where series on binary fixed point settle the same 15
// digits (circularbinary.h), sine, cosine, tangent and the radian arctangent skip the rotations.
// The hyperbolic functions are built on the exponential and ln(1 + x).
#include "numbers/trigcalc.h"

#include <algorithm>
#include <cstring>

#include "numbers/bcdbinary.h"
#include "numbers/circularbinary.h"
#include "numbers/conversions.h"
#include "numbers/integerfunctions.h"
#include "numbers/trancendentalcalc.h"

using namespace bcdwide;

// ---------------------------------------------------------------------------------------------
// Constants

constexpr BcdReal kBcdAtanSteps[7] = {
    MakeBcdReal(BCD_KIND_POSITIVE, -2, 0x0996686524911620ull),
    MakeBcdReal(BCD_KIND_POSITIVE, -3, 0x0999966668666524ull),
    MakeBcdReal(BCD_KIND_POSITIVE, -4, 0x0999999666666867ull),
    MakeBcdReal(BCD_KIND_POSITIVE, -5, 0x0999999996666667ull),
    MakeBcdReal(BCD_KIND_POSITIVE, -6, 0x0999999999966667ull),
    MakeBcdReal(BCD_KIND_POSITIVE, -7, 0x0999999999999667ull),
    MakeBcdReal(BCD_KIND_POSITIVE, -8, 0x0999999999999997ull),
};

const BcdReal kBcdPi = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0314159265358979ull);
constexpr BcdReal kBcdHalfPi = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0157079632679490ull);
const BcdReal kBcdQuarterPi = MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0785398163397448ull);
const BcdReal kBcdThreeQuarterPi = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0235619449019234ull);
constexpr BcdReal kBcdPiOver180 = MakeBcdReal(BCD_KIND_POSITIVE, -2, 0x0174532925199433ull);

namespace {

constexpr Wide WideDigits(const char* s) {
  Wide w = 0;
  for (; *s; ++s) w = (w << 4) | static_cast<Wide>(*s - '0');
  return w;
}

// Radians at scale 30 (π/4 at scale 31 for the comparison); degrees at scale 28.
constexpr Wide kTwoPi30 = WideDigits("6283185307179586476925286766559");
constexpr Wide kHalfPi30 = WideDigits("1570796326794896619231321691639");
constexpr Wide kQuarterPi31 = WideDigits("7853981633974483096156608458199");
constexpr Wide k360At28 = static_cast<Wide>(0x360) << 112;
constexpr Wide k90At28 = static_cast<Wide>(0x90) << 112;
constexpr Wide k45At28 = static_cast<Wide>(0x45) << 112;
constexpr Wide k30At28 = static_cast<Wide>(0x30) << 112;
constexpr Wide kTenPow22 = static_cast<Wide>(1) << 88;  // 10^-8 at scale 30

// The 15-digit BcdReal constants at scale 30.
constexpr Wide AtScale30(const BcdReal& c) { return static_cast<Wide>(c.mantissa) << (4 * (16 + c.exponent)); }

const BcdReal kNineTenths = MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0900000000000000ull);
const BcdReal kHundredth = MakeBcdReal(BCD_KIND_POSITIVE, -2, BCD_ONE_MANTISSA);
const BcdReal kTenThousandth = MakeBcdReal(BCD_KIND_POSITIVE, -4, BCD_ONE_MANTISSA);

// Working flags of the circular functions.
constexpr int F_RECIPROCAL = 1;  // cotangent, or sine (its tangent is the cotangent)
constexpr int F_SINCOS = 2;      // sine/cosine family
constexpr int F_NEG_SINCOS = 4;  // negate a sine/cosine result
constexpr int F_NEG_TANCOT = 8;  // negate a tangent/cotangent result
constexpr int F_INEXACT = 16;

void SetUndefined(BcdReal* out) { std::memset(out, 0, sizeof *out); }

bool IsOne(const BcdReal& x) {
  return BcdIsFinite(&x) && x.exponent == 0 && x.mantissa == BCD_ONE_MANTISSA;
}

// x mod full for finite x >= 0, as a fixed-point number at `scale` (x's last digit must reach
// that scale). The remainder is exact: x's digits are shifted in one at a time.
Wide ReduceModulo(const BcdReal& x, Wide full, int scale) {
  if (x.mantissa == 0) return 0;
  const int64_t shifts = static_cast<int64_t>(x.exponent) - 14 + scale;
  Wide v = x.mantissa;
  if (shifts < 0) return WShr(v, static_cast<int>(-shifts));
  while (v >= full) v = WSub(v, full);
  for (int64_t i = 0; i < shifts; ++i) {
    v = WShl(v, 1);
    while (v >= full) v = WSub(v, full);
  }
  return v;
}

// The table steps as binary limbs.
struct AtanLimbTable {
  DecimalLimbs step[8];
  constexpr AtanLimbTable() : step() {
    for (int k = 1; k <= 7; ++k) step[k] = LimbsOfDigits(kBcdAtanSteps[k - 1].mantissa, 16 + kBcdAtanSteps[k - 1].exponent);
  }
};
constexpr AtanLimbTable kAtanLimbs;

// `count` rotations by atan(10^-K): X -= Y 10^-K, Y += X 10^-K.
template <int K>
void Rotate(int count, DecimalLimbs* x, DecimalLimbs* y) {
  for (int n = 0; n < count; ++n) {
    const DecimalLimbs dx = LimbsShiftRight<K>(*y), dy = LimbsShiftRight<K>(*x);
    *x = LimbsSub(*x, dx);
    *y = LimbsAdd(*y, dy);
  }
}

// The table steps as binary integers at scale 30, with scaled reciprocals for estimating the
// pseudo-division's quotients: y / step[k] ~ ((y >> 40) x reciprocal[k]) >> (64 + shift[k]).
struct AtanBinaryTable {
  unsigned __int128 step[8];
  uint64_t reciprocal[8];  // floor(2^(104 + shift) / step), between 2^63 and 2^64
  int shift[8];
  constexpr AtanBinaryTable() : step(), reciprocal(), shift() {
    for (int k = 1; k <= 7; ++k) {
      const unsigned __int128 d = static_cast<unsigned __int128>(kAtanLimbs.step[k].hi) * kDecimalLimbBase + kAtanLimbs.step[k].lo;
      step[k] = d;
      int bits = 0;
      while (bits < 128 && (d >> bits) != 0) ++bits;
      shift[k] = bits - 41;
      // Long division of 2^(104 + shift) by d, a bit at a time.
      unsigned __int128 q = 0, r = 0;
      for (int i = 104 + shift[k]; i >= 0; --i) {
        r = (r << 1) | (i == 104 + shift[k] ? 1 : 0);
        q <<= 1;
        if (r >= d) {
          r -= d;
          q |= 1;
        }
      }
      reciprocal[k] = static_cast<uint64_t>(q);
    }
  }
};
constexpr AtanBinaryTable kAtanBinary;

// The pseudo-division of a reduced angle against the steps: y = sum counts[k] step[k] + residual.
struct AngleSplit {
  int counts[8];
  unsigned __int128 residual;  // binary, at scale 30, below step[7]
};

AngleSplit SplitAngle(Wide angle) {
  const DecimalLimbs limbs = LimbsFromNibbles(angle);
  unsigned __int128 y = static_cast<unsigned __int128>(limbs.hi) * kDecimalLimbBase + limbs.lo;
  AngleSplit split{};
  for (int k = 1; k <= 7; ++k) {
    // The estimate is floor(y / step) or one less (both factors are rounded down).
    const uint64_t top = static_cast<uint64_t>(y >> 40);  // y < 10^30 < 2^100
    const uint64_t estimate = static_cast<uint64_t>(
        (static_cast<unsigned __int128>(top) * kAtanBinary.reciprocal[k]) >> (64 + kAtanBinary.shift[k]));
    split.counts[k] = static_cast<int>(SettleQuotient(&y, kAtanBinary.step[k], estimate));
  }
  split.residual = y;
  return split;
}

// The vector (X, Y) with Y / X = tan y for the split of 10^-8 <= y <= pi/4 at scale 30.
void RotateLimbs(const AngleSplit& split, DecimalLimbs* xOut, DecimalLimbs* yOut) {
  DecimalLimbs y;
  y.hi = DivideToWord(split.residual, kDecimalLimbBase, &y.lo);
  const int* counts = split.counts;
  DecimalLimbs x = kLimbsOne30;
  DecimalLimbs v = LimbsAdd(y, LimbsFromNibbles(CubeThird(LimbsToNibbles(y))));
  Rotate<7>(counts[7], &x, &v);
  Rotate<6>(counts[6], &x, &v);
  Rotate<5>(counts[5], &x, &v);
  Rotate<4>(counts[4], &x, &v);
  Rotate<3>(counts[3], &x, &v);
  Rotate<2>(counts[2], &x, &v);
  Rotate<1>(counts[1], &x, &v);
  *xOut = x;
  *yOut = v;
}

// cos y = X / |V| or sin y = Y / |V| for the vector of RotateLimbs, to 15 digits with the
// sticky status. 1 / |V| starts from a 15-digit value and takes one Newton step at 31 digits,
// u := u (3 - n u^2) / 2 with n = X^2 + Y^2.
int SineCosineOfLimbs(DecimalLimbs vx, DecimalLimbs vy, bool sine, BcdReal* out) {
  const DecimalLimbs n = LimbsAdd(LimbsProduct30(vx, vx), LimbsProduct30(vy, vy));
  BcdReal nb, u0;
  WideToBcd(LimbsToNibbles(n), 30, false, &nb);
  BcdSqrt(&nb, &u0);
  BcdDivFinite(&kBcdOne, &u0, &u0);
  const DecimalLimbs u = LimbsFromNibbles(BcdToWide(&u0, 30));
  const DecimalLimbs nuu = LimbsProduct30(n, LimbsProduct30(u, u));
  constexpr DecimalLimbs three = {3 * kLimbsOne30.hi, 0};
  const DecimalLimbs correction = LimbsLess(three, nuu) ? DecimalLimbs{0, 0} : LimbsSub(three, nuu);
  // Half of the product: five times it (mod 10^32) shifted one digit right.
  const DecimalLimbs p = LimbsProduct30(u, correction);
  const uint64_t lo5 = p.lo * 5;
  const DecimalLimbs five = {(p.hi * 5 + lo5 / kDecimalLimbBase) % kDecimalLimbBase, lo5 % kDecimalLimbBase};
  const DecimalLimbs u1 = LimbsShiftRight<1>(five);
  return WideToBcd(LimbsToNibbles(LimbsProduct30(sine ? vy : vx, u1)), 30, false, out);
}

// Turns (X, Y) back by atan(10^-K) while Y >= X 10^-K: X += Y 10^-K, Y -= X 10^-K. Returns the
// number of turns.
template <int K>
int Vector(DecimalLimbs* x, DecimalLimbs* y) {
  int count = 0;
  for (;;) {
    const DecimalLimbs dx = LimbsShiftRight<K>(*x);
    if (LimbsLess(*y, dx)) return count;
    const DecimalLimbs dy = LimbsShiftRight<K>(*y);
    *y = LimbsSub(*y, dx);
    *x = LimbsAdd(*x, dy);
    ++count;
  }
}

}  // namespace

namespace {

constexpr unsigned __int128 BinaryOfLimbs(DecimalLimbs v) { return static_cast<unsigned __int128>(v.hi) * kDecimalLimbBase + v.lo; }

// The units of the inverse functions' angles at scale 30, as the long-hand code divides by them.
constexpr unsigned __int128 kHalfPiUnit = BinaryOfLimbs(LimbsOfDigits(kBcdHalfPi.mantissa, 16 + kBcdHalfPi.exponent));
constexpr unsigned __int128 kDegreeUnit = BinaryOfLimbs(LimbsOfDigits(kBcdPiOver180.mantissa, 16 + kBcdPiOver180.exponent));
constexpr unsigned __int128 kHalfPiScale = RatioScale(kHalfPiUnit);
constexpr unsigned __int128 kDegreeScale = RatioScale(kDegreeUnit);

}  // namespace

int bcdwide::AngleOfTangent(Wide t, bool complement, bool addQuarter, int mode, BcdReal* out) {
  int counts[8] = {0};
  unsigned __int128 residual = 0;
  if (BinaryVectoring(BinaryOfLimbs(LimbsFromNibbles(t)), counts, &residual)) {
    const unsigned __int128 halfPi = BinaryOfLimbs(LimbsFromNibbles(kHalfPi30));
    unsigned __int128 angle = residual;
    for (int k = 1; k <= 7; ++k) angle += static_cast<unsigned __int128>(counts[k]) * kAtanBinary.step[k];
    if (complement) angle = halfPi - angle;
    if (addQuarter) angle += halfPi;
    const bool certain = mode == ANGLE_RADIANS   ? CertainTruncation(angle, kCircularMargin, out)
                         : mode == ANGLE_GRADIANS ? CertainRatio(angle, kHalfPiScale, kCircularMargin, out)
                                                  : CertainRatio(angle, kDegreeScale, kCircularMargin, out);
    if (certain) return BCD_INEXACT;
  }
  Wide angle = VectorToAngle(t);
  if (complement) angle = WSub(kHalfPi30, angle);
  if (addQuarter) angle = WAdd(angle, kHalfPi30);
  if (mode == ANGLE_RADIANS) return WideToBcd(angle, 30, false, out);
  return WDivToBcd(angle, AtScale30(mode == ANGLE_GRADIANS ? kBcdHalfPi : kBcdPiOver180), false, out);
}

Wide bcdwide::VectorToAngle(Wide t) {
  DecimalLimbs x = kLimbsOne30, y = LimbsFromNibbles(t);
  int counts[8] = {0};
  counts[1] = Vector<1>(&x, &y);
  counts[2] = Vector<2>(&x, &y);
  counts[3] = Vector<3>(&x, &y);
  counts[4] = Vector<4>(&x, &y);
  counts[5] = Vector<5>(&x, &y);
  counts[6] = Vector<6>(&x, &y);
  counts[7] = Vector<7>(&x, &y);
  unsigned __int128 turned = 0;
  for (int k = 1; k <= 7; ++k) turned += static_cast<unsigned __int128>(counts[k]) * kAtanBinary.step[k];
  DecimalLimbs angle;
  angle.hi = DivideToWord(turned, kDecimalLimbBase, &angle.lo);
  // The residual r = floor(Y 10^30 / X) (Y < X / 10^7, X < 2^101) in chunks of 15, 7, 7 and 1
  // digits that keep every partial dividend below 2^128.
  const unsigned __int128 divisor = static_cast<unsigned __int128>(x.hi) * kDecimalLimbBase + x.lo;
  unsigned __int128 rest = (static_cast<unsigned __int128>(y.hi) * kDecimalLimbBase + y.lo) * 1000000000000000ull;
  unsigned __int128 quotient = rest / divisor;
  rest -= quotient * divisor;
  for (const uint64_t scale : {10000000ull, 10000000ull, 10ull}) {
    rest *= scale;
    const unsigned __int128 part = rest / divisor;
    rest -= part * divisor;
    quotient = quotient * scale + part;
  }
  DecimalLimbs residual;
  residual.hi = DivideToWord(quotient, kDecimalLimbBase, &residual.lo);  // below 10^23
  const Wide r = LimbsToNibbles(residual);
  return WSub(WAdd(LimbsToNibbles(angle), r), CubeThird(r));
}

// tan r ~ r + r^3/3 and atan r ~ r - r^3/3 for a residual below 10^-7 (scale 30).
Wide bcdwide::CubeThird(Wide r) {
  if (r == 0) return 0;
  BcdReal rb, c;
  WideToBcd(r, 30, false, &rb);
  BcdMul(&rb, &rb, &c);
  BcdMul(&c, &rb, &c);
  BcdDivFinite(&c, &kBcdConstants.three, &c);
  return BcdToWide(&c, 30);
}

void bcdwide::RotateToVector(Wide y, Wide* xOut, Wide* yOut) {
  DecimalLimbs x, v;
  RotateLimbs(SplitAngle(y), &x, &v);
  *xOut = LimbsToNibbles(x);
  *yOut = LimbsToNibbles(v);
}

int bcdwide::SineCosineOfVector(Wide vx, Wide vy, bool sine, BcdReal* out) {
  return SineCosineOfLimbs(LimbsFromNibbles(vx), LimbsFromNibbles(vy), sine, out);
}

int bcdwide::SineCosineOfAngle(Wide y, bool sine, BcdReal* out) {
  const AngleSplit split = SplitAngle(y);
  if (BinarySineCosine(split.counts, split.residual, sine, out)) return BCD_INEXACT;
  DecimalLimbs vx, vy;
  RotateLimbs(split, &vx, &vy);
  return SineCosineOfLimbs(vx, vy, sine, out);
}

int bcdwide::TangentOfAngle(Wide y, bool cotangent, BcdReal* out) {
  const AngleSplit split = SplitAngle(y);
  if (BinaryTangent(split.counts, split.residual, cotangent, out)) return BCD_INEXACT;
  DecimalLimbs vx, vy;
  RotateLimbs(split, &vx, &vy);
  const Wide x = LimbsToNibbles(vx), v = LimbsToNibbles(vy);
  return cotangent ? WDivToBcd(x, v, false, out) : WDivToBcd(v, x, false, out);
}

namespace {

// An angle given in whole degrees (0, 45, 90, 135 or 180) in the mode's unit.
int ExactAngle(int degrees, bool negative, int mode, BcdReal* out) {
  int status = BCD_EXACT;
  BcdReal r = kBcdZero;
  if (degrees != 0) {
    if (mode == ANGLE_RADIANS) {
      r = degrees == 45 ? kBcdQuarterPi : degrees == 90 ? kBcdHalfPi : degrees == 135 ? kBcdThreeQuarterPi : kBcdPi;
      status = BCD_INEXACT;
    } else if (mode == ANGLE_GRADIANS) {
      IntToBcd(degrees * 10 / 9, &r);
    } else {
      IntToBcd(degrees, &r);
    }
    if (negative) BcdNegate(&r);
  }
  *out = r;
  return status;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Circular functions

int BcdTrig(const BcdReal* xIn, BcdReal* out, int code, int mode) {
  const BcdReal x0 = *xIn;
  if (!BcdIsFinite(&x0)) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  BcdReal x = x0;
  if (mode == ANGLE_DMS) {
    BcdDmsToDegrees(&x0, &x);
  } else if (mode == ANGLE_GRADIANS) {
    BcdMul(&x0, &kNineTenths, &x);
  }
  if (!BcdIsFinite(&x)) {  // a conversion that left the working range
    SetUndefined(out);
    return BCD_EXACT;
  }
  const bool degrees = mode != ANGLE_RADIANS;

  int flags = code == TRIG_TAN ? 0 : code == TRIG_COT ? F_RECIPROCAL : code == TRIG_COS ? F_SINCOS : F_SINCOS | F_RECIPROCAL;
  if (!BcdIsZero(&x)) flags |= F_INEXACT;
  if (x.kind < 0) flags |= (code == TRIG_SIN || code == TRIG_COT) ? F_NEG_SINCOS | F_NEG_TANCOT : F_NEG_TANCOT;
  BcdAbs(&x);

  // Each quarter turn taken off changes the function: sin -> cos, cos -> -sin, tan -> -cot,
  // cot -> -tan.
  auto quarter = [&flags]() { flags ^= (flags & F_RECIPROCAL) ? 9 : 13; };

  bool small = false;  // the reduced radian angle is below 10^-8 and kept as ySmall
  BcdReal ySmall = kBcdZero;
  Wide y30 = 0;
  if (BcdIsZero(&x)) {
    small = true;
  } else if (!degrees) {
    if (x.exponent <= -9) {
      small = true;
      ySmall = x;
    } else {
      Wide y = ReduceModulo(x, kTwoPi30, 30);
      while (y >= kHalfPi30) {
        y = WSub(y, kHalfPi30);
        quarter();
      }
      if (WShl(y, 1) > kQuarterPi31) {
        y = WSub(kHalfPi30, y);
        flags ^= F_RECIPROCAL;
      }
      y30 = y;
    }
  } else if (x.exponent < -14) {
    small = true;
    BcdMul(&x, &kBcdPiOver180, &ySmall);
  } else {
    Wide y = ReduceModulo(x, k360At28, 28);
    while (y >= k90At28) {
      y = WSub(y, k90At28);
      quarter();
    }
    if (y > k45At28) {
      y = WSub(k90At28, y);
      flags ^= F_RECIPROCAL;
    }
    if (y == k45At28 && !(flags & F_SINCOS)) flags &= ~F_INEXACT;
    if (y == k30At28 && (flags & (F_SINCOS | F_RECIPROCAL)) == (F_SINCOS | F_RECIPROCAL)) flags &= ~F_INEXACT;
    y30 = WMulWide(y, kBcdPiOver180.mantissa, 15);
  }
  if (!small && y30 < kTenPow22) {
    small = true;
    WideToBcd(y30, 30, false, &ySmall);
  }

  BcdReal r;
  bool negative;
  if (flags & F_SINCOS) {
    // The reciprocal flag marks the sine.
    if (small) {
      r = (flags & F_RECIPROCAL) ? ySmall : kBcdOne;
    } else {
      SineCosineOfAngle(y30, (flags & F_RECIPROCAL) != 0, &r);
    }
    negative = (flags & F_NEG_SINCOS) != 0;
  } else {
    // tan or cot (the reciprocal flag); a zero angle is the cotangent's pole.
    int status;
    if (small) {
      if (flags & F_RECIPROCAL) {
        status = BcdDivFinite(&kBcdOne, &ySmall, &r);
      } else {
        r = ySmall;
        status = BCD_EXACT;
      }
    } else {
      status = TangentOfAngle(y30, (flags & F_RECIPROCAL) != 0, &r);
    }
    if (status == BCD_DIVIDE_BY_ZERO || status == BCD_ZERO_BY_ZERO) {
      *out = (flags & F_NEG_TANCOT) ? kBcdPlusInfinity : kBcdMinusInfinity;
      return BCD_INFINITE_RESULT;
    }
    negative = (flags & F_NEG_TANCOT) != 0;
  }
  int status = BCD_INEXACT;
  if (!(flags & F_INEXACT)) {
    BcdRoundDigits(&r, 12, &r, ROUND_SIGNIFICANT);
    status = BCD_EXACT;
  }
  if (negative) BcdNegate(&r);
  *out = r;
  return status;
}

int BcdCos(const BcdReal* x, BcdReal* out, int mode) { return BcdTrig(x, out, TRIG_COS, mode); }
int BcdSin(const BcdReal* x, BcdReal* out, int mode) { return BcdTrig(x, out, TRIG_SIN, mode); }

// ---------------------------------------------------------------------------------------------
// Inverse circular functions

int BcdArcTrig(const BcdReal* xIn, BcdReal* out, int code, int mode) {
  const BcdReal x = *xIn;
  if (BcdIsUndefined(&x)) {
    *out = x;
    return BCD_EXACT;
  }
  const bool sinCos = code == TRIG_SIN || code == TRIG_COS;
  BcdReal a = x;
  BcdAbs(&a);
  if (sinCos && (!BcdIsFinite(&x) || BcdCompareMagnitude(&kBcdOne, &a))) {
    SetUndefined(out);
    return BCD_ATRIG_DOMAIN;
  }
  const bool negative = x.kind < 0;

  // Exact angles, decided in whole degrees. ATAN and ACOT of an infinity are their limits.
  int exact = -1;
  if (BcdIsInfinite(&x)) {
    exact = code == TRIG_TAN ? 90 : 0;
  } else if (IsOne(a)) {
    exact = code == TRIG_COS ? (negative ? 180 : 0) : code == TRIG_SIN ? 90 : 45;
  } else if (BcdIsZero(&x)) {
    exact = code == TRIG_TAN || code == TRIG_SIN ? 0 : 90;
  }
  if (exact >= 0) return ExactAngle(exact, negative && code != TRIG_COS, mode, out);

  // Every function becomes atan t (t > 0), possibly complemented (π/2 - angle); ACOS of a
  // negative x is π/2 + asin |x|.
  bool complement = false;
  bool addQuarter = false;
  BcdReal t = a;
  if (code == TRIG_COT) {
    complement = true;
  } else if (sinCos) {
    // t = |x| / sqrt|(1 + x)(x - 1)|, the tangent of the same angle. The engine's adder keeps
    // x - 1 exact, so arguments next to +-1 keep their digits.
    BcdReal p, q;
    BcdAdd(&kBcdOne, &x, &p, Subtract::No);
    BcdAdd(&x, &kBcdOne, &q, Subtract::Yes);
    BcdMul(&p, &q, &p);
    BcdAbs(&p);
    BcdSqrt(&p, &p);
    BcdDiv(&a, &p, &t);
    if (code == TRIG_COS) {
      if (negative) {
        addQuarter = true;
      } else {
        complement = true;
      }
    }
  }

  Wide angle = 0;
  bool tiny = false;     // angle is t itself, below 10^-7
  bool inUnit = false;   // r holds the angle in the mode's unit already (gradians / 100)
  BcdReal r;
  if (IsOne(t)) {
    angle = AtScale30(kBcdQuarterPi);
  } else {
    if (!BcdLess(&t, &kBcdOne)) {
      BcdDivFinite(&kBcdOne, &t, &t);
      complement = !complement;
    }
    if (t.exponent < -7) {
      tiny = !complement && !addQuarter;
      angle = BcdToWide(&t, 30);
    } else {
      inUnit = true;
      AngleOfTangent(BcdToWide(&t, 30), complement, addQuarter, mode, &r);
    }
  }
  if (complement) angle = WSub(kHalfPi30, angle);
  if (addQuarter) angle = WAdd(angle, kHalfPi30);

  if (tiny) {
    if (mode == ANGLE_RADIANS) {
      r = t;
    } else if (mode == ANGLE_GRADIANS) {
      BcdDivFinite(&t, &kBcdHalfPi, &r);
      BcdTimes100(&r);
    } else {
      BcdDivFinite(&t, &kBcdPiOver180, &r);
    }
  } else if (inUnit) {
    if (mode == ANGLE_GRADIANS) BcdTimes100(&r);
  } else if (mode == ANGLE_RADIANS) {
    WideToBcd(angle, 30, false, &r);
  } else if (mode == ANGLE_GRADIANS) {
    WDivToBcd(angle, AtScale30(kBcdHalfPi), false, &r);
    BcdTimes100(&r);
  } else {
    WDivToBcd(angle, AtScale30(kBcdPiOver180), false, &r);
  }
  if (mode == ANGLE_DMS) BcdDegreesToDms(&r, &r);

  int status = BCD_INEXACT;
  // asin/acos of +-0.5: 30, 60 or 120 degrees.
  const bool half = a.exponent == -1 && a.mantissa == 0x0500000000000000ull;
  if (sinCos && half && mode != ANGLE_RADIANS) {
    BcdRoundDigits(&r, 12, &r, ROUND_SIGNIFICANT);
    status = BCD_EXACT;
  }
  if (negative && code != TRIG_COS) BcdNegate(&r);
  *out = r;
  return status;
}

// ---------------------------------------------------------------------------------------------
// Hyperbolic functions

int BcdSinhCosh(const BcdReal* xIn, BcdReal* outSinh, BcdReal* outCosh) {
  const BcdReal x = *xIn;
  if (BcdIsUndefined(&x) || BcdIsPlusInfinity(&x)) {
    if (outSinh) *outSinh = x;
    if (outCosh) *outCosh = x;
    return BCD_EXACT;
  }
  if (BcdIsMinusInfinity(&x)) {
    if (outSinh) *outSinh = x;
    if (outCosh) *outCosh = kBcdPlusInfinity;
    return BCD_EXACT;
  }
  // E = e^a, M = e^a - 1: sinh a = M (1 + 1/E) / 2 keeps small arguments exact.
  BcdReal a = x;
  BcdAbs(&a);
  BcdReal e, m, inv, s;
  BcdExpCore(&a, &e, &m);
  BcdDiv(&kBcdOne, &e, &inv);
  BcdAdd(&kBcdOne, &inv, &s, Subtract::No);
  BcdMul(&m, &s, &s);
  BcdHalf(&s, &s);
  if (outCosh) BcdAdd(&s, &inv, outCosh, Subtract::No);
  if (outSinh) {
    if (x.kind < 0) BcdNegate(&s);
    *outSinh = s;
  }
  return BCD_INEXACT;
}

int BcdSinhCoshRounded(const BcdReal* x, BcdReal* outSinh, BcdReal* outCosh) {
  const int status = BcdSinhCosh(x, outSinh, outCosh);
  int result = status;
  if (outSinh) result = BcdRound12(status, outSinh, 0);
  if (outCosh) result = BcdRound12(status, outCosh, 0);
  return result;
}

int BcdTanh(const BcdReal* xIn, BcdReal* out) {
  const BcdReal x = *xIn;
  if (BcdIsUndefined(&x)) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  if (BcdIsInfinite(&x)) {
    *out = x.kind > 0 ? kBcdOne : kBcdMinusOne;
    return BCD_EXACT;
  }
  BcdReal s, c;
  BcdSinhCosh(&x, &s, &c);
  BcdDiv(&s, &c, out);
  return BCD_INEXACT;
}

int BcdAcoshCore(const BcdReal* xIn, BcdReal* out) {
  const BcdReal x = *xIn;
  if (BcdIsUndefined(&x) || BcdIsPlusInfinity(&x)) {
    *out = x;
    return BCD_EXACT;
  }
  if (BcdLess(&x, &kBcdOne)) {
    SetUndefined(out);
    return BCD_OUT_OF_BOUNDS;
  }
  // ln(1 + ((x - 1) + sqrt((x + 1)(x - 1)))): x - 1 is exact, so values next to 1 keep digits.
  BcdReal u, v, w;
  BcdAdd(&x, &kBcdOne, &u, Subtract::Yes);
  BcdAdd(&x, &kBcdOne, &v, Subtract::No);
  BcdMul(&v, &u, &w);
  BcdSqrt(&w, &w);
  BcdAdd(&u, &w, &w, Subtract::No);
  return BcdLnp1(&w, out);
}

int BcdAsinhCore(const BcdReal* xIn, BcdReal* out) {
  const BcdReal x = *xIn;
  if (!BcdIsFinite(&x)) {
    *out = x;
    return BCD_EXACT;
  }
  // asinh a = ln(1 + (a + a^2 / (1 + sqrt(1 + a^2)))).
  BcdReal a = x;
  BcdAbs(&a);
  BcdReal a2, d, w;
  BcdMul(&a, &a, &a2);
  BcdAddSpecial(&kBcdOne, &a2, &d, 1);
  BcdSqrt(&d, &d);
  BcdAddSpecial(&kBcdOne, &d, &d, 1);
  BcdDiv(&a2, &d, &w);
  BcdAddSpecial(&a, &w, &w, 1);
  const int status = BcdLnp1(&w, out);
  if (x.kind < 0) BcdNegate(out);
  return status;
}

int BcdAtanhCore(const BcdReal* xIn, BcdReal* out) {
  const BcdReal x = *xIn;
  if (BcdIsUndefined(&x)) {
    *out = x;
    return BCD_EXACT;
  }
  BcdReal a = x;
  BcdAbs(&a);
  if (!BcdIsFinite(&x) || BcdCompareMagnitude(&kBcdOne, &a)) {
    SetUndefined(out);
    return BCD_OUT_OF_BOUNDS;
  }
  if (IsOne(a)) {
    *out = x.kind > 0 ? kBcdPlusInfinity : kBcdMinusInfinity;
    return BCD_INFINITE_RESULT;
  }
  // atanh a = ln(1 + 2a / (1 - a)) / 2.
  BcdReal n, d;
  BcdDouble(&a, &n);
  BcdAdd(&kBcdOne, &a, &d, Subtract::Yes);  // exact next to 1
  BcdDiv(&n, &d, &n);
  const int status = BcdLnp1(&n, out);
  BcdHalf(out, out);
  if (x.kind < 0) BcdNegate(out);
  return status;
}

// ---------------------------------------------------------------------------------------------
// Degree-minute-second conversions

namespace {

// The decimal digit of v at the place 10^place (0 when v does not reach it).
int DigitAt(const BcdReal& v, int place) {
  if (v.mantissa == 0) return 0;
  const int64_t nibble = 14 - (static_cast<int64_t>(v.exponent) - place);
  if (nibble < 0 || nibble > 14) return 0;
  return static_cast<int>((v.mantissa >> (4 * nibble)) & 0xF);
}

// The two digits at 10^(place) and 10^(place - 1) read as a number.
int DigitPair(const BcdReal& v, int place) { return 10 * DigitAt(v, place) + DigitAt(v, place - 1); }

void Times100(BcdReal* x) {
  if (!BcdIsZero(x)) BcdTimes100(x);
}
void Div100(BcdReal* x) {
  if (!BcdIsZero(x)) BcdDiv100(x);
}

}  // namespace

int BcdDmsToDegrees(const BcdReal* xIn, BcdReal* out) {
  const BcdReal x = *xIn;
  if (!BcdIsFinite(&x)) {
    *out = x;
    return BCD_EXACT;
  }
  BcdReal a = x;
  BcdAbs(&a);
  // D.MMSSss: D = IP, MM = IP(100 FP), S = 100 FP(100 FP).
  BcdReal d, f, mm, s, t;
  BcdIntPart(&a, &d);
  BcdFracPart(&a, &f);
  Times100(&f);
  BcdIntPart(&f, &mm);
  BcdFracPart(&f, &s);
  Times100(&s);
  int status = BcdMul(&d, &kBcdConstants.sixty, &t);
  status = std::max(status, BcdAdd(&t, &mm, &t, Subtract::No));
  status = std::max(status, BcdMul(&t, &kBcdConstants.sixty, &t));
  status = std::max(status, BcdAdd(&t, &s, &t, Subtract::No));
  status = std::max(status, BcdDiv(&t, &kBcdConstants.secondsPerHour, &t));
  if (x.kind < 0) BcdNegate(&t);
  *out = t;
  return status;
}

int BcdDegreesToDms(const BcdReal* xIn, BcdReal* out) {
  const BcdReal x = *xIn;
  if (!BcdIsFinite(&x)) {
    *out = x;
    return BCD_EXACT;
  }
  BcdReal a = x;
  BcdAbs(&a);
  BcdReal d, f, s;
  BcdIntPart(&a, &d);
  BcdFracPart(&a, &f);
  int status = BcdMulRound(&f, &kBcdConstants.secondsPerHour, &s);
  BcdRoundDigits(&s, 11, &s, ROUND_SIGNIFICANT);
  // Seconds that are a whole number but for rounding noise become that number.
  BcdReal whole, frac;
  BcdIntPart(&s, &whole);
  BcdFracPart(&s, &frac);
  if (BcdIsZero(&frac) || frac.exponent < -8) {
    s = whole;
  } else if (frac.exponent == -1 && (frac.mantissa >> 32) == 0x09999999ull) {
    BcdAdd(&whole, &kBcdOne, &s, Subtract::No);
  }
  BcdReal minutes, seconds, v;
  BcdDivMod(&s, &kBcdConstants.sixty, &minutes, &seconds);
  Div100(&minutes);
  Div100(&seconds);
  Div100(&seconds);
  status = std::max(status, BcdAdd(&d, &minutes, &v, Subtract::No));
  status = std::max(status, BcdAdd(&v, &seconds, &v, Subtract::No));
  // Carry 60 seconds into the minutes and 60 minutes into the degrees (the digits run on
  // through 99 and wrap).
  for (int i = 0; i < 40 && DigitPair(v, -3) >= 60; ++i) BcdAdd(&v, &kTenThousandth, &v, Subtract::No);
  for (int i = 0; i < 40 && DigitPair(v, -1) >= 60; ++i) BcdAdd(&v, &kHundredth, &v, Subtract::No);
  if (x.kind < 0) BcdNegate(&v);
  *out = v;
  return status;
}

// ---------------------------------------------------------------------------------------------
// Polar to rectangular

int PolarToRect(const BcdReal* rIn, const BcdReal* thetaIn, BcdComplex* out, int mode) {
  const BcdReal r = *rIn, theta = *thetaIn;
  if (theta.typeByte & 0x20) mode = ANGLE_DEGREES;
  BcdReal c, s, re, im;
  int status = BcdCos(&theta, &c, mode);
  status = std::max(status, BcdSin(&theta, &s, mode));
  status = std::max(status, BcdMul(&r, &c, &re));
  status = std::max(status, BcdMul(&r, &s, &im));
  BcdRound12(BCD_EXACT, &re, 0);
  BcdRound12(BCD_EXACT, &im, 0);
  out->re = re;
  out->im = im;
  return status;
}

// ---------------------------------------------------------------------------------------------
// Command level

int RealSin(const BcdReal* x, BcdReal* out, int mode) { return BcdRound12(BcdTrig(x, out, TRIG_SIN, mode), out, 0); }
int RealCos(const BcdReal* x, BcdReal* out, int mode) { return BcdRound12(BcdTrig(x, out, TRIG_COS, mode), out, 0); }
int RealTan(const BcdReal* x, BcdReal* out, int mode) { return BcdRound12(BcdTrig(x, out, TRIG_TAN, mode), out, 0); }
int RealCot(const BcdReal* x, BcdReal* out, int mode) { return BcdRound12(BcdTrig(x, out, TRIG_COT, mode), out, 0); }

int RealAsin(const BcdReal* x, BcdReal* out, int mode) {
  return BcdRound12(BcdArcTrig(x, out, TRIG_SIN, mode), out, 0);
}
int RealAcos(const BcdReal* x, BcdReal* out, int mode) {
  return BcdRound12(BcdArcTrig(x, out, TRIG_COS, mode), out, 0);
}
int RealAtan(const BcdReal* x, BcdReal* out, int mode) {
  return BcdRound12(BcdArcTrig(x, out, TRIG_TAN, mode), out, 0);
}
int RealAcot(const BcdReal* x, BcdReal* out, int mode) {
  return BcdRound12(BcdArcTrig(x, out, TRIG_COT, mode), out, 0);
}

int RealTanh(const BcdReal* x, BcdReal* out) { return BcdRound12(BcdTanh(x, out), out, 0); }
int RealAcosh(const BcdReal* x, BcdReal* out) { return BcdRound12(BcdAcoshCore(x, out), out, 0); }
int RealAsinh(const BcdReal* x, BcdReal* out) { return BcdRound12(BcdAsinhCore(x, out), out, 0); }
int RealAtanh(const BcdReal* x, BcdReal* out) { return BcdRound12(BcdAtanhCore(x, out), out, 0); }
