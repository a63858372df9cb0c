// Seeded differential sweeps: the engine's binary-integer multiply, divide, square root and
// 31-digit products against the long-hand routines they replaced (bcd_reference.h), record for
// record: kind, exponent, all 16 nibbles, the header bytes and the status. BCD_ORACLE_CASES sets
// the number of cases per operation, BCD_ORACLE_SEED replays a run.
//
// The compared domain is what the engine holds: decimal digits, a zero carry nibble, exponents in
// the working range. Composed functions (logarithms, powers, circular and hyperbolic functions,
// floor division, matrices) are checked against a digest of their results on fixed cases,
// recorded from the long-hand engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "bcd_reference.h"
#include "bcd_reference_matrices.h"
#include "bcd_test_util.h"
#include "numbers/bcdbinary.h"
#include "numbers/binaryreal.h"
#include "numbers/matrices.h"
#include "numbers/numbertext.h"
#include "numbers/trigcalc.h"

namespace {

using bcdwide::Wide;

constexpr uint64_t kDefaultSeed = 0xd1ff0bcd2026ull;
constexpr long kDefaultCases = 20000;

class Draw {
 public:
  explicit Draw(uint64_t seed) : rng_(seed) {}

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  uint64_t Bits() { return rng_(); }

  // n random decimal digits, the leading one nonzero.
  uint64_t Digits(int n) {
    uint64_t m = static_cast<uint64_t>(Uniform(1, 9));
    for (int i = 1; i < n; ++i) m = (m << 4) | static_cast<uint64_t>(Uniform(0, 9));
    return m;
  }

  // A normalised 15-digit mantissa: random, 12 digits, trailing zeros, nines, powers of ten.
  uint64_t Mantissa() {
    switch (Uniform(0, 11)) {
      case 0: return BCD_NINES_15;
      case 1: return BCD_NINES_12;
      case 2: return BCD_ONE_MANTISSA;
      case 3: return Digits(Uniform(1, 14)) << (4 * Uniform(1, 14)) & ~BCD_CARRY_NIBBLE;
      case 4: {  // a run of nines under random digits
        const int k = Uniform(1, 14);
        return (Digits(15 - k) << (4 * k)) | (BCD_NINES_15 >> (4 * (15 - k)));
      }
      case 5: case 6: case 7: return Digits(12) << 12;
      default: return Digits(15);
    }
  }

  // The leading digit moved to nibble 14 (shifted digit counts can leave it lower).
  static uint64_t Normal(uint64_t m) {
    while (m && (m & 0x0F00000000000000ull) == 0) m <<= 4;
    return m & ~BCD_CARRY_NIBBLE;
  }

  int Exponent() {
    switch (Uniform(0, 9)) {
      case 0: return Uniform(BCD_WORKING_EXPONENT_MIN, BCD_WORKING_EXPONENT_MAX);
      case 1: return Uniform(0, 1) ? Uniform(49980, 49999) : Uniform(-49999, -49980);
      case 2: case 3: case 4: return Uniform(-499, 499);
      default: return Uniform(-20, 20);
    }
  }

  BcdReal Finite() {
    const uint64_t m = Normal(Mantissa());
    return MakeBcdReal(Uniform(0, 1) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, m ? Exponent() : 0, m, 0x10);
  }

  // Finite values with zeros among them; specials too when asked.
  BcdReal Any(bool specials) {
    const int pick = Uniform(0, 99);
    if (pick < 3) return MakeBcdReal(BCD_KIND_POSITIVE, 0, 0);
    if (specials && pick == 3) return kBcdConstants.plusInfinity;
    if (specials && pick == 4) return kBcdConstants.minusInfinity;
    if (specials && pick == 5) return kBcdConstants.undefined;
    return Finite();
  }

 private:
  std::mt19937_64 rng_;
};

// An output record with header bytes that the operations must keep or set as before.
BcdReal Scratch(Draw& d) {
  BcdReal r = MakeBcdReal(static_cast<int8_t>(d.Uniform(-2, 2)), d.Uniform(-9, 9), d.Bits(),
                          static_cast<uint8_t>(d.Uniform(0, 255)));
  r.refCount = static_cast<uint16_t>(d.Uniform(0, 65535));
  return r;
}

bool SameRecord(const BcdReal& a, const BcdReal& b) {
  return a.refCount == b.refCount && a.typeByte == b.typeByte && bcdtest::SameWords(a, b);
}

std::string Replay(uint64_t seed) {
  return "seed " + std::to_string(seed) + " (BCD_ORACLE_SEED=" + std::to_string(seed) + " replays)";
}

using BinaryOp = int (*)(const BcdReal*, const BcdReal*, BcdReal*);

// Runs fast and reference on the same operands and scratch output; stops at the first mismatch.
void SweepBinary(const char* name, BinaryOp fast, BinaryOp reference, bool normalise) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Draw d(seed);
  for (long i = 0; i < n; ++i) {
    const BcdReal a = d.Any(false), b = d.Any(false);
    BcdReal got = Scratch(d), want = got;
    int gotStatus = fast(&a, &b, &got);
    int wantStatus = reference(&a, &b, &want);
    if (normalise) {
      gotStatus = BcdNormalize(gotStatus, &got);
      wantStatus = BcdNormalize(wantStatus, &want);
    }
    ASSERT_TRUE(SameRecord(got, want) && gotStatus == wantStatus)
        << name << " case " << i << ": " << a << " , " << b << "\n got " << got << " status " << gotStatus
        << "\nwant " << want << " status " << wantStatus << "\n" << Replay(seed);
    // In place: the output is the first operand.
    BcdReal inPlace = a;
    const int inPlaceStatus = fast(&inPlace, &b, &inPlace);
    BcdReal inPlaceWant = a;
    const int inPlaceWantStatus = reference(&inPlaceWant, &b, &inPlaceWant);
    ASSERT_TRUE(SameRecord(inPlace, inPlaceWant) && inPlaceStatus == inPlaceWantStatus)
        << name << " in place, case " << i << ": " << a << " , " << b << "\n" << Replay(seed);
  }
}

