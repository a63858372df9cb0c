// Seeded sweeps of the square root, logarithms and exponentials against Python's decimal module
// (tests/numbers/oracles/trans_elementary.py). BCD_ORACLE_CASES scales the number of cases per
// function, BCD_ORACLE_SEED replays a run.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "bcd_test_util.h"
#include "numbers/trancendentalcalc.h"
#include "tests/support/oracle.h"

namespace {

using bcdtest::Put;

// Each test adds its own offset from 0 to 4 to this default, so the sweeps draw different streams
// of operands.
constexpr uint64_t kSeed = 0x7a4e5c0de2026ull;

// All operands of a sweep come from one generator, so a seed replays a run only while the number
// and order of draws stay the same. Adding a draw anywhere changes every later case.
class Inputs {
 public:
  explicit Inputs(uint64_t seed) : rng_(seed) {}

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  // 12 significant digits (a user value), sometimes all 15, sometimes few.
  uint64_t Mantissa() {
    const int pick = Uniform(0, 9);
    // Six picks in ten give 12 digits, two give 15 and two give 1 to 4.
    const int digits = pick < 6 ? 12 : pick < 8 ? 15 : Uniform(1, 4);
    uint64_t m = static_cast<uint64_t>(Uniform(1, 9));
    // Digits are shifted in one nibble at a time, so the first ends up in bits 56 to 59. It is
    // drawn from 1 to 9, which keeps the mantissa normalized. Positions past the chosen length
    // become 0.
    for (int i = 1; i < 15; ++i) m = (m << 4) | static_cast<uint64_t>(i < digits ? Uniform(0, 9) : 0);
    return m;
  }

  BcdReal Positive(int exponentLo, int exponentHi) {
    return MakeBcdReal(BCD_KIND_POSITIVE, Uniform(exponentLo, exponentHi), Mantissa(), 0x10);
  }

  BcdReal Signed(int exponentLo, int exponentHi) {
    BcdReal x = Positive(exponentLo, exponentHi);
    if (Uniform(0, 1)) x.kind = BCD_KIND_NEGATIVE;
    return x;
  }

  // 1 + d with d = ±digits at 10^-1 ... 10^-15: the arguments next to 1 where cancellation bites.
  BcdReal NearOne() {
    const bool below = Uniform(0, 1) != 0;
    const int zeros = Uniform(0, 13);  // digits after the point that are 9 (below) or 0 (above)
    uint64_t m = below ? 0 : BCD_ONE_MANTISSA;
    // Below 1 the exponent is -1 and all 15 nibbles are free; above 1 the top nibble already holds
    // the 1, leaving 14. With zeros = 3 the results start 0.999 and 1.000, and random digits
    // follow.
    int exponent = below ? -1 : 0;
    // below: 0.99..9ddd (15 digits after the point at most); above: 1.00..0ddd (14 after).
    const int total = below ? 15 : 14;
    for (int i = 0; i < total; ++i) {
      // The cutoff is drawn afresh for each digit, so the first one after the run is always random
      // and later ones turn to 0 more and more often.
      const int d = i < zeros ? (below ? 9 : 0) : (i < Uniform(zeros, total) + 1 ? Uniform(0, 9) : 0);
      const int nibble = below ? 14 - i : 13 - i;
      m |= static_cast<uint64_t>(d) << (4 * nibble);
    }
    // With no run of nines the first digit can come out 0, which would leave the mantissa
    // unnormalized, so it is made 9.
    if (below && (m >> 56) == 0) m |= 0x0900000000000000ull;
    // If every digit came out 0 the operand would be exactly 1; setting the last digit gives
    // 1.00000000000001 instead.
    if (!below && m == BCD_ONE_MANTISSA) m |= 1;
    return MakeBcdReal(BCD_KIND_POSITIVE, exponent, m, 0x10);
  }

