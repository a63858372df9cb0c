// IEEE double conversions and enclosing intervals; the sweeps are checked by
// oracles/conv_double.py with exact rational arithmetic.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>

#include "conversion_support.h"
#include "numbers/conversions.h"
#include "tests/support/oracle.h"

using convtest::BitsOf;
using convtest::Describe;
using convtest::DoubleOf;
using convtest::Hex64;
using convtest::OracleFields;
using convtest::Real;
using convtest::SameNumber;

namespace {

// Checks the conversions between BcdReal and IEEE double, and the double intervals that must
// enclose a decimal or 64-bit integer value. Hand-written tables pin special values, range ends
// and rounding. The sweeps then draw seeded random inputs, convert them and write input and result
// as one text line per case to a temporary file. ExpectOracle passes that file to an external
// script and fails the test on a nonzero exit code, so a sweep has to close its file before that
// call.
struct FromDoubleCase {
  const char* name;
  uint64_t bits;
  BcdReal expected;
};

TEST(ConversionDouble, DoubleToBcdTable) {
  // DoubleToBcd takes the raw word, so a signalling NaN arrives unchanged. Normal doubles come
  // back with at most twelve digits: 2^53 = 9007199254740992 becomes 9.00719925474E15. Both
  // subnormal rows expect the magnitude 2.22507385850720E-308 instead, so even bit pattern 1,
  // about 4.9E-324, is raised to roughly the smallest normal double, with its sign kept.
  const FromDoubleCase cases[] = {
      {"NaN", 0x7FF8000000000000ull, kBcdUndefined},
      {"signalling NaN", 0x7FF0000000000001ull, kBcdUndefined},
      {"+inf", 0x7FF0000000000000ull, kBcdPlusInfinity},
      {"-inf", 0xFFF0000000000000ull, kBcdMinusInfinity},
      {"+0", 0, kBcdZero},
      {"-0", 0x8000000000000000ull, kBcdZero},
      {"smallest subnormal", 1, Real("222507385850720", -308)},
      {"negative subnormal", 0x800FFFFFFFFFFFFFull, Real("222507385850720", -308, BCD_KIND_NEGATIVE)},
      {"1", BitsOf(1.0), Real("1", 0)},
      {"-2.5", BitsOf(-2.5), Real("25", 0, BCD_KIND_NEGATIVE)},
      {"0.1", BitsOf(0.1), Real("1", -1)},
      {"1/3", BitsOf(1.0 / 3.0), Real("333333333333", -1)},
      {"1e300", BitsOf(1e300), Real("1", 300)},
      {"largest double", 0x7FEFFFFFFFFFFFFFull, Real("179769313486", 308)},
      {"smallest normal", 0x0010000000000000ull, Real("222507385851", -308)},
      {"2^53", BitsOf(9007199254740992.0), Real("900719925474", 15)},
  };
  for (const auto& c : cases) {
    BcdReal out{};
    DoubleToBcd(c.bits, &out);
    EXPECT_EQ(out.kind, c.expected.kind) << c.name;
    // For NaN and the infinities the kind alone is compared; their digits and exponent are left
    // open.
    if (BcdIsFinite(&c.expected)) {
      EXPECT_TRUE(SameNumber(out, c.expected)) << c.name << " -> " << Describe(out);
    }
  }
}

struct ToDoubleCase {
  const char* name;
  BcdReal x;
  uint64_t bits;
};

TEST(ConversionDouble, BcdToDoubleTable) {
  // The switch to infinity falls inside exponent 308: 1E308 converts, while 2E308 exceeds the
  // largest double, about 1.797E308. At the other end a value too small for a double becomes zero.
  const ToDoubleCase cases[] = {
      {"undefined", kBcdUndefined, 0x7FF8000000000000ull},
      {"+0", kBcdZero, 0},
      {"+inf", kBcdPlusInfinity, 0x7FF0000000000000ull},
      {"-inf", kBcdMinusInfinity, 0xFFF0000000000000ull},
      {"1.5", Real("15", 0), BitsOf(1.5)},
      {"-1.5E15", Real("15", 15, BCD_KIND_NEGATIVE), BitsOf(-1.5e15)},
      {"123456789012345", Real("123456789012345", 14), BitsOf(123456789012345.0)},
      {"1E308", Real("1", 308), BitsOf(1e308)},
      {"2E308 overflows", Real("2", 308), 0x7FF0000000000000ull},
      {"MAXREAL overflows", kBcdMaxReal, 0x7FF0000000000000ull},
      {"1E-499 underflows", Real("1", -499), 0},
      {"kind 3 is positive", MakeBcdReal(BCD_KIND_RESERVED, 0, 0x0200000000000000ull), BitsOf(2.0)},
  };
  // Comparing the bits as hex text lets NaN match itself, which == on doubles would refuse, and
  // tells +0 from -0.
  for (const auto& c : cases) EXPECT_EQ(Hex64(BitsOf(BcdToDouble(&c.x))), Hex64(c.bits)) << c.name;

  // Neither expected status is -1, so a call that failed to write the status would show.
  int status = -1;
  BcdReal complexPart = Real("15", 0);
  // Real() sets the type byte to 0x10. With 0x13 the checked conversion must refuse the operand,
  // even though its digits still read 1.5.
  complexPart.typeByte = 0x13;
  EXPECT_TRUE(std::isnan(BcdToDoubleChecked(&complexPart, &status)));
  EXPECT_EQ(status, 2);
  BcdReal real = Real("15", 0);
  EXPECT_EQ(BcdToDoubleChecked(&real, &status), 1.5);
  EXPECT_EQ(status, 0);
}

TEST(ConversionDouble, PowerOfTenDoubleIsExactWhereDoublesAre) {
  double p = 1;
  // 10^22 is 2^22 * 5^22, and 5^22 is below 2^53, so the powers compared here are exact doubles
  // and repeated multiplication by 10 reaches them without rounding.
  for (int n = 0; n <= 22; ++n, p *= 10) EXPECT_EQ(PowerOfTenDouble(n), p) << n;
  EXPECT_NEAR(PowerOfTenDouble(308) / 1e308, 1.0, 1e-14);
}

TEST(ConversionDouble, MinMaxDouble) {
  EXPECT_EQ(MinDouble(1, 2), 1);
  EXPECT_EQ(MinDouble(2, 1), 1);
  EXPECT_EQ(MaxDouble(1, 2), 2);
  EXPECT_EQ(MaxDouble(2, 1), 2);
  EXPECT_TRUE(std::isnan(MinDouble(1, NAN)));  // a NaN second operand wins the comparison
  // A comparison with NaN is false, so the second operand comes back here too. A NaN in first
  // place is lost, and callers cannot count on these helpers to pass it on.
  EXPECT_EQ(MaxDouble(NAN, 3), 3);
}

TEST(ConversionDouble, IntervalsOfSpecialAndExtremeValues) {
  double lo = 0, hi = 0;
  BcdToDoubleInterval(&kBcdUndefined, &lo, &hi);
  EXPECT_TRUE(std::isnan(lo) && std::isnan(hi));
  BcdToDoubleInterval(&kBcdPlusInfinity, &lo, &hi);
  EXPECT_TRUE(std::isinf(lo) && lo > 0 && std::isinf(hi) && hi > 0);
  BcdToDoubleInterval(&kBcdZero, &lo, &hi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 0.0);
  // 1.5 has an exact double, so the bounds must coincide; widening without need would fail here.
  BcdReal x = Real("15", 0);
  BcdToDoubleInterval(&x, &lo, &hi);
  EXPECT_EQ(lo, 1.5);
  EXPECT_EQ(hi, 1.5);
  x = Real("1", -1, BCD_KIND_NEGATIVE);
  BcdToDoubleInterval(&x, &lo, &hi);
  EXPECT_EQ(lo, -0.1);  // the double nearest -0.1 lies below it
  EXPECT_EQ(hi, std::nextafter(-0.1, 0.0));
  // Below 1E-294 the divisor 10^k would overflow: both bounds once became 0.
  x = Real("123456789012345", -300);
  BcdToDoubleInterval(&x, &lo, &hi);
  EXPECT_GT(lo, 1.2e-300);
  EXPECT_LT(hi, 1.3e-300);
  // 1E-499 is positive but below the smallest subnormal, so the tightest enclosure runs from 0 to
  // denorm_min.
  x = Real("1", -499);
  BcdToDoubleInterval(&x, &lo, &hi);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, std::numeric_limits<double>::denorm_min());
  // -1E499 lies below the most negative finite double, which therefore becomes the upper bound,
  // with minus infinity as the lower.
  x = Real("1", 499, BCD_KIND_NEGATIVE);
  BcdToDoubleInterval(&x, &lo, &hi);
  EXPECT_TRUE(std::isinf(lo) && lo < 0);
  EXPECT_EQ(hi, -std::numeric_limits<double>::max());
}

