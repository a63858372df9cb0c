// Seeded sweeps of the circular, inverse circular and hyperbolic functions and the
// degree-minute-second conversions against mpmath (tests/numbers/oracles/trig_functions.py).
// BCD_ORACLE_CASES scales the number of arguments per sweep, BCD_ORACLE_SEED replays a run.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "bcd_test_util.h"
#include "numbers/trigcalc.h"
#include "tests/support/oracle.h"

namespace {

using bcdtest::Put;

// Each sweep adds its own small offset, so the sweeps draw different arguments from one base seed.
constexpr uint64_t kSeed = 0x7219ca1c2026ull;

// Draws the arguments of a sweep from one seeded generator. The draws form a single sequence, so
// adding, removing or reordering one changes every later argument for the same seed.
class Inputs {
 public:
  explicit Inputs(uint64_t seed) : rng_(seed) {}

  // Both bounds are included, so Uniform(0, 9) has ten outcomes.
  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  // 12 significant digits (a user value), sometimes 15, sometimes few.
  uint64_t Mantissa(bool allowFifteen = true) {
    // Out of ten picks, six give 12 digits, two give 15 and two give one to four. When 15 digits
    // are not allowed, those two picks fall back to 12.
    const int pick = Uniform(0, 9);
    const int digits = pick < 6 || (!allowFifteen && pick < 8) ? 12 : pick < 8 ? 15 : Uniform(1, 4);
    // The first digit is never zero, so the mantissa is normalised and Signed() cannot produce
    // zero.
    uint64_t m = static_cast<uint64_t>(Uniform(1, 9));
    // Always shifts in 14 more nibbles, zeros once the wanted digits are used up, so the first
    // digit ends in bits 56 to 59 whatever the length.
    for (int i = 1; i < 15; ++i) m = (m << 4) | static_cast<uint64_t>(i < digits ? Uniform(0, 9) : 0);
    return m;
  }

  BcdReal Signed(int exponentLo, int exponentHi, bool allowFifteen = true) {
    BcdReal x = MakeBcdReal(BCD_KIND_POSITIVE, Uniform(exponentLo, exponentHi), Mantissa(allowFifteen), 0x10);
    if (Uniform(0, 1)) x.kind = BCD_KIND_NEGATIVE;
    return x;
  }

  // n as a record (|n| < 10^15).
  static BcdReal Integer(int64_t n) {
    BcdReal x = kBcdZero;
    // Zero has no leading digit; the code below would count no digits and store an exponent of -1.
    if (n == 0) return x;
    const bool negative = n < 0;
    uint64_t v = static_cast<uint64_t>(negative ? -n : n);
    uint64_t m = 0;
    int digits = 0;
    for (uint64_t t = v; t; t /= 10) ++digits;
    for (int i = digits - 1; i >= 0; --i) {
      uint64_t p = 1;
      for (int j = 0; j < i; ++j) p *= 10;
      m = (m << 4) | ((v / p) % 10);
    }
    // Moves the first digit to its fixed place: 720 is collected as 0x720 and shifted by 48 bits
    // to 0x0720000000000000, with exponent 2. More than 15 digits would make the shift count
    // negative, hence the limit.
    m <<= 4 * (15 - digits);
    return MakeBcdReal(negative ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, digits - 1, m, 0x10);
  }

