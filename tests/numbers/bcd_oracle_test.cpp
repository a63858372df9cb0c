// Seeded random sweeps of the BCD engine against independent oracles: Python's decimal module
// and a digit-string model of the engine's addition. BCD_ORACLE_CASES sets the number of pairs
// (the long run uses 10^6), BCD_ORACLE_SEED replays a run.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "bcd_test_util.h"
#include "tests/support/oracle.h"

namespace {

using bcdtest::Put;

// Each test passes this value plus its own offset, 0 to 4, to SweepSeed, so by default the five
// sweeps do not draw the same operands.
constexpr uint64_t kDefaultSeed = 0x5eed0bcd2026ull;
constexpr long kDefaultCases = 100000;

// All draws share one generator, so the cases depend on the order and number of draws: adding or
// removing one changes every later case of that seed. The mapping in std::uniform_int_distribution
// is left to the standard library, so a seed need not give the same cases with another one.
class Operands {
 public:
  explicit Operands(uint64_t seed) : rng_(seed) {}

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  // A normalised finite value: 12 significant digits (a user value) or all 15.
  BcdReal Finite(int exponent, bool fifteenDigits) {
    const int digits = fifteenDigits ? 15 : 12;
    // The leading digit is drawn from 1 to 9, never 0, which is what keeps the mantissa
    // normalised.
    uint64_t m = static_cast<uint64_t>(Uniform(1, 9));
    // Digits enter from the right, so the first ends up in bits 56 to 59. With 12 digits the last
    // three nibbles are filled with zeros and no draw is spent on them.
    for (int i = 1; i < 15; ++i) m = (m << 4) | static_cast<uint64_t>(i < digits ? Uniform(0, 9) : 0);
    // Runs of nines and zeros reach the carries and borrows that random digits rarely do.
    if (Uniform(0, 15) == 0) m = fifteenDigits ? BCD_NINES_15 : BCD_NINES_12;
    // The mask keeps only digits 10 to 12, so a 15-digit operand loses its last three here. If the
    // line above has just set all nines, the digits become 100000000999000.
    if (Uniform(0, 15) == 0) m = BCD_ONE_MANTISSA | (m & 0xFFF000);
    return MakeBcdReal(Uniform(0, 1) ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE, exponent, m, 0x10);
  }

  // Zero, both infinities and undefined each come up once in a hundred draws and ignore both
  // arguments.
  BcdReal Any(int exponent, bool fifteenDigits) {
    switch (Uniform(0, 99)) {
      case 0: return MakeBcdReal(BCD_KIND_POSITIVE, 0, 0);
      case 1: return MakeBcdReal(BCD_KIND_PLUS_INFINITY, 49999, BCD_NINES_15);
      case 2: return MakeBcdReal(BCD_KIND_MINUS_INFINITY, 49999, BCD_NINES_15);
      case 3: return MakeBcdReal(BCD_KIND_UNDEFINED, 0, 0);
      default: return Finite(exponent, fifteenDigits);
    }
  }

  // An exponent difference weighted towards the alignments that matter (0-16 digits).
  int Difference() {
    const int pick = Uniform(0, 99);
    // The bands get 40, 35, 15 and 10 percent of the draws. The last reaches 998, the whole
    // distance from -499 to 499.
    if (pick < 40) return Uniform(0, 3);
    if (pick < 75) return Uniform(4, 17);
    if (pick < 90) return Uniform(18, 40);
    return Uniform(0, 998);
  }