TEST(BcdReference, MultiplyMatchesLongHand) {
  SweepBinary("BcdMulFinite", BcdMulFinite, bcdref::MulFinite, false);
  SweepBinary("BcdMulFinite normalised", BcdMulFinite, bcdref::MulFinite, true);
}

TEST(BcdReference, DivideMatchesLongHand) { SweepBinary("BcdDivFinite", BcdDivFinite, bcdref::DivFinite, false); }

TEST(BcdReference, SquareRootMatchesLongHand) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Draw d(seed);
  for (long i = 0; i < n; ++i) {
    const BcdReal x = d.Any(true);
    BcdReal got = Scratch(d), want = got;
    const int gotStatus = BcdSqrt(&x, &got);
    const int wantStatus = bcdref::Sqrt(&x, &want);
    ASSERT_TRUE(SameRecord(got, want) && gotStatus == wantStatus)
        << "case " << i << ": sqrt " << x << "\n got " << got << " status " << gotStatus << "\nwant " << want
        << " status " << wantStatus << "\n" << Replay(seed);
  }
}

// Operands of the 31-digit products: a and the used digits of b short enough that the product
// stays within 32 digits, as in the fixed-point code.
TEST(BcdReference, WideProductsMatchLongHand) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Draw d(seed);
  auto wide = [&](int digits) -> Wide {
    if (digits <= 0) return 0;
    if (d.Uniform(0, 15) == 0) return bcdwide::WShr(~static_cast<Wide>(0) / 15 * 9, 32 - digits);  // nines
    Wide w = 0;
    for (int i = 0; i < digits; ++i) w = (w << 4) | static_cast<Wide>(i == 0 ? d.Uniform(1, 9) : d.Uniform(0, 9));
    return w;
  };
  for (long i = 0; i < n; ++i) {
    const int pick = d.Uniform(0, 3);
    const int nb = pick < 2 ? 31 : pick == 2 ? 15 : d.Uniform(1, 31);
    const int da = d.Uniform(1, 31);
    const int db = d.Uniform(1, 31);
    // digits(a) + min(digits(b), nb) - (nb - 1) <= 32 keeps the product inside the word.
    const int used = std::min(db, nb);
    const int daMax = 32 + nb - 1 - used;
    const Wide a = wide(std::min(da, daMax)), b = wide(db);
    if (nb == 31) {
      const DecimalLimbs limbs = LimbsProduct30(LimbsFromNibbles(a), LimbsFromNibbles(b));
      ASSERT_TRUE(LimbsToNibbles(limbs) == BcdWideProduct(a, b, 31, 30)) << "case " << i << ": limbs\n" << Replay(seed);
    }
    const Wide got = bcdwide::WMulWide(a, b, nb);
    const Wide want = bcdref::MulWide(a, b, nb);
    const uint32_t small = static_cast<uint32_t>(d.Uniform(0, 99999999));
    const Wide w = wide(d.Uniform(1, 24));
    ASSERT_TRUE(bcdwide::WMulSmall(w, small) == bcdref::MulSmall(w, small)) << "case " << i << " x " << small << "\n"
                                                                          << Replay(seed);
    ASSERT_TRUE(got == want) << "case " << i << " nb " << nb << ": " << std::hex
                             << static_cast<uint64_t>(a >> 64) << ":" << static_cast<uint64_t>(a) << " x "
                             << static_cast<uint64_t>(b >> 64) << ":" << static_cast<uint64_t>(b) << "\n"
                             << Replay(seed);
  }
}

std::string WideHex(Wide w) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(w >> 64),
                static_cast<unsigned long long>(w));
  return buf;
}

// Reduced angles 10^-8 <= y <= pi/4 at scale 30: random digits, a step's multiples, nines.
TEST(BcdReference, CircularRotationsMatchLongHand) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Draw d(seed);
  Wide quarterPi = 0;  // pi/4 at scale 30, truncated
  for (const char* c = "785398163397448309615660845819"; *c; ++c) quarterPi = (quarterPi << 4) | static_cast<Wide>(*c - '0');
  const Wide lowest = static_cast<Wide>(1) << 88;
  for (long i = 0; i < n; ++i) {
    Wide y = 0;
    const int pick = d.Uniform(0, 9);
    if (pick == 0) {
      const int digits = d.Uniform(23, 30);
      y = bcdwide::WShr(~static_cast<Wide>(0) / 15 * 9, 32 - digits);  // nines
    } else {
      const int digits = pick < 6 ? 30 : d.Uniform(23, 30);
      for (int k = 0; k < digits; ++k) y = (y << 4) | static_cast<Wide>(k == 0 ? d.Uniform(1, 9) : d.Uniform(0, 9));
      if (pick == 1) y &= ~((static_cast<Wide>(1) << (4 * d.Uniform(1, 22))) - 1);  // trailing zeros
    }
    if (y > quarterPi) y = quarterPi;
    if (y < lowest) y = lowest;
    Wide gotX, gotY, wantX, wantY;
    bcdwide::RotateToVector(y, &gotX, &gotY);
    bcdref::RotateToVector(y, &wantX, &wantY);
    ASSERT_TRUE(gotX == wantX && gotY == wantY) << "case " << i << ": rotation of " << WideHex(y) << "\n"
                                                << Replay(seed);
    for (bool sine : {false, true}) {
      BcdReal got = Scratch(d), want = got;
      const int gotStatus = bcdwide::SineCosineOfVector(gotX, gotY, sine, &got);
      const int wantStatus = bcdref::SineCosineOfVector(wantX, wantY, sine, &want);
      ASSERT_TRUE(SameRecord(got, want) && gotStatus == wantStatus)
          << "case " << i << (sine ? ": sine of " : ": cosine of ") << WideHex(y) << "\n got " << got
          << " status " << gotStatus << "\nwant " << want << " status " << wantStatus << "\n" << Replay(seed);
    }
  }
}

// A binary integer below 10^32 as 32 nibbles, and back.
Wide NibblesOf(unsigned __int128 v) {
  return LimbsToNibbles({static_cast<uint64_t>(v / kDecimalLimbBase), static_cast<uint64_t>(v % kDecimalLimbBase)});
}
unsigned __int128 BinaryOf(Wide w) {
  const DecimalLimbs l = LimbsFromNibbles(w);
  return static_cast<unsigned __int128>(l.hi) * kDecimalLimbBase + l.lo;
}