 private:
  std::mt19937_64 rng_;
};

// Writes the cases of a whole sweep to a file and has the script judge them in one run, so there
// is one process per sweep and not one per value. A call of one may write several lines.
void RunSweep(const char* stem, long n, uint64_t seed, const std::function<void(Inputs&, std::ostream&)>& one) {
  Inputs gen(seed);
  const std::string file = testsupport::TempCaseFile(stem);
  {
    // The inner block closes the stream, which flushes the file before the script opens it.
    std::ofstream os(file);
    for (long i = 0; i < n; ++i) one(gen, os);
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/numbers/oracles/trig_functions.py", file);
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << " (BCD_ORACLE_SEED=" << seed << " replays)\n" << r.output;
  // The case file is deleted only after a pass, so after a failure it is still there to look at.
  if (r.exitCode == 0) std::remove(file.c_str());
  std::printf("%s", r.output.c_str());
}

// Writes one case per line: kind, function code, mode, argument, result, status. The script reads
// this layout, so a change here needs the same change there.
void WriteCircular(std::ostream& os, const char* kind, int code, int mode, const BcdReal& x, const BcdReal& r, int status) {
  os << kind << ' ' << code << ' ' << mode;
  Put(os, x);
  Put(os, r);
  os << ' ' << status << '\n';
}

// Maps a function code to the rounded command. A code other than tangent, cotangent or cosine ends
// up as sine.
int Command(int code, const BcdReal* x, BcdReal* out, int mode) {
  switch (code) {
    case TRIG_TAN: return RealTan(x, out, mode);
    case TRIG_COT: return RealCot(x, out, mode);
    case TRIG_COS: return RealCos(x, out, mode);
    default: return RealSin(x, out, mode);
  }
}

int ArcCommand(int code, const BcdReal* x, BcdReal* out, int mode) {
  switch (code) {
    case TRIG_TAN: return RealAtan(x, out, mode);
    case TRIG_COT: return RealAcot(x, out, mode);
    case TRIG_COS: return RealAcos(x, out, mode);
    default: return RealAsin(x, out, mode);
  }
}

// An argument of the mode with |x| up to about 1E20 radians.
BcdReal CircularArgument(Inputs& gen, int mode) {
  // Twenty equally likely picks, so each single value stands for 5 percent of the arguments.
  const int pick = gen.Uniform(0, 19);
  if (mode == ANGLE_RADIANS) {
    if (pick == 0) return gen.Signed(-499, -9);
    // Next to multiples of π/2, where the reduction decides every digit.
    if (pick == 1) {
      // Rounding k times π/2 to 12 digits, as a user would enter it, leaves an argument just off
      // the true multiple. The sine or cosine is then almost nothing but that small difference.
      BcdReal k = Inputs::Integer(gen.Uniform(-200000, 200000)), x;
      BcdMul(&k, &kBcdHalfPi, &x);
      BcdRound12(0, &x, 0);
      return x;
    }
    return gen.Signed(-12, 20);
  }
  // Whole and half-whole angles of the degree modes, where the exact results and poles are.
  if (pick < 4) {
    // 25 gradians are 22.5 degrees, so the steps meet both 50 and 100 gradians; 15 degrees meets
    // 30, 45, 60 and 90.
    const int64_t step = mode == ANGLE_GRADIANS ? 25 : 15;
    const int64_t n = step * gen.Uniform(-100, 100);
    // The remainder keeps the sign of n, so the angles of this mode lie strictly between -720 and
    // 720.
    return mode == ANGLE_DMS ? Inputs::Integer(n % 720) : Inputs::Integer(n);
  }
  if (pick == 4) return gen.Signed(-499, -6);
  if (mode == ANGLE_DMS) {
    // Valid D.MMSSss forms below 1000 degrees.
    const int64_t d = gen.Uniform(0, 999), mm = gen.Uniform(0, 59), ss = gen.Uniform(0, 59), frac = gen.Uniform(0, 9999);
    BcdReal x = Inputs::Integer(((d * 100 + mm) * 100 + ss) * 10000 + frac);
    // The digits were gathered as one integer. 12 degrees 30 minutes 45.1234 seconds becomes
    // 1230451234, and lowering the exponent by 8 makes it 12.30451234.
    x.exponent -= 8;
    if (gen.Uniform(0, 1)) x.kind = BCD_KIND_NEGATIVE;
    // An all-zero draw would otherwise carry an exponent of -8 and perhaps the negative kind, so
    // it is replaced by the plain zero record.
    if (d == 0 && mm == 0 && ss == 0 && frac == 0) x = kBcdZero;
    return x;
  }
  // |x| <= 1E20 radians: 5.7E21 degrees, 6.4E21 gradians.
  BcdReal x = gen.Signed(-12, 21, mode != ANGLE_GRADIANS);
  // At exponent 21 a first digit above 5 is replaced by 5, for example 8.3E21 by 5.3E21, which
  // keeps the argument within reach of the limit above. The mask leaves the other 14 digits alone.
  if (x.exponent == 21 && (x.mantissa >> 56) > 5) x.mantissa = (x.mantissa & 0x00FFFFFFFFFFFFFFull) | 0x0500000000000000ull;
  return x;
}

// Each argument goes through all four functions, so one draw gives four lines in the case file.
void CircularSweep(int mode, uint64_t seed, const char* stem) {
  RunSweep(stem, bcdtest::SweepCount(2500), seed, [mode](Inputs& gen, std::ostream& os) {
    const BcdReal x = CircularArgument(gen, mode);
    for (int code = 0; code < 4; ++code) {
      BcdReal r;
      const int status = Command(code, &x, &r, mode);
      WriteCircular(os, "trig", code, mode, x, r, status);
    }
  });
}

TEST(TrigOracle, CircularRadians) { CircularSweep(ANGLE_RADIANS, bcdtest::SweepSeed(kSeed), "trig-rad"); }
TEST(TrigOracle, CircularDegrees) { CircularSweep(ANGLE_DEGREES, bcdtest::SweepSeed(kSeed + 1), "trig-deg"); }
TEST(TrigOracle, CircularGradians) { CircularSweep(ANGLE_GRADIANS, bcdtest::SweepSeed(kSeed + 2), "trig-grad"); }
TEST(TrigOracle, CircularDms) { CircularSweep(ANGLE_DMS, bcdtest::SweepSeed(kSeed + 3), "trig-dms"); }

TEST(TrigOracle, InverseCircular) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed + 4);
  RunSweep("trig-arc", bcdtest::SweepCount(1000), seed, [](Inputs& gen, std::ostream& os) {
    // The picks spread the arguments over the unit interval, its edge, a fixed list and the full
    // exponent range. At the edge, masking with 0x9999 leaves just 0, 1, 8 or 9 in each of the
    // last four nibbles, so the random bits are still decimal digits.
    const int pick = gen.Uniform(0, 9);
    BcdReal x;
    if (pick < 4) {
      x = gen.Signed(-16, -1);  // inside -1 ... 1
    } else if (pick == 4) {
      // Next to +-1.
      x = MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0999999999990000ull | static_cast<uint64_t>(gen.Uniform(0, 0xFFFF) & 0x9999));
      if (gen.Uniform(0, 1)) x.kind = BCD_KIND_NEGATIVE;
    } else if (pick == 5) {
      // Holds the ends of the domain, a value just outside it and the special values. The upper
      // bound of the draw below must stay one less than the number of entries.
      static const char* const kSpecial[] = {"0", "1", "-1", "0.5", "-0.5", "inf", "-inf", "undef", "2", "-1.0000000001"};
      x = bcdtest::Num(kSpecial[gen.Uniform(0, 9)]);
    } else {
      x = gen.Signed(-499, 499);
    }
    for (int mode = 0; mode < 4; ++mode) {
      for (int code = 0; code < 4; ++code) {
        BcdReal r;
        const int status = ArcCommand(code, &x, &r, mode);
        WriteCircular(os, "arc", code, mode, x, r, status);
      }
    }
  });
}