 private:
  std::mt19937_64 rng_;
};

void WriteCase(std::ostream& os, const char* fn, const BcdReal& x, const BcdReal& result, int status) {
  os << fn;
  Put(os, x);
  Put(os, result);
  os << ' ' << status << '\n';
}

// Writes n cases, lets the script judge the whole file and prints its report. The case file is
// deleted only when the script succeeds, so a failing sweep leaves its operands and results
// behind.
void RunSweep(const char* stem, long n, uint64_t seed,
              const std::function<void(Inputs&, std::ostream&)>& one) {
  Inputs gen(seed);
  const std::string file = testsupport::TempCaseFile(stem);
  {
    std::ofstream os(file);
    for (long i = 0; i < n; ++i) one(gen, os);
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/numbers/oracles/trans_elementary.py", file);
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << " (BCD_ORACLE_SEED=" << seed << " replays)\n" << r.output;
  if (r.exitCode == 0) std::remove(file.c_str());
  std::printf("%s", r.output.c_str());
}

TEST(OracleTranscendental, SqrtMatchesDecimal) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed);
  RunSweep("trans-sqrt", bcdtest::SweepCount(100000), seed, [](Inputs& gen, std::ostream& os) {
    BcdReal x = gen.Positive(-499, 499);
    // Perfect squares of short roots reach the exact results.
    if (gen.Uniform(0, 9) == 0) {
      BcdReal root = MakeBcdReal(BCD_KIND_POSITIVE, gen.Uniform(-240, 240), 0, 0x10);
      uint64_t m = static_cast<uint64_t>(gen.Uniform(1, 9));
      // A root of at most 7 digits has a square of at most 14, which fits the 15-digit mantissa
      // without rounding. Root exponents within 240 keep the square inside the range of the other
      // operands.
      const int digits = gen.Uniform(1, 7);
      for (int i = 1; i < 15; ++i) m = (m << 4) | static_cast<uint64_t>(i < digits ? gen.Uniform(0, 9) : 0);
      root.mantissa = m;
      BcdMulFiniteNormalized(&root, &root, &x);
    }
    BcdReal r;
    const int status = RealSqrt(&x, &r);
    WriteCase(os, "sqrt", x, r, status);
  });
}

TEST(OracleTranscendental, LnAndLogMatchDecimal) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed + 1);
  RunSweep("trans-ln", bcdtest::SweepCount(10000), seed, [](Inputs& gen, std::ostream& os) {
    const BcdReal x = gen.Uniform(0, 2) == 0 ? gen.NearOne() : gen.Positive(-499, 499);
    BcdReal r;
    int status = RealLn(&x, &r);
    WriteCase(os, "ln", x, r, status);
    status = RealLog(&x, &r);
    WriteCase(os, "log", x, r, status);
  });
}

TEST(OracleTranscendental, ExpAndExpm1MatchDecimal) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed + 2);
  RunSweep("trans-exp", bcdtest::SweepCount(10000), seed, [](Inputs& gen, std::ostream& os) {
    const int pick = gen.Uniform(0, 3);
    // A quarter of the operands are tiny, where e^x - 1 would lose its digits if 1 were simply
    // subtracted; a quarter lie between 1 and 1000 in size, and the rest mix both.
    const BcdReal x = pick == 0 ? gen.Signed(-30, -1) : pick == 1 ? gen.Signed(0, 2) : gen.Signed(-8, 3);
    BcdReal r, e;
    int status = RealExp(&x, &r);
    WriteCase(os, "exp", x, r, status);
    status = RealExpm1(&x, &e, &r);
    WriteCase(os, "expm1", x, r, status);
  });
}

TEST(OracleTranscendental, Lnp1MatchesDecimal) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed + 3);
  RunSweep("trans-lnp1", bcdtest::SweepCount(10000), seed, [](Inputs& gen, std::ostream& os) {
    // Negative operands come only with exponents up to -1, so x stays above -1 and 1 + x stays
    // positive.
    BcdReal x = gen.Uniform(0, 1) ? gen.Signed(-30, -1) : gen.Positive(-2, 30);
    // Half of the negative operands from -0.1 down towards -1 are redrawn closer to zero, and the
    // new one may have either sign.
    if (x.kind < 0 && x.exponent == -1 && gen.Uniform(0, 1)) x = gen.Signed(-20, -2);
    BcdReal r;
    const int status = RealLnp1(&x, &r);
    WriteCase(os, "lnp1", x, r, status);
  });
}

TEST(OracleTranscendental, AlogMatchesDecimal) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed + 4);
  RunSweep("trans-alog", bcdtest::SweepCount(10000), seed, [](Inputs& gen, std::ostream& os) {
    BcdReal x = gen.Uniform(0, 1) ? gen.Signed(-6, 2) : gen.Signed(1, 2);
    // A leading digit above 4 is replaced by 4, so 987 becomes 487 and three-digit operands stay
    // below 500 in size.
    if (x.exponent == 2 && (x.mantissa >> 56) > 4) x.mantissa = (x.mantissa & 0x00FFFFFFFFFFFFFFull) | 0x0400000000000000ull;
    BcdReal r;
    const int status = RealAlog(&x, &r);
    WriteCase(os, "alog", x, r, status);
  });
}

}  // namespace