 private:
  std::mt19937_64 rng_;
};

// Clamping can shrink the gap between two exponents but not widen it: 498 + 3 becomes 499, a gap
// of 1.
int Clamp499(int e) { return e < -499 ? -499 : (e > 499 ? 499 : e); }

void ExpectOracle(const std::string& script, const std::string& file, uint64_t seed) {
  const testsupport::OracleResult r = testsupport::RunOracle(script, file);
  EXPECT_EQ(r.exitCode, 0) << "seed " << seed << " (BCD_ORACLE_SEED=" << seed << " replays)\n" << r.output;
  // The case file is deleted only after a pass, so a failing run leaves its operands and results
  // on disk.
  if (r.exitCode == 0) std::remove(file.c_str());
}

TEST(BcdOracle, MulDivMatchDecimal) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Operands gen(seed);
  const std::string file = testsupport::TempCaseFile("bcd-muldiv");
  {
    // The inner block closes the stream, which flushes the last cases before the oracle opens the
    // file.
    std::ofstream os(file);
    for (long i = 0; i < n; ++i) {
      // Exponents of products and quotients can reach about 998 either way, far beyond the
      // operands' own range, so results at the ends of the range are covered too. One operand in
      // four has 15 digits.
      const BcdReal a = gen.Finite(gen.Uniform(-499, 499), gen.Uniform(0, 3) == 0);
      const BcdReal b = gen.Finite(gen.Uniform(-499, 499), gen.Uniform(0, 3) == 0);
      BcdReal r = MakeBcdReal(0, 0, 0);
      int status = BcdMulRound(&a, &b, &r);
      os << "mul";
      // The comma operator evaluates left to right, so the fields are written in the order a, b,
      // result.
      Put(os, a), Put(os, b), Put(os, r);
      os << ' ' << status << '\n';
      status = BcdDivRound(&a, &b, &r);
      os << "div";
      Put(os, a), Put(os, b), Put(os, r);
      os << ' ' << status << '\n';
    }
  }
  ExpectOracle("tests/numbers/oracles/bcd_arith_decimal.py", file, seed);
}

// With operands of 12 digits at most 3 digits apart, aligning loses nothing, so the sum is
// rounded once and must be the correctly rounded one.
TEST(BcdOracle, AddSubCloseExponentsMatchDecimal) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed + 1);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Operands gen(seed);
  const std::string file = testsupport::TempCaseFile("bcd-addsub");
  {
    std::ofstream os(file);
    for (long i = 0; i < n; ++i) {
      const int ea = gen.Uniform(-499, 499);
      // A 12-digit operand shifted by three places just fills the 15 mantissa digits. A wider gap
      // could drop digits, and the decimal comparison would no longer hold.
      const int eb = Clamp499(ea + gen.Uniform(-3, 3));
      const BcdReal a = gen.Finite(ea, false);
      const BcdReal b = gen.Finite(eb, false);
      BcdReal r = MakeBcdReal(0, 0, 0);
      int status = BcdAddRound(&a, &b, &r);
      os << "add";
      Put(os, a), Put(os, b), Put(os, r);
      os << ' ' << status << '\n';
      status = BcdSubRound(&a, &b, &r);
      os << "sub";
      Put(os, a), Put(os, b), Put(os, r);
      os << ' ' << status << '\n';
    }
  }
  ExpectOracle("tests/numbers/oracles/bcd_arith_decimal.py", file, seed);
}

TEST(BcdOracle, AddSubMatchModelBitForBit) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed + 2);
  const long n = bcdtest::SweepCount(kDefaultCases);
  Operands gen(seed);
  const std::string file = testsupport::TempCaseFile("bcd-addmodel");
  {
    std::ofstream os(file);
    for (long i = 0; i < n; ++i) {
      const int ea = gen.Uniform(-499, 499);
      // Large differences often run into the clamp: 400 + 500 becomes 499, a gap of 99.
      const int eb = Clamp499(ea + (gen.Uniform(0, 1) ? 1 : -1) * gen.Difference());
      const BcdReal a = gen.Any(ea, gen.Uniform(0, 1) == 0);
      const BcdReal b = gen.Any(eb, gen.Uniform(0, 1) == 0);
      const bool subtract = gen.Uniform(0, 1) == 1;
      BcdReal raw = MakeBcdReal(0, 0, 0);
      const int rawStatus = BcdAdd(&a, &b, &raw, subtract ? Subtract::Yes : Subtract::No);
      // BcdRound12 works in place, so it gets a copy; the unrounded sum is still needed for the
      // output line.
      BcdReal rounded = raw;
      const int roundedStatus = BcdRound12(rawStatus, &rounded, 0);
      os << (subtract ? "sub" : "add");
      Put(os, a), Put(os, b), Put(os, raw);
      os << ' ' << rawStatus;
      Put(os, rounded);
      os << ' ' << roundedStatus << '\n';
    }
  }
  ExpectOracle("tests/numbers/oracles/bcd_add_model.py", file, seed);
}

