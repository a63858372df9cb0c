// The factorial, gamma, COMB, PERM and MOD against math.factorial, mpmath, math.comb/perm and
// exact fractions (tests/numbers/oracles/intfn_oracle.py). BCD_ORACLE_CASES scales the random
// sweeps, BCD_ORACLE_SEED replays one.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "bcd_test_util.h"
#include "numbers/integerfunctions.h"
#include "tests/support/oracle.h"

namespace {

using bcdtest::Put;

// Base seed of the random sweeps. The later ones add 1 and 2, so each draws its own sequence.
constexpr uint64_t kSeed = 0x1f4c70a1ull;

// Lets `write` fill a temporary case file, then has the Python oracle judge it. The seed serves
// the generator and the failure message, so a failed sweep can be repeated.
void RunOracleFile(const char* stem, uint64_t seed, const std::function<void(std::mt19937_64&, std::ostream&)>& write) {
  std::mt19937_64 rng(seed);
  const std::string file = testsupport::TempCaseFile(stem);
  {
    // The inner block closes the stream, and so flushes it, before the oracle opens the file.
    std::ofstream os(file);
    write(rng, os);
  }
  const testsupport::OracleResult r = testsupport::RunOracle("tests/numbers/oracles/intfn_oracle.py", file);
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << " (BCD_ORACLE_SEED=" << seed << " replays)\n" << r.output;
  // The case file is deleted only on success; after a failure it stays for inspection.
  if (r.exitCode == 0) std::remove(file.c_str());
  std::printf("%s", r.output.c_str());
}

int Uniform(std::mt19937_64& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// A value with the given exponent and up to `digits` significant digits.
BcdReal Random(std::mt19937_64& rng, int exponent, int digits, bool negative) {
  // The leading digit is never 0, so the value is normalised, and the loop always fills 15 digits.
  // With `digits` = 3 and draws 4, 0 and 7 the mantissa is 0x0407000000000000, which is 4.07 times
  // the power of ten.
  uint64_t m = static_cast<uint64_t>(Uniform(rng, 1, 9));
  for (int i = 1; i < 15; ++i) m = (m << 4) | static_cast<uint64_t>(i < digits ? Uniform(rng, 0, 9) : 0);
  return MakeBcdReal(negative ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, exponent, m, 0x10);
}

TEST(OracleIntegerFunctions, FactorialOfEveryInteger) {
  // 253! is about 5.17E499 and still fits; 254! would pass the largest value, 9.99999999999E499.
  RunOracleFile("intfn-fact", 0, [](std::mt19937_64&, std::ostream& os) {
    for (int n = 0; n <= 253; ++n) {
      BcdReal x, r;
      IntToBcd(n, &x);
      const int status = BcdFactorial(&x, &r);
      os << "fact";
      Put(os, x), Put(os, r);
      os << ' ' << status << '\n';
    }
  });
}

TEST(OracleIntegerFunctions, GammaOfNonIntegers) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed);
  const long n = bcdtest::SweepCount(2000);
  RunOracleFile("intfn-gamma", seed, [n](std::mt19937_64& rng, std::ostream& os) {
    for (long i = 0; i < n; ++i) {
      // |x| <= 100, 12 digits, not an integer; a share close to the negative integers.
      BcdReal x = Random(rng, Uniform(rng, -3, 1), 12, Uniform(rng, 0, 1) != 0);
      if (x.exponent == 1 && (x.mantissa >> 56) == 0) x.mantissa |= 0x0100000000000000ull;
      // About one draw in ten is replaced by a negative integer plus a tiny offset, close to a
      // pole of the gamma function, where errors in x are magnified most.
      if (Uniform(rng, 0, 9) == 0) {
        BcdReal whole, offset = Random(rng, Uniform(rng, -11, -2), 3, Uniform(rng, 0, 1) != 0);
        IntToBcd(-Uniform(rng, 1, 100), &whole);
        BcdAdd(&whole, &offset, &x, Subtract::No);
        BcdRound12(0, &x, 0);
      }
      // Rounding to 12 digits can swallow the offset, as −57 + 3E-11 becomes −57, and −100 − 0.05
      // has exponent 2. Such draws are skipped, not redrawn, so the file may hold fewer than n
      // lines.
      if (BcdIsInteger(&x) || x.exponent > 1 || (x.exponent == 1 && (x.mantissa >> 52) > 0x100)) continue;
      BcdReal r;
      const int status = BcdFactorial(&x, &r);
      os << "gamma";
      Put(os, x), Put(os, r);
      os << ' ' << status << '\n';
    }
  });
}

TEST(OracleIntegerFunctions, CombAndPermMatchMath) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed + 1);
  const long n = bcdtest::SweepCount(3000);
  RunOracleFile("intfn-combperm", seed, [n](std::mt19937_64& rng, std::ostream& os) {
    for (long i = 0; i < n; ++i) {
      // A quarter of the draws allow n up to 2000, to reach overflow. k mostly stays at 12 or
      // below, and about one time in six may go up to n.
      const int top = Uniform(rng, 0, 3) == 0 ? 2000 : 60;
      const int nn = Uniform(rng, 0, top);
      const int kk = Uniform(rng, 0, Uniform(rng, 0, 5) == 0 ? nn : (nn < 12 ? nn : 12));
      BcdReal bn, bk, r;
      IntToBcd(nn, &bn);
      IntToBcd(kk, &bk);
      for (int perm = 0; perm <= 1; ++perm) {
        // The function takes k before n, but the case line lists n first.
        const int status = RealCombPerm(&bk, &bn, &r, perm);
        os << (perm ? "perm" : "comb");
        Put(os, bn), Put(os, bk), Put(os, r);
        os << ' ' << status << '\n';
      }
    }
  });
}

TEST(OracleIntegerFunctions, ModMatchesExactFloorMod) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed + 2);
  const long n = bcdtest::SweepCount(10000);
  RunOracleFile("intfn-mod", seed, [n](std::mt19937_64& rng, std::ostream& os) {
    for (long i = 0; i < n; ++i) {
      const int ey = Uniform(rng, -20, 20);
      // x is usually at most 16 decades above y, but a quarter of the draws allow up to 400, where
      // the quotient has far more digits than a value can hold.
      const int ex = ey + Uniform(rng, -3, Uniform(rng, 0, 3) == 0 ? 400 : 16);
      const BcdReal x = Random(rng, ex, Uniform(rng, 1, 12), Uniform(rng, 0, 1) != 0);
      const BcdReal y = Random(rng, ey, Uniform(rng, 1, 12), Uniform(rng, 0, 1) != 0);
      BcdReal r;
      const int status = RealMod(&x, &y, &r);
      os << "mod";
      Put(os, x), Put(os, y), Put(os, r);
      os << ' ' << status << '\n';
    }
  });
}

}  // namespace
