// Distribution and random commands through the language: fixed cases, a seeded sweep of every
// distribution against mpmath, and the range and spread of the random draws.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "interpreter_support.h"
#include "runner/langrunner.h"
#include "language/parser/parser.h"
#include "numbers/matrixvalues.h"
#include "numbers/rng.h"
#include "numbers/vars.h"
#include "tests/support/oracle.h"

namespace langtest {
namespace {

// Checks the language's distribution and random commands by running command lines as text and
// comparing what they print. Run gives the printed text, errors included, and Number turns that
// text into a double for range checks. The random tests share the generator state in
// core_->randomState: RANDSEED sets it through the language, SetNextDraw writes it directly, and
// draws move it on, so a state holds for the next draw only. The last test writes seeded cases
// with their printed results to a temporary file and lets an external script judge them.
class ProbabilityCommands : public InterpreterTest {
 protected:
  // The home matrices RANDMAT filled are let go before the leak check.
  void TearDown() override {
    for (int32_t i = 0; i < 10; ++i) ValueSlotRelease(GetHomeMatrixSlot(core_.get(), i));
    InterpreterTest::TearDown();
  }
  std::string Run(const std::u16string& line) { return ToUtf8(RunLanguageLine(line)); }
  double Number(const std::u16string& line) {
    std::string t = Run(line);
    // The printer's exponent mark and minus sign.
    for (auto [from, to] : {std::pair<std::string, std::string>{"\xe1\xb4\x87", "E"}, {"\xe2\x88\x92", "-"}}) {
      // Replaces each mark until none is left, so 1.5ᴇ−12 becomes 1.5E-12, a form strtod can read.
      // The loop ends because neither replacement contains the mark it replaces.
      for (size_t at; (at = t.find(from)) != std::string::npos;) t.replace(at, from.size(), to);
    }
    char* end = nullptr;
    double x = std::strtod(t.c_str(), &end);
    // The whole text must be a number: on "error 24" strtod stops at the first letter and the
    // check fails. The test for empty text is separate because there end already points at the
    // terminator.
    EXPECT_TRUE(end && *end == 0 && !t.empty()) << ToUtf8(line) << " gave " << t;
    return x;
  }
  // The generator's state whose next draw is exactly r·10^-15 (r odd, not a multiple of 5).
  void SetNextDraw(uint64_t digits15) {
    const unsigned __int128 mod = 1000000000000000ull;
    // The inverse of the multiplier modulo 10^15, by Euler: a^(φ(10^15) − 1).
    unsigned __int128 inv = 1, base = RANDOM_MULTIPLIER % mod;
    // Square-and-multiply over the bits of the exponent, with φ(10^15) = 4·10^14. Both factors
    // stay below 10^15, so a product stays below 10^30, which needs the 128-bit type.
    for (uint64_t e = 400000000000000ull - 1; e; e >>= 1, base = base * base % mod)
      if (e & 1) inv = inv * base % mod;
    uint64_t x = static_cast<uint64_t>(digits15 * inv % mod);
    uint32_t low = 0, high = 0;
    for (int d = 0; d < 15; ++d, x /= 10) {
      uint32_t digit = static_cast<uint32_t>(x % 10);
      // The state is packed decimal, one digit per four bits, with the low eight digits in word 0
      // and the upper seven in word 1: 123456789012345 gives 0x89012345 and 0x1234567.
      if (d < 8) low |= digit << (4 * d);
      else high |= digit << (4 * (d - 8));
    }
    core_->randomState[0] = low;
    core_->randomState[1] = high;
  }
};

TEST_F(ProbabilityCommands, FixedValuesAndFailures) {
  // The density takes n, k, p but the cumulative form takes n, p, k. BINOMIAL(10,3,0.5) is
  // 120/1024 = .1171875, and POISSON(2,0) is e^-2.
  const std::pair<const char16_t*, const char*> cases[] = {
      {u"NORMALD(0)", ".398942280401"},
      {u"NORMALD_CDF(0)", ".5"},
      {u"NORMALD_ICDF(0.975)", "1.95996398454"},
      {u"NORMALD_ICDF(0,1,0.975)", "1.95996398454"},
      {u"NORMALD_CDF(10,2,10)", ".5"},
      {u"NORMALD(1,2)", "error 45"},
      {u"NORMALD(\"a\")", "error 24"},
      {u"NORMALD(0,-1,0)", "error 24"},
      {u"NORMALD_ICDF(1.5)", "error 24"},
      {u"BINOMIAL(10,3,0.5)", ".1171875"},
      {u"BINOMIAL_CDF(10,0.5,10)", "1"},
      {u"STUDENT_CDF(5,0)", ".5"},
      {u"CHISQUARE_CDF(3,0)", "error 24"},
      {u"POISSON(2,0)", ".135335283237"},
      {u"CHISQUARE(\"x\",1)", "error 24"},
      {u"BINOMIAL_ICDF(\"x\",0.5,0.5)", "error 24"},
      {u"POISSON_ICDF(\"x\",0.5)", "error 24"},
  };
  for (const auto& [line, want] : cases) EXPECT_EQ(Run(line), want) << ToUtf8(line);
}

TEST_F(ProbabilityCommands, RandomForms) {
  const std::pair<const char16_t*, const char*> failures[] = {
      {u"RANDOM(1000,0,1)", "error 24"}, {u"RANDOM(0,0,1)", "error 24"},  {u"RANDOM(2.5,0,1)", "error 47"},
      {u"RANDOM(\"a\",1)", "error 47"},  {u"RANDOM(#5h)", "error 47"},    {u"RANDINT(1.5)", "error 47"},
      {u"RANDINT(1,\"a\")", "error 47"}, {u"RANDINT(3,1.5,2)", "error 47"}, {u"RANDNORM(0,0)", "error 24"},
      {u"RANDNORM(\"a\")", "error 24"},  {u"RANDNORM(2,0,\"a\")", "error 47"}, {u"RANDSEED(\"a\")", "error 47"},
  };
  for (const auto& [line, want] : failures) EXPECT_EQ(Run(line), want) << ToUtf8(line);
  EXPECT_EQ(Run(u"RANDSEED(5)"), "1");
  std::string list = Run(u"RANDOM(5,2,1)");
  ASSERT_EQ(list.front(), '{') << list;
  EXPECT_EQ(std::count(list.begin(), list.end(), ','), 4) << list;
  for (int i = 0; i < 200; ++i) {
    double x = Number(u"RANDOM(1,2)");
    // RANDOM leaves out its upper end, while RANDINT below includes both ends.
    EXPECT_TRUE(x >= 1 && x < 2) << x;
    double y = Number(u"RANDOM(3)");
    EXPECT_TRUE(y >= 0 && y < 3) << y;
    double k = Number(u"RANDINT(6)");
    EXPECT_TRUE(k >= 0 && k <= 6 && k == std::floor(k)) << k;
    double d = Number(u"RANDINT(1,6)");
    EXPECT_TRUE(d >= 1 && d <= 6 && d == std::floor(d)) << d;
    double z = Number(u"RANDNORM(0,1)");
    // This bound only catches gross errors; a standard normal draw beyond 10 has a chance of about
    // 1E-23.
    EXPECT_TRUE(std::fabs(z) < 10) << z;
  }
}

TEST_F(ProbabilityCommands, SeedRepeatsTheSequence) {
  Run(u"RANDSEED(5)");
  std::string first = Run(u"RANDOM(5,0,1)") + Run(u"RANDINT(3,0,99)") + Run(u"RANDOM");
  Run(u"RANDSEED(5)");
  std::string again = Run(u"RANDOM(5,0,1)") + Run(u"RANDINT(3,0,99)") + Run(u"RANDOM");
  EXPECT_EQ(first, again);
  Run(u"RANDSEED(6)");
  // Only the leading list of first, up to its closing brace, comes from the same command, so the
  // rest is cut off before comparing.
  EXPECT_NE(Run(u"RANDOM(5,0,1)"), first.substr(0, first.find('}') + 1));
  // Seed 0 restarts from the default state.
  Run(u"RANDSEED(0)");
  std::string fromDefault = Run(u"RANDOM");
  core_->randomState[0] = core_->randomState[1] = 0;
  EXPECT_EQ(Run(u"RANDOM"), fromDefault);
}

// The largest draw must not carry a rounded sum onto the upper end of the range, and the
// smallest gives the low end, a negative one included.
TEST_F(ProbabilityCommands, ExtremeDrawsStayInsideTheRange) {
  // For RANDOM the limit is the excluded end itself, for RANDINT one above the largest integer.
  // With the draw .999999999999999, 1 + draw rounded to 12 digits would be 2, outside RANDOM(1,2).
  const std::pair<const char16_t*, double> top[] = {
      {u"RANDOM(1,2)", 2}, {u"RANDOM(-3,7)", 7}, {u"RANDOM(5)", 5}, {u"RANDINT(6)", 7}, {u"RANDINT(1,6)", 7},
  };
  for (const auto& [line, limit] : top) {
    // Set again for each line, since the previous line's draw has moved the state on.
    SetNextDraw(999999999999999ull);
    EXPECT_LT(Number(line), limit) << ToUtf8(line);
  }
  SetNextDraw(999999999999999ull);
  EXPECT_EQ(Number(u"RANDINT(1,6)"), 6);
  SetNextDraw(1);
  // The draw is 10^-15, so the unrounded point lies just above -5; cutting it toward zero after
  // adding the low end would give -4.
  EXPECT_EQ(Number(u"RANDINT(-5,5)"), -5);
  SetNextDraw(1);
  EXPECT_EQ(Number(u"RANDOM(-3,7)"), -3);
}

TEST_F(ProbabilityCommands, RandMatFillsTheVariableEvenly) {
  EXPECT_EQ(Run(u"RANDMAT(M1,0,3)"), "error 24");
  EXPECT_EQ(Run(u"RANDMAT(M1,2.5)"), "error 24");
  std::string m = Run(u"RANDMAT(M1,2,3)");
  EXPECT_EQ(m, Run(u"M1"));
  EXPECT_EQ(m.substr(0, 2), "[[") << m;
  // One outer bracket and one for each of the two rows.
  EXPECT_EQ(std::count(m.begin(), m.end(), '['), 3) << m;
  std::string v = Run(u"RANDMAT(M2,4)");
  EXPECT_EQ(std::count(v.begin(), v.end(), ','), 3) << v;
  // 20,000 entries over the 200 values −99 … 100: each near 100, both ends present.
  Run(u"RANDSEED(7)");
  std::map<int, int> seen;
  for (int round = 0; round < 2; ++round) {
    CalcValue* tree = ParseText(u"RANDMAT(M3,100,100)", nullptr, nullptr, nullptr, nullptr, PARSE_ALGEBRAIC);
    CalcValue* result = EvalTree(tree);
    ASSERT_EQ(ValueTypeOf(result), VALUE_MATRIX);
    for (uint32_t i = 0; i < 10000; ++i) {
      BcdReal x{};
      Matrix::GetReal(result, i, &x);
      ++seen[BcdToInt(&x)];
    }
    Drop(result);
    ValueDestroyIfUnused(tree);
  }
  // 200 different integers with -99 and 100 as their ends leave no gap, so the sum below misses no
  // value.
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_EQ(seen.begin()->first, -99);
  EXPECT_EQ(seen.rbegin()->first, 100);
  double chi = 0;
  // Each value is expected 20,000/200 = 100 times; a count of 110 adds 1 to the sum.
  for (auto [value, n] : seen) chi += (n - 100.0) * (n - 100.0) / 100.0;
  // 199 degrees of freedom: above 280 has a chance below 1E-4 for an even spread.
  EXPECT_LT(chi, 280) << "chi-square " << chi;
}

class ProbabilityOracle : public ProbabilityCommands {};

TEST_F(ProbabilityOracle, DistributionsAgainstMpmath) {
  std::mt19937_64 rng(2024);
  auto real = [&](double lo, double hi) {
    // Twelve significant digits, returned as text, so that the interpreter and the script get
    // exactly the same decimal.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.11E", lo + std::uniform_real_distribution<double>(0, 1)(rng) * (hi - lo));
    return std::string(buf);
  };
  auto whole = [&](int lo, int hi) { return std::to_string(std::uniform_int_distribution<int>(lo, hi)(rng)); };
  std::string path = testsupport::TempCaseFile("probability");
  std::ofstream out(path);
  // Builds the call with commas for the interpreter and writes the case with spaces, as in
  // "BINOMIAL 10 3 0.5 => .1171875". An error text would be written as the result too.
  auto emit = [&](const std::string& cmd, const std::vector<std::string>& args) {
    std::string line = cmd + "(";
    for (size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + args[i];
    line += ")";
    out << cmd;
    for (const std::string& a : args) out << " " << a;
    out << " => " << ToUtf8(RunLanguageLine(FromUtf8(line))) << "\n";
  };
  // All cases draw from one generator, so adding or moving a call to real or whole changes the
  // cases after it.
  for (int i = 0; i < 50; ++i) {
    std::string mu = real(-5, 5), sigma = real(0.1, 5);
    // Read back from the printed text, so x is placed around the rounded mean and deviation that
    // the command receives.
    double m = std::stod(mu), s = std::stod(sigma);
    std::string x = real(m - 4 * s, m + 4 * s);
    emit("NORMALD", {mu, sigma, x});
    emit("NORMALD_CDF", {mu, sigma, x});
    emit("NORMALD_ICDF", {mu, sigma, real(0.001, 0.999)});
    // One case in five uses the short form with mean 0 and deviation 1. Here x can lie as far out
    // as 5 + 4·5 = 25, deep in the tail.
    if (i % 5 == 0) emit("NORMALD_CDF", {x});
    int n = std::stoi(whole(1, 100));
    std::string p = real(0.01, 0.99), k = whole(0, n);
    emit("BINOMIAL", {std::to_string(n), k, p});
    emit("BINOMIAL_CDF", {std::to_string(n), p, k});
    std::string nu = whole(1, 30);
    emit("CHISQUARE", {nu, real(0.1, 50)});
    emit("CHISQUARE_CDF", {nu, real(0.1, 50)});
    emit("CHISQUARE_ICDF", {nu, real(0.01, 0.99)});
    std::string d1 = whole(1, 30), d2 = whole(1, 30);
    emit("FISHER", {d1, d2, real(0.05, 5)});
    emit("FISHER_CDF", {d1, d2, real(0.05, 5)});
    emit("FISHER_ICDF", {d1, d2, real(0.01, 0.99)});
    std::string lambda = real(0.1, 30), j = whole(0, 50);
    emit("POISSON", {lambda, j});
    emit("POISSON_CDF", {lambda, j});
    emit("STUDENT", {nu, real(-5, 5)});
    emit("STUDENT_CDF", {nu, real(-5, 5)});
    emit("STUDENT_ICDF", {nu, real(0.01, 0.99)});
  }
  // Closing flushes the cases to disk before the script reads them.
  out.close();
  testsupport::OracleResult res = testsupport::RunOracle("tests/language/oracles/probability_functions.py", path);
  EXPECT_EQ(res.exitCode, 0) << res.output;
  std::remove(path.c_str());
}

}  // namespace
}  // namespace langtest