// sin y, cos y, tan y and cot y straight from the reduced angle, against the long-hand rotations,
// Newton step and division: random angles as above, and angles below the smallest step (where no
// rotation turns them) whose sine, cosine or tangent lies within a few thousand units of 10^-30
// of a 15-digit cut, or whose cotangent (up to 10^8) within 10^-10 of one: the cases the binary
// series must leave to the rotations.
TEST(BcdReference, CircularValuesOfAngleMatchLongHand) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Draw d(seed);
  using U128 = unsigned __int128;
  enum Function { kSine, kCosine, kTangent, kCotangent };
  auto check = [&](long i, Wide y, Function f) {
    static const char* const kNames[] = {"sine", "cosine", "tangent", "cotangent"};
    Wide vx, vy;
    bcdref::RotateToVector(y, &vx, &vy);
    BcdReal got = Scratch(d), want = got;
    int gotStatus, wantStatus;
    if (f == kSine || f == kCosine) {
      gotStatus = bcdwide::SineCosineOfAngle(y, f == kSine, &got);
      wantStatus = bcdref::SineCosineOfVector(vx, vy, f == kSine, &want);
    } else {
      gotStatus = bcdwide::TangentOfAngle(y, f == kCotangent, &got);
      wantStatus = f == kCotangent ? bcdwide::WDivToBcd(vx, vy, false, &want) : bcdwide::WDivToBcd(vy, vx, false, &want);
    }
    ASSERT_TRUE(SameRecord(got, want) && gotStatus == wantStatus)
        << "case " << i << ": " << kNames[f] << " of " << WideHex(y) << "\n got " << got << " status " << gotStatus
        << "\nwant " << want << " status " << wantStatus << "\n" << Replay(seed);
  };
  const U128 ten22 = static_cast<U128>(10000000000ull) * 1000000000000ull;  // 10^-8 at scale 30
  for (long i = 0; i < n; ++i) {
    const int offset = d.Uniform(-3000, 3000);  // units of 10^-30 off the cut
    switch (d.Uniform(0, 5)) {
      case 0:
      case 1: {
        // sin y = B + offset with B a multiple of 10^-22 (10^-8 itself among them): y = B + B^3/6;
        // tan y = B + offset: y = B - B^3/3.
        const bool sine = d.Uniform(0, 1) == 0;
        const uint64_t digits = 100000000000000ull + d.Bits() % 900000000000000ull;  // 15 of them
        const U128 cut = d.Uniform(0, 15) == 0 ? ten22 : static_cast<U128>(digits) * 100000000ull;
        const long double b = static_cast<long double>(cut);
        const U128 cube = static_cast<U128>(b * b * b / (sine ? 6e60L : 3e60L) + 0.5L);
        const U128 y = (sine ? cut + cube : cut - cube) + offset;
        if (y >= ten22) check(i, NibblesOf(y), sine ? kSine : kTangent);
        break;
      }
      case 2: {
        // cos y = 1 - j 10^-15 - offset: y^2 / 2 - y^4 / 24 = w.
        const long double w = d.Uniform(1, 4) * 1e-15L + offset * 1e-30L;
        const U128 y = static_cast<U128>(sqrtl(2 * w + w * w / 3) * 1e30L + 0.5L);
        check(i, NibblesOf(y), kCosine);
        break;
      }
      case 3: {
        // cot y = C within 10^-10 of a multiple of 10^-7 between 10^7 and 10^8: 1/y = C + y/3.
        const long double c = (10000000 + d.Bits() % 90000000) + d.Uniform(-1000, 1000) * 1e-13L;
        const long double y = 1 / (c + 1 / (3 * c));
        check(i, NibblesOf(static_cast<U128>(y * 1e30L + 0.5L)), kCotangent);
        break;
      }
      default: {
        Wide y = 0;
        const int digits = d.Uniform(0, 3) == 0 ? d.Uniform(23, 30) : 30;
        for (int k = 0; k < digits; ++k) y = (y << 4) | static_cast<Wide>(k == 0 ? d.Uniform(1, 9) : d.Uniform(0, 9));
        const U128 value = BinaryOf(y);
        const U128 quarterPi = static_cast<U128>(78539816339744ull) * kDecimalLimbBase + 8309615660845819ull;
        const U128 clamped = value > quarterPi ? quarterPi : value < ten22 ? ten22 : value;
        for (Function f : {kSine, kCosine, kTangent, kCotangent}) check(i, NibblesOf(clamped), f);
      }
    }
  }
}

// atan t for 10^-7 <= t < 1 at scale 30 by vectoring: random digits, trailing zeros, nines.
TEST(BcdReference, VectoringMatchesLongHand) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Draw d(seed);
  const Wide lowest = static_cast<Wide>(1) << 92;  // 10^-7
  for (long i = 0; i < n; ++i) {
    Wide t = 0;
    const int pick = d.Uniform(0, 9);
    const int digits = pick < 5 ? 30 : d.Uniform(24, 30);
    if (pick == 0) {
      t = bcdwide::WShr(~static_cast<Wide>(0) / 15 * 9, 32 - digits);  // nines
    } else {
      for (int k = 0; k < digits; ++k) t = (t << 4) | static_cast<Wide>(k == 0 ? d.Uniform(1, 9) : d.Uniform(0, 9));
      if (pick == 1) t &= ~((static_cast<Wide>(1) << (4 * d.Uniform(1, 22))) - 1);  // trailing zeros
    }
    if (t < lowest) t = lowest;
    const Wide got = bcdwide::VectorToAngle(t), want = bcdref::VectorToAngle(t);
    ASSERT_TRUE(got == want) << "case " << i << ": atan of " << WideHex(t) << "\n got " << WideHex(got) << "\nwant "
                             << WideHex(want) << "\n" << Replay(seed);
  }
}