TEST(ConversionDouble, IntervalRestoresTheRoundingMode) {
  BcdReal x = Real("1", -1);
  for (int mode : {FE_TONEAREST, FE_TOWARDZERO, FE_UPWARD, FE_DOWNWARD}) {
    std::fesetround(mode);
    double lo = 0, hi = 0;
    BcdToDoubleInterval(&x, &lo, &hi);
    EXPECT_EQ(std::fegetround(), mode);
    DoubleInterval iv{};
    InvokePreservingFpMode(&iv, &x);
    EXPECT_EQ(std::fegetround(), mode);
    // The wrapper must also deliver the same bounds as the direct call under the same mode.
    EXPECT_EQ(iv.lower, lo);
    EXPECT_EQ(iv.upper, hi);
  }
  // The loop ends in FE_DOWNWARD; without this reset, later tests in the process would round
  // downwards.
  std::fesetround(FE_TONEAREST);
}

struct Int64IntervalCase {
  const char* name;
  int64_t n;
  double lower, upper;
};

TEST(ConversionDouble, Int64ToDoubleInterval) {
  // Above 2^53 neighbouring doubles are 2 apart, so 2^53 + 1 lies strictly between its bounds.
  // Just below 2^63 the spacing is 1024, which gives 2^63 - 1024 and 2^63 around the largest
  // int64_t.
  const double two53 = 9007199254740992.0, two63 = 9223372036854775808.0;
  const Int64IntervalCase cases[] = {
      {"0", 0, 0, 0},
      {"2^53", 1LL << 53, two53, two53},
      {"2^53 + 1", (1LL << 53) + 1, two53, two53 + 2},
      {"-(2^53 + 1)", -((1LL << 53) + 1), -(two53 + 2), -two53},
      {"2^60 exact", 1LL << 60, 1152921504606846976.0, 1152921504606846976.0},
      {"largest", std::numeric_limits<int64_t>::max(), two63 - 1024, two63},
      {"smallest", std::numeric_limits<int64_t>::min(), -two63, -two63},
  };
  for (const auto& c : cases) {
    DoubleInterval out{};
    uint64_t u = static_cast<uint64_t>(c.n);
    // The low word goes first. The unsigned copy gives well-defined halves for negative input:
    // -(2^53 + 1) splits into 0xFFFFFFFF and 0xFFDFFFFF.
    Int64ToDoubleInterval(&out, static_cast<uint32_t>(u), static_cast<uint32_t>(u >> 32));
    EXPECT_EQ(out.lower, c.lower) << c.name;
    EXPECT_EQ(out.upper, c.upper) << c.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Sweeps against exact arithmetic

void ExpectOracle(const std::string& file, const std::string& mode, uint64_t seed) {
  auto r = testsupport::RunOracle("tests/numbers/oracles/conv_double.py", file, mode);
  // The seed is printed so that a failing sweep can be repeated. The expectation is not fatal, so
  // the file is removed after a failure too.
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << "\n" << r.output;
  std::remove(file.c_str());
}

TEST(OracleConversion, DoubleToBcd) {
  const uint64_t seed = 0xD0B1E5;
  std::mt19937_64 rng(seed);
  std::string file = testsupport::TempCaseFile("d2b");
  std::ofstream out(file);
  for (int i = 0; i < 100000; ++i) {
    // Fields 1 to 2046 are the normal doubles: 0 would give zero or subnormals, 2047 infinities or
    // NaN. The mask below keeps the random sign and 52 fraction bits and clears the field for this
    // value.
    uint64_t field = 1 + rng() % 2046;
    uint64_t bits = (rng() & 0x800FFFFFFFFFFFFFull) | (field << 52);
    BcdReal x{};
    DoubleToBcd(bits, &x);
    out << Hex64(bits) << " " << OracleFields(x) << "\n";
  }
  // Closing flushes the buffered lines; otherwise the script could read a truncated file.
  out.close();
  ExpectOracle(file, "d2b", seed);
}

// The bounds lo and hi are decimal exponents, both included. The tolerance stays text because it
// is only appended to the mode, as in "b2d 1.5".
void BcdToDoubleSweep(const char* stem, int lo, int hi, uint64_t seed, const char* ulps) {
  std::mt19937_64 rng(seed);
  std::string file = testsupport::TempCaseFile(stem);
  std::ofstream out(file);
  for (int i = 0; i < 100000; ++i) {
    BcdReal x = convtest::RandomReal(rng, 15, lo, hi);
    out << OracleFields(x) << " " << Hex64(BitsOf(BcdToDouble(&x))) << "\n";
  }
  out.close();
  ExpectOracle(file, std::string("b2d ") + ulps, seed);
}

// Exponent 308 also draws values past the largest double, such as 9E308, so overflow is part of
// this sweep.
TEST(OracleConversion, BcdToDouble) { BcdToDoubleSweep("b2d", -294, 308, 0xB2D0, "1.5"); }

// Below 1E-294 the power of ten would be subnormal: the scaling runs in two steps with normal
// factors, one rounding more.
TEST(OracleConversion, BcdToDoubleBelowTheNormalPowers) { BcdToDoubleSweep("b2d-low", -330, -295, 0xB2D1, "2.5"); }

TEST(OracleConversion, DoubleIntervalEnclosesTheValue) {
  const uint64_t seed = 0x1A7E;
  std::mt19937_64 rng(seed);
  std::string file = testsupport::TempCaseFile("interval");
  std::ofstream out(file);
  // Both bounds are written as bit patterns, so no decimal printing can shift them before the
  // check.
  auto write = [&](const BcdReal& x) {
    double lo = 0, hi = 0;
    BcdToDoubleInterval(&x, &lo, &hi);
    out << OracleFields(x) << " " << Hex64(BitsOf(lo)) << " " << Hex64(BitsOf(hi)) << "\n";
  };
  // Single digits over every exponent, where powers of ten beyond 10^22 are inexact.
  for (int e = -300; e <= 300; ++e)
    for (const char* d : {"1", "3", "7", "999999999999999"}) write(Real(d, e, e % 2 ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE));
  // The digit count varies from 1 to 15, which mixes short values, some of them exact doubles,
  // with full-length ones.
  for (int i = 0; i < 100000; ++i) write(convtest::RandomReal(rng, 1 + static_cast<int>(rng() % 15), -300, 300));
  out.close();
  ExpectOracle(file, "interval", seed);
}

}  // namespace