// Quotients of up to 15 integer digits, so that quotient and remainder are exact.
TEST(BcdOracle, DivModMatchesExactFloorDivision) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed + 3);
  const long n = bcdtest::SweepCount(kDefaultCases) / 4;
  Operands gen(seed);
  const std::string file = testsupport::TempCaseFile("bcd-divmod");
  {
    std::ofstream os(file);
    for (long i = 0; i < n; ++i) {
      // Staying within 400 leaves room for the offsets below: exponents of a run from -403 to 413,
      // so no clamp is needed and the chosen gap is kept.
      const int eb = gen.Uniform(-400, 400);
      // Mostly |a| >= |b| (long division); sometimes |a| < |b|, close enough that a + b is exact.
      const int ea = gen.Uniform(0, 4) == 0 ? eb - gen.Uniform(0, 3) : eb + gen.Uniform(0, 13);
      const BcdReal a = gen.Finite(ea, false);
      const BcdReal b = gen.Finite(eb, false);
      BcdReal q = MakeBcdReal(0, 0, 0), r = MakeBcdReal(0, 0, 0);
      const int status = BcdDivMod(&a, &b, &q, &r);
      os << "divmod";
      Put(os, a), Put(os, b), Put(os, q), Put(os, r);
      os << ' ' << status << '\n';
    }
  }
  ExpectOracle("tests/numbers/oracles/bcd_arith_decimal.py", file, seed);
}

TEST(BcdOracle, ComparisonsMatchDecimal) {
  const uint64_t seed = bcdtest::SweepSeed(kDefaultSeed + 4);
  const long n = bcdtest::SweepCount(kDefaultCases) / 4;
  Operands gen(seed);
  const std::string file = testsupport::TempCaseFile("bcd-cmp");
  {
    std::ofstream os(file);
    for (long i = 0; i < n; ++i) {
      const int ea = gen.Uniform(-499, 499);
      // Exponents at most 1 apart often tie, which leaves the decision to the signs and digits.
      const int eb = Clamp499(ea + gen.Uniform(-1, 1));
      const BcdReal a = gen.Uniform(0, 20) == 0 ? MakeBcdReal(BCD_KIND_POSITIVE, 0, 0) : gen.Finite(ea, false);
      BcdReal b = gen.Finite(eb, false);
      // Picks 2 and 3 keep the independent b, so about half the pairs are unrelated values.
      const int pick = gen.Uniform(0, 3);
      if (pick == 0) b = a;  // equal values
      if (pick == 1) {       // same digits, other sign
        b = a;
        // Negating the kind swaps positive and negative. Zero is left alone, so it stays the
        // positive zero that a holds and the pair remains equal.
        if (!BcdIsZero(&b)) b.kind = static_cast<int8_t>(-b.kind);
      }
      os << "cmp";
      Put(os, a), Put(os, b);
      // The six results carry no labels and are told apart only by position, so their order is
      // part of the file format.
      os << ' ' << BcdLess(&a, &b) << ' ' << BcdLessEqual(&a, &b) << ' ' << BcdGreater(&a, &b) << ' '
         << BcdGreaterEqual(&a, &b) << ' ' << BcdNotEqual(&a, &b) << ' ' << BcdSameValue(&a, &b) << '\n';
    }
  }
  ExpectOracle("tests/numbers/oracles/bcd_arith_decimal.py", file, seed);
}

}  // namespace