// The arctangent to 15 digits in radians, degrees or quarter turns, as the inverse circular
// functions form it (complemented to pi/2, or pi/2 added), against the long-hand vectoring and
// division: random t, and t moved by one Newton step so that the result lies within a few
// thousand units of 10^-30 of a 15-digit cut.
TEST(BcdReference, AngleOfTangentMatchesLongHand) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Draw d(seed);
  using U128 = unsigned __int128;
  Wide halfPi = 0;
  for (const char* c = "1570796326794896619231321691639"; *c; ++c) halfPi = (halfPi << 4) | static_cast<Wide>(*c - '0');
  const U128 lowest = static_cast<U128>(10000000ull) * 10000000000000000ull;  // 10^-7 at scale 30
  const U128 one = static_cast<U128>(100000000000000ull) * 10000000000000000ull;
  // The divisors of the degree modes and of gradians (before their x 100), at scale 30.
  auto unitOf = [](int mode) {
    const BcdReal& u = mode == ANGLE_GRADIANS ? kBcdHalfPi : kBcdPiOver180;
    return static_cast<Wide>(u.mantissa) << (4 * (16 + u.exponent));
  };
  auto angleOf = [&](Wide t, bool complement, bool addQuarter) {
    Wide angle = bcdref::VectorToAngle(t);
    if (complement) angle = bcdwide::WSub(halfPi, angle);
    if (addQuarter) angle = bcdwide::WAdd(angle, halfPi);
    return angle;
  };
  auto reference = [&](Wide t, bool complement, bool addQuarter, int mode, BcdReal* out) {
    const Wide angle = angleOf(t, complement, addQuarter);
    if (mode == ANGLE_RADIANS) return bcdwide::WideToBcd(angle, 30, false, out);
    return bcdwide::WDivToBcd(angle, unitOf(mode), false, out);
  };
  // The value the result truncates, at scale 30: angle 10^30 / unit by eight digits at a time.
  auto valueOf = [&](Wide angle, int mode) {
    const U128 a = BinaryOf(angle);
    if (mode == ANGLE_RADIANS) return a;
    const U128 u = BinaryOf(unitOf(mode));
    U128 q = a / u, r = a % u;
    for (int digits : {8, 8, 8, 6}) {
      U128 p = 1;
      for (int k = 0; k < digits; ++k) p *= 10;
      r *= p;
      q = q * p + r / u;
      r %= u;
    }
    return q;
  };
  auto check = [&](const std::string& what, U128 t, bool complement, bool addQuarter, int mode) {
    BcdReal got = Scratch(d), want = got;
    const int gotStatus = bcdwide::AngleOfTangent(NibblesOf(t), complement, addQuarter, mode, &got);
    const int wantStatus = reference(NibblesOf(t), complement, addQuarter, mode, &want);
    ASSERT_TRUE(SameRecord(got, want) && gotStatus == wantStatus)
        << what << ": atan of " << WideHex(NibblesOf(t)) << (complement ? " complemented" : "")
        << (addQuarter ? " plus a quarter" : "") << " in mode " << mode << "\n got " << got << " status " << gotStatus
        << "\nwant " << want << " status " << wantStatus << "\n" << Replay(seed);
  };
  const int modes[] = {ANGLE_RADIANS, ANGLE_DEGREES, ANGLE_GRADIANS};
  // t = 10^-k turns exactly onto the axis at the k-th step: the turn is too close to call.
  for (U128 power = one / 10; power >= lowest; power /= 10)
    for (const int offset : {-1, 0, 1})
      for (const bool complement : {false, true})
        for (const int mode : modes) check("power of ten", power + offset, complement, false, mode);
  for (long i = 0; i < n; ++i) {
    const bool complement = d.Uniform(0, 1) == 1, addQuarter = d.Uniform(0, 2) == 0;
    const int mode = modes[d.Uniform(0, 2)];
    U128 t = 0;
    const int digits = d.Uniform(0, 3) == 0 ? d.Uniform(24, 30) : 30;
    for (int k = 0; k < digits; ++k) t = t * 10 + static_cast<U128>(k == 0 ? d.Uniform(1, 9) : d.Uniform(0, 9));
    if (t < lowest) t = lowest;
    if (d.Uniform(0, 1) == 0) {
      // One Newton step towards a cut: d angle / dt = 1 / (1 + t^2), negated by the complement.
      const U128 value = valueOf(angleOf(NibblesOf(t), complement, addQuarter), mode);
      U128 unit = 1;
      for (U128 v = value; v >= 1000000000000000ull; v /= 10) unit *= 10;
      const U128 cut = (value + unit / 2) / unit * unit;
      const long double td = static_cast<long double>(t) / 1e30L;
      const long double perUnit = mode == ANGLE_RADIANS ? 1 : static_cast<long double>(BinaryOf(unitOf(mode))) / 1e30L;
      const long double miss = (static_cast<long double>(static_cast<__int128>(cut - value)) + d.Uniform(-3000, 3000)) * perUnit;
      const long double step = miss * (1 + td * td) * (complement ? -1 : 1);
      const U128 moved = t + static_cast<U128>(static_cast<__int128>(step + (step < 0 ? -0.5L : 0.5L)));
      if (moved >= lowest && moved < one) t = moved;
    }
    check("case " + std::to_string(i), t, complement, addQuarter, mode);
  }
}