// Same layout idea as WriteCircular, but with the function's name in place of code and mode.
void WriteHyp(std::ostream& os, const char* fn, const BcdReal& x, const BcdReal& r, int status) {
  os << "hyp " << fn;
  Put(os, x);
  Put(os, r);
  os << ' ' << status << '\n';
}

TEST(TrigOracle, Hyperbolic) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed + 5);
  RunSweep("trig-hyp", bcdtest::SweepCount(1500), seed, [](Inputs& gen, std::ostream& os) {
    const int pick = gen.Uniform(0, 9);
    BcdReal x = pick < 3 ? gen.Signed(-20, -1) : pick < 8 ? gen.Signed(-2, 3) : gen.Signed(-499, 499);
    if (pick == 9 && gen.Uniform(0, 1)) {
      // Just above 1, where acosh cancels.
      x = Inputs::Integer(100000000000000 + gen.Uniform(1, 999999));
      // The integer has 15 digits; setting its exponent to 0 moves the point behind the first one,
      // which gives 1.00000000000001 up to 1.00000000999999.
      x.exponent = 0;
    }
    BcdReal s, c, r;
    // One call yields both values and one status, which is written on both lines.
    int status = BcdSinhCoshRounded(&x, &s, &c);
    WriteHyp(os, "sinh", x, s, status);
    WriteHyp(os, "cosh", x, c, status);
    status = RealTanh(&x, &r);
    WriteHyp(os, "tanh", x, r, status);
    status = RealAsinh(&x, &r);
    WriteHyp(os, "asinh", x, r, status);
    status = RealAcosh(&x, &r);
    WriteHyp(os, "acosh", x, r, status);
    BcdReal small = x;
    // The inverse hyperbolic tangent needs |x| below 1, so larger arguments are scaled down. Pick
    // 9 is left as drawn, which keeps some arguments at or outside the limits.
    if (small.exponent >= 0 && pick != 9) small.exponent = -1 - gen.Uniform(0, 15);
    status = RealAtanh(&small, &r);
    WriteHyp(os, "atanh", small, r, status);
  });
}

TEST(TrigOracle, DegreeMinuteSecond) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed + 6);
  RunSweep("trig-dms-conv", bcdtest::SweepCount(3000), seed, [](Inputs& gen, std::ostream& os) {
    // Below 1000 degrees every digit of the D.MMSSss value fits the 15 working digits.
    BcdReal x = gen.Signed(-12, 2, false);
    if (gen.Uniform(0, 4) == 0) {
      // Whole seconds and near-whole seconds, where the carries happen.
      const int64_t seconds = gen.Uniform(0, 3600 * 999);
      BcdReal s = Inputs::Integer(seconds), d;
      BcdDiv(&s, &kBcdConstants.secondsPerHour, &d);
      BcdRound12(0, &d, 0);
      x = d;
    }
    BcdReal r;
    int status = BcdDegreesToDms(&x, &r);
    // The conversion status goes into the rounding and comes back updated, so the file holds the
    // status of the 12-digit result.
    status = BcdRound12(status, &r, 0);
    os << "todms";
    Put(os, x);
    Put(os, r);
    os << ' ' << status << '\n';
    // The same x is now read as degrees, minutes and seconds, although its minute or second digits
    // may be 60 or more.
    status = BcdDmsToDegrees(&x, &r);
    status = BcdRound12(status, &r, 0);
    os << "fromdms";
    Put(os, x);
    Put(os, r);
    os << ' ' << status << '\n';
  });
}

}  // namespace