// ln of 15-digit mantissas at scale 30, as the logarithm takes them for exponents 0 and -1:
// random ones, mantissas with leading zeros (dozens of doublings), and products of the factors
// (1 + 10^-k) that the steps meet exactly (2, 1.1, 4.4, ...) with their neighbours, where a
// step's guessed count is checked hardest. The exponential's reduced arguments include the sums
// of table steps, for the same reason.
TEST(BcdReference, LogarithmStepsMatchLongHand) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Draw d(seed);
  // A product of factors (1 + 10^-k), k < 5, below 10 and exact in 15 digits, as a mantissa.
  auto exactProduct = [&]() {
    for (;;) {
      unsigned __int128 p = 1;  // the product times 10^places
      int places = 0;
      for (int k = 0; k < 5; ++k)
        for (int c = d.Uniform(0, k == 0 ? 3 : k == 4 ? 1 : 4); c > 0; --c) {
          unsigned __int128 unit = 1;
          for (int j = 0; j < k; ++j) unit *= 10;
          p *= unit + 1;
          places += k;
        }
      while (places > 14 && p % 10 == 0) {
        p /= 10;
        --places;
      }
      unsigned __int128 ten = 10;
      for (int j = 0; j < places; ++j) ten *= 10;
      if (places > 14 || p >= ten) continue;
      for (int j = places; j < 14; ++j) p *= 10;
      return BinaryToBcdNibbles(static_cast<uint64_t>(p));
    }
  };
  for (long i = 0; i < n; ++i) {
    uint64_t m = 0;
    switch (d.Uniform(0, 4)) {
      case 0:
        m = d.Mantissa();
        if ((m >> 56) == 0) m |= static_cast<uint64_t>(d.Uniform(1, 9)) << 56;  // normalised
        break;
      case 4:  // leading zeros, as a record from outside the engine may hold: w far below 0.1
        m = d.Digits(d.Uniform(1, 11));
        break;
      case 1: m = d.Digits(15); break;
      default: {
        m = exactProduct();
        const int nudge = d.Uniform(-2, 2);  // a unit in the last place either way
        if (nudge < 0 && m != BCD_ONE_MANTISSA) m = BinaryToBcdNibbles(BcdNibblesToBinary(m) - 1);
        if (nudge > 0 && m != BCD_NINES_15) m = BinaryToBcdNibbles(BcdNibblesToBinary(m) + 1);
      }
    }
    for (int e : {0, -1}) {
      const BcdReal x = MakeBcdReal(BCD_KIND_POSITIVE, e, m);
      if (m == BCD_ONE_MANTISSA) continue;  // powers of ten are not taken by the steps
      bool wantNegative = false;
      const Wide want = bcdref::LnOfWide(bcdwide::WShl(m, e == 0 ? 16 : 15), &wantNegative);
      const bcdwide::Fixed got = bcdwide::LnFinitePositive(&x, nullptr);
      ASSERT_TRUE(got.mag == want && got.neg == wantNegative && got.scale == 30)
          << "case " << i << ": ln " << std::hex << m << "e" << std::dec << e << "\n" << Replay(seed);
    }
    // Sums of table steps, and one unit either side.
    Wide r = 0;
    for (int k = 0; k < 8; ++k)
      for (int c = d.Uniform(0, k == 0 ? 2 : 9); c > 0; --c)
        r = bcdwide::WAdd(r, static_cast<Wide>(kBcdLnSteps[k].mantissa) << (4 * (16 + kBcdLnSteps[k].exponent)));
    const int nudge = d.Uniform(-1, 1);
    if (nudge < 0 && r != 0) r = bcdwide::WSub(r, 1);
    if (nudge > 0) r = bcdwide::WAdd(r, 1);
    if (r >= bcdwide::kLn10At30) continue;
    Wide gotV, gotE, wantV, wantE;
    bcdwide::ExpOfReduced(r, &gotV, &gotE);
    bcdref::ExpOfReduced(r, &wantV, &wantE);
    ASSERT_TRUE(gotV == wantV && gotE == wantE) << "case " << i << ": e^" << WideHex(r) << "\n" << Replay(seed);
  }
}

// Reduced arguments 0 <= r < ln 10 at scale 30 and the split of |t| < 10^6 by ln 10 at scale 25.
TEST(BcdReference, ExponentialStepsMatchLongHand) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Draw d(seed);
  const Wide ln10At30 = bcdwide::kLn10At30;
  auto digitsBelow = [&](int digits, Wide limit) {
    Wide w = 0;
    if (d.Uniform(0, 15) == 0) {
      w = bcdwide::WShr(~static_cast<Wide>(0) / 15 * 9, 32 - digits);  // nines
    } else {
      for (int k = 0; k < digits; ++k) w = (w << 4) | static_cast<Wide>(k == 0 ? d.Uniform(1, 9) : d.Uniform(0, 9));
      if (d.Uniform(0, 7) == 0) w &= ~((static_cast<Wide>(1) << (4 * d.Uniform(1, digits))) - 1);  // trailing zeros
    }
    return w < limit ? w : bcdwide::WSub(limit, 1);
  };
  for (long i = 0; i < n; ++i) {
    const Wide r = d.Uniform(0, 199) == 0 ? 0 : digitsBelow(d.Uniform(0, 3) ? 31 : d.Uniform(1, 31), ln10At30);
    Wide gotV, gotE, wantV, wantE;
    bcdwide::ExpOfReduced(r, &gotV, &gotE);
    bcdref::ExpOfReduced(r, &wantV, &wantE);
    ASSERT_TRUE(gotV == wantV && gotE == wantE) << "case " << i << ": e^" << WideHex(r) << "\n" << Replay(seed);

    const Wide m = digitsBelow(d.Uniform(1, 31), static_cast<Wide>(1) << 124);
    uint32_t wantQ = 0;
    const Wide wantRest = bcdref::SplitLn10(m, &wantQ);
    Wide gotRest = 0;
    const uint64_t gotQ = BcdWideDivide(m, bcdwide::kLn10At25, &gotRest);
    ASSERT_TRUE(gotQ == wantQ && gotRest == wantRest) << "case " << i << ": " << WideHex(m) << " / ln 10\n"
                                                       << Replay(seed);
  }
}

TEST(BcdReference, BinaryConversionsRoundTrip) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  Draw d(seed);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bcd = d.Uniform(0, 9) == 0 ? 0x9999999999999999ull : (d.Digits(d.Uniform(1, 16)));
    uint64_t expect = 0;
    for (int k = 15; k >= 0; --k) expect = expect * 10 + ((bcd >> (4 * k)) & 0xF);
    ASSERT_EQ(BcdNibblesToBinary(bcd), expect) << std::hex << bcd << "\n" << Replay(seed);
    ASSERT_EQ(BinaryToBcdNibbles(expect), bcd) << expect << "\n" << Replay(seed);
  }
}

// ---------------------------------------------------------------------------------------------
// Reals on binary mantissas (the matrix eliminations and products) against the engine's
// multiply, add and divide, and whole matrices against the element-wise product and inverse.

// Operands of every form the binary reals meet: leading zeros, zeros of either sign at any
// exponent, the reserved kind, specials, exponents past the binary fast paths' range.
BcdReal MixedOperand(Draw& d) {
  BcdReal x = d.Finite();
  switch (d.Uniform(0, 11)) {
    case 0: x.mantissa >>= 4 * d.Uniform(1, 15); return x;
    case 1: return MakeBcdReal(d.Uniform(0, 1) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, d.Uniform(-9, 9), 0);
    case 2: x.kind = BCD_KIND_RESERVED; return x;
    case 3: x.exponent = d.Uniform(0, 1) ? d.Uniform(19990, 20010) : d.Uniform(-20010, -19990); return x;
    case 4: return d.Any(true);
    default: x.exponent = d.Uniform(-20, 20); return x;  // overlapping digits
  }
}

bool SameBinary(const BinaryReal& a, const BinaryReal& b) {
  return a.m == b.m && a.exponent == b.exponent && a.kind == b.kind;
}

TEST(BcdReference, BinaryRealsMatchTheEngine) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Draw d(seed);
  for (long i = 0; i < n; ++i) {
    const BcdReal a = MixedOperand(d), b = MixedOperand(d);
    const BinaryReal x = BinaryFromBcd(a), y = BinaryFromBcd(b);
    BcdReal want = kBcdZero;
    BcdMul(&a, &b, &want);
    ASSERT_TRUE(SameBinary(BinaryMul(x, y), BinaryFromBcd(want)))
        << "multiply, case " << i << ": " << a << " , " << b << "\nwant " << want << "\n" << Replay(seed);
    for (Subtract subtract : {Subtract::No, Subtract::Yes}) {
      BcdAdd(&a, &b, &want, subtract);
      ASSERT_TRUE(SameBinary(BinaryAdd(x, y, subtract), BinaryFromBcd(want)))
          << (subtract == Subtract::Yes ? "subtract" : "add") << ", case " << i << ": " << a << " , " << b
          << "\nwant " << want << "\n" << Replay(seed);
    }
    // A divisor with leading zeros is outside what the engine's quotient takes.
    if ((b.mantissa >> 32) != 0 && (b.mantissa & 0x0F00000000000000ull) == 0) continue;
    const int wantStatus = BcdDiv(&a, &b, &want);
    BinaryReal q{};
    const int gotStatus = BinaryDiv(x, y, &q);
    ASSERT_TRUE(SameBinary(q, BinaryFromBcd(want)) && gotStatus == wantStatus)
        << "divide, case " << i << ": " << a << " , " << b << "\nwant " << want << "\n" << Replay(seed);
  }
}

// The rounding to 12 digits, the integer conversions and the exponents at the user range's
// edges, on 15-digit mantissas whose guard digits sit at and beside the half.
TEST(BcdReference, BinaryRoundingAndIntegersMatchTheEngine) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  Draw d(seed);
  const uint64_t guards[] = {0x000, 0x499, 0x500, 0x501, 0x999};
  for (int i = 0; i < 40000; ++i) {
    uint64_t digits = d.Digits(15);
    if (i % 2) digits = (digits & ~0xFFFull) | guards[d.Uniform(0, 4)];
    if (i % 7 == 0) digits = (digits & 0xFFFull) | 0x0999999999999000ull;  // rounds into a sixteenth digit
    const int32_t exponent = i % 5 == 0 ? d.Uniform(-502, 502) : d.Uniform(-3, 12);
    const BcdReal x = MakeBcdReal(d.Uniform(0, 1) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, exponent, digits);
    const BinaryReal b = BinaryFromBcd(x);
    for (int status : {int(BCD_EXACT), int(BCD_INEXACT), -1}) {
      BcdReal want = x;
      BcdRound12(status < 0 ? BCD_EXACT : status, &want, 0);
      BinaryReal got = b;
      if (BinaryRound12(&got, status))
        ASSERT_TRUE(SameBinary(got, BinaryFromBcd(want))) << "round, case " << i << ": " << x << "\n" << Replay(seed);
      else
        ASSERT_TRUE(status < 0 || x.exponent >= 499 || x.exponent <= -500) << x << "\n" << Replay(seed);
    }
    // Without the status the rounding is refused exactly where the two statuses round apart.
    BcdReal exact = x, inexact = x;
    BcdRound12(BCD_EXACT, &exact, 0);
    BcdRound12(BCD_INEXACT, &inexact, 0);
    BinaryReal unknown = b;
    if (exponent > -499 && exponent < 499)
      ASSERT_EQ(BinaryRound12(&unknown, -1), bcdtest::SameWords(exact, inexact)) << x << "\n" << Replay(seed);
    ASSERT_EQ(BinaryToInt(b), BcdToInt(&x)) << x << "\n" << Replay(seed);
    const int32_t n = i % 3 ? d.Uniform(0, 1 << d.Uniform(0, 30)) * (i % 2 ? -1 : 1)
                            : (i % 6 ? INT32_MIN : INT32_MAX) + d.Uniform(0, 1) * (i % 6 ? 1 : -1);
    ASSERT_TRUE(SameBinary(BinaryFromInt(n), BinaryFromBcd(IntToBcdValue(n)))) << n << "\n" << Replay(seed);
  }
  ASSERT_TRUE(SameBinary(BinaryFromInt(0), BinaryFromBcd(IntToBcdValue(0))));
}

// A stored element: mostly 12-digit values near 1 (small integers when singular), with zeros,
// extreme exponents and raw words the engine never writes (leading zeros, -0, specials).
PackedReal MatrixElement(Draw& d, bool smallIntegers, bool leadingZeros) {
  const int pick = d.Uniform(0, 99);
  const uint64_t sign = d.Uniform(0, 1) ? uint64_t{PACKED_NIBBLE_NEGATIVE} << 60 : 0;
  auto raw = [](uint64_t nibble, uint64_t digits, int32_t exponent) {
    return PackedReal{(nibble << 60) | (digits & 0x0FFFFFFFFFFFF000ull) | (static_cast<uint32_t>(exponent) & 0xFFFu)};
  };
  if (pick < 8) return raw(0, 0, 0);
  if (pick < 10) return raw(sign >> 60, 0, d.Uniform(-5, 5));
  if (pick < 12 && leadingZeros) return raw(sign >> 60, (d.Digits(12) << 12) >> (4 * d.Uniform(1, 11)), d.Uniform(-3, 3));
  if (pick == 12) return raw(static_cast<uint64_t>(d.Uniform(2, 7)), BCD_NINES_12, 499);
  BcdReal x = MakeBcdReal(sign ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, d.Uniform(-3, 3), Draw::Normal(d.Digits(12) << 12));
  if (smallIntegers) x = MakeBcdReal(x.kind, 0, static_cast<uint64_t>(d.Uniform(1, 3)) << 56);
  if (pick < 16) x.exponent = d.Uniform(0, 1) ? d.Uniform(480, 499) : d.Uniform(-499, -480);
  return PackedReal{BcdToPacked(&x)};
}

TEST(BcdReference, MatricesMatchTheElementwiseProductAndInverse) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long rounds = std::max<long>(40, bcdtest::SweepCount(kDefaultCases) / 2000);
  Draw d(seed);
  for (long i = 0; i < rounds; ++i) {
    const uint32_t n = static_cast<uint32_t>(d.Uniform(1, 12));
    const bool smallIntegers = d.Uniform(0, 4) == 0, clean = d.Uniform(0, 1) == 1;
    // Elements with leading zeros only in products: the engine's quotient does not take them.
    const bool leadingZeros = d.Uniform(0, 2) == 0;
    CalcValue* m[2];
    for (CalcValue*& v : m) {
      v = NewMatrixValue(MATRIX_SHAPE_MATRIX, n, n, 0, false);
      ValueAddRef(v);
      for (uint32_t k = 0; k < n * n; ++k) AsMatrix(v)->elements[k] = MatrixElement(d, smallIntegers, leadingZeros);
    }
    CalcValue* got = NewMatrixValue(MATRIX_SHAPE_MATRIX, n, n, 1, false);
    CalcValue* want = NewMatrixValue(MATRIX_SHAPE_MATRIX, n, n, 1, false);
    ValueAddRef(got);
    ValueAddRef(want);
    const std::string where = "round " + std::to_string(i) + " (" + std::to_string(n) + " x " + std::to_string(n) +
                              (clean ? ", clean" : "") + "), ";
    ASSERT_EQ(MatrixMultiply(m[0], m[1], &got, clean), bcdref::MatrixProduct(m[0], m[1], want, clean));
    for (uint32_t k = 0; k < n * n; ++k)
      ASSERT_EQ(AsMatrix(got)->elements[k].word, AsMatrix(want)->elements[k].word)
          << where << "product element " << k << "\n" << Replay(seed);
    if (!leadingZeros) {
      const int wantStatus = bcdref::MatrixInverse(m[0], want, clean);
      ASSERT_EQ(MatrixInverse(m[0], &got, clean), wantStatus) << where << "inverse\n" << Replay(seed);
      if (wantStatus < 2) {
        for (uint32_t k = 0; k < n * n; ++k)
          ASSERT_EQ(AsMatrix(got)->elements[k].word, AsMatrix(want)->elements[k].word)
              << where << "inverse element " << k << "\n" << Replay(seed);
      }
    }
    for (CalcValue* v : {m[0], m[1], got, want}) ValueRelease(v);
  }
}

// ---------------------------------------------------------------------------------------------
// Composed functions: FNV-1a over the kind, exponent, mantissa and status of every result on fixed
// cases (not the header bytes: some functions pass on a scratch record's type byte).

class Digest {
 public:
  void Add(int status, const BcdReal& r) {
    Mix(static_cast<uint64_t>(static_cast<uint32_t>(status)));
    Mix(static_cast<uint8_t>(r.kind));
    Mix(static_cast<uint32_t>(r.exponent));
    Mix(r.mantissa);
  }
  void AddText(const char16_t* text, const char16_t* end) {
    Mix(end ? static_cast<uint64_t>(end - text) : ~0ull);
    if (end)
      for (const char16_t* c = text; c != end; ++c) Mix(*c);
  }
  void AddParse(int status, const BcdReal& r, const char* text, const char* end) {
    Add(status, r);
    Mix(static_cast<uint64_t>(end - text));
  }
  uint64_t value() const { return f_.value(); }

 private:
  void Mix(uint64_t v) { f_.Mix(v); }
  bcdtest::Fnv1a f_;
};

constexpr uint64_t kComposedSeed = 0xc0b05ed2026ull;
constexpr int kComposedCases = 1500;

// Arguments where the functions do their real work, with the edges and specials mixed in.
BcdReal Argument(Draw& d) {
  const int pick = d.Uniform(0, 19);
  if (pick == 0) return d.Any(true);
  BcdReal x = d.Finite();
  x.exponent = pick < 4 ? d.Uniform(-30, 6) : d.Uniform(-3, 2);
  return x;
}

uint64_t ComposedDigest(const std::string& function) {
  Draw d(kComposedSeed);
  Digest h;
  for (int i = 0; i < kComposedCases; ++i) {
    const BcdReal x = Argument(d), y = Argument(d);
    BcdReal r = MakeBcdReal(0, 0, 0), s = MakeBcdReal(0, 0, 0);
    const int mode = d.Uniform(0, 3);
    int status = 0;
    if (function == "add") status = BcdAdd(&x, &y, &r, Subtract::No);
    else if (function == "subtract") status = BcdAdd(&x, &y, &r, Subtract::Yes);
    else if (function == "multiply") status = BcdMulRound(&x, &y, &r);
    else if (function == "divide") status = BcdDivRound(&x, &y, &r);
    else if (function == "divmod") status = BcdDivMod(&x, &y, &r, &s);
    else if (function == "sqrt") status = BcdSqrt(&x, &r);
    else if (function == "ln") status = BcdLn(&x, &r);
    else if (function == "exp") status = BcdExp(&x, &r);
    else if (function == "pow") status = BcdPow(&x, &y, &r, POW_SPECIAL_VALUES);
    else if (function == "sin") status = BcdSin(&x, &r, mode);
    else if (function == "cos") status = BcdCos(&x, &r, mode);
    else if (function == "tan") status = BcdTrig(&x, &r, TRIG_TAN, mode);
    else if (function == "atan") status = BcdArcTrig(&x, &r, TRIG_TAN, mode);
    else if (function == "asin") status = BcdArcTrig(&x, &r, TRIG_SIN, mode);
    else if (function == "sinhcosh") status = BcdSinhCosh(&x, &r, &s);
    else if (function == "tanh") status = BcdTanh(&x, &r);
    else if (function == "asinh") status = BcdAsinhCore(&x, &r);
    else if (function == "acosh") status = BcdAcoshCore(&x, &r);
    else if (function == "atanh") status = BcdAtanhCore(&x, &r);
    else ADD_FAILURE() << "no function " << function;
    h.Add(status, r);
    h.Add(0, s);
  }
  return h.value();
}

// Products and inverses of 12 x 12 matrices of random 12-digit entries.
uint64_t MatrixDigest() {
  Draw d(kComposedSeed);
  Digest h;
  constexpr uint32_t n = 12;
  for (int round = 0; round < 6; ++round) {
    CalcValue* m[2];
    for (CalcValue*& v : m) {
      v = NewMatrixValue(MATRIX_SHAPE_MATRIX, n, n, 0, false);
      ValueAddRef(v);
      for (uint32_t r = 0; r < n; ++r)
        for (uint32_t c = 0; c < n; ++c) {
          BcdReal x = MakeBcdReal(d.Uniform(0, 1) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, d.Uniform(-2, 2),
                                  Draw::Normal(d.Digits(12) << 12));
          Matrix::SetRealAt(v, r, c, &x);
        }
    }
    CalcValue* product = NewMatrixValue(MATRIX_SHAPE_MATRIX, n, n, 1, false);
    CalcValue* inverse = NewMatrixValue(MATRIX_SHAPE_MATRIX, n, n, 1, false);
    h.Add(MatrixMultiply(m[0], m[1], &product, 1), kBcdZero);
    h.Add(MatrixInverse(m[0], &inverse, 1), kBcdZero);
    for (CalcValue* v : {product, inverse})
      for (uint32_t r = 0; r < n; ++r)
        for (uint32_t c = 0; c < n; ++c) {
          BcdComplex z;
          Matrix::GetAt(v, r, c, &z);
          h.Add(0, z.re);
          h.Add(0, z.im);
        }
    for (CalcValue* v : {m[0], m[1], product, inverse}) {
      ValueRelease(v);
    }
  }
  return h.value();
}

// Every display layout of random values: formats, budgets, separators and the counting flags.
uint64_t PrintDigest() {
  Draw d(kComposedSeed);
  Digest h;
  char16_t text[BCD_TEXT_UNITS];
  for (int i = 0; i < 60000; ++i) {
    BcdReal x = d.Any(true);
    if (d.Uniform(0, 3) == 0) x.mantissa &= ~((1ull << (4 * d.Uniform(1, 13))) - 1);  // short values
    if (x.mantissa == 0 && BcdIsFinite(&x)) x = kBcdZero;
    if (d.Uniform(0, 2) == 0 && BcdIsFinite(&x) && x.mantissa) x.exponent = d.Uniform(-16, 16);
    const uint32_t mark = d.Uniform(0, 1) ? 'E' : (static_cast<uint32_t>('E') << 8) | '*';
    const uint32_t separators = (d.Uniform(0, 1) ? '.' : ',') | (d.Uniform(0, 1) ? (static_cast<uint32_t>(d.Uniform(0, 1) ? ',' : ' ') << 8) : 0) |
                                (mark << 16);
    const uint32_t digits = static_cast<uint32_t>(d.Uniform(1, 15)) | (static_cast<uint32_t>(d.Uniform(3, 30)) << 8) |
                            (static_cast<uint32_t>(d.Uniform(0, 11)) << 16);
    uint32_t flags = static_cast<uint32_t>(d.Uniform(0, 3)) | (static_cast<uint32_t>(d.Uniform(0, 31)) << 3);
    if (mark > 0xFF) flags |= NUMBER_TWO_CHAR_MARK;
    if (d.Uniform(0, 3) == 0) flags |= NUMBER_NO_LEADING_ZERO;
    h.AddText(text, BcdToText(&x, text, separators, digits, flags));
  }
  return h.value();
}

// Texts assembled from digits, separators, signs, exponent marks and words, read with and without
// a required end and with either separator pair.
uint64_t ParseDigest() {
  Draw d(kComposedSeed);
  Digest h;
  static const char* const kPieces[] = {"0", "1", "9", "5", "00", "123456789", "999999999999999", "0000000",
                                        ".", ",", "E", "e", "-", "+", " ", "E-", "E+", "inf", "Inf", "NaN",
                                        "49999", "50000", "x", "\xe2\x88\x92", "\xe1\xb4\x87", "'", "\xc2\xb0"};
  for (int i = 0; i < 60000; ++i) {
    std::string text;
    const int pieces = d.Uniform(1, 9);
    for (int k = 0; k < pieces; ++k) text += kPieces[d.Uniform(0, static_cast<int>(std::size(kPieces)) - 1)];
    const bool commaDecimal = d.Uniform(0, 3) == 0;
    const char dec = commaDecimal ? ',' : '.';
    const char group = d.Uniform(0, 1) ? (commaDecimal ? '.' : ',') : 0;
    BcdReal r = Scratch(d);
    const char* end = nullptr;
    const int status = ParseBcdText(text.c_str(), &r, &end, d.Uniform(0, 1), dec, group);
    h.AddParse(status, r, text.c_str(), end);
  }
  return h.value();
}

TEST(BcdReference, ComposedFunctionsKeepTheirResults) {
  const struct {
    const char* function;
    uint64_t digest;
  } cases[] = {
#include "bcd_reference_digests.inc"
  };
  for (const auto& c : cases) {
    const std::string name = c.function;
    const uint64_t got = name == "matrices" ? MatrixDigest()
                         : name == "print" ? PrintDigest()
                         : name == "parse" ? ParseDigest()
                                           : ComposedDigest(c.function);
    EXPECT_EQ(got, c.digest) << c.function << ": results differ from the long-hand engine's (digest 0x"
                             << std::hex << got << ")";
  }
}

}  // namespace
