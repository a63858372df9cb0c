// Distribution edge cases, the statuses of every rejected argument, the break flag in the long
// loops, and the coefficient tables against a second, independently typed copy.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bcd_test_util.h"
#include "core/keyboard/keystate.h"
#include "numbers/probacalc.h"
#include "numbers/probacalc_tables.h"

namespace {

using bcdtest::Num;
using bcdtest::SameWords;

// The marker a function must leave alone when its result is "left unwritten".
const BcdReal kMarker = MakeBcdReal(BCD_KIND_POSITIVE, 7, 0x0123450000000000ull);
// Carries an infinity kind together with exponent 499 and twelve nines. Matches compares a "+max"
// row in full, so an infinity with other digits fails it, while an "inf" row looks at the kind
// alone.
const BcdReal kPlusMax = MakeBcdReal(BCD_KIND_PLUS_INFINITY, 499, BCD_NINES_12);
const BcdReal kMinusMax = MakeBcdReal(BCD_KIND_MINUS_INFINITY, 499, BCD_NINES_12);

// "unwritten", "+max"/"-max" (the largest-real forms with the infinity kinds), "inf", "undef",
// or a number.
BcdReal Want(const std::string& text) {
  if (text == "unwritten") return kMarker;
  if (text == "+max") return kPlusMax;
  if (text == "-max") return kMinusMax;
  return Num(text);
}

// "~" before a number: the 15-digit result rounded to 12 digits.
bool Matches(BcdReal got, std::string want) {
  // got is a copy, so rounding it here leaves the caller's result as it was for the failure
  // message. "~0.632120558829" loses its first character and the rest is compared with the rounded
  // value.
  if (want[0] == '~') {
    BcdRound12(0, &got, 0);
    want = want.substr(1);
  }
  // Runs before the special words are tested, so "inf" and "undef" must be texts Num can parse
  // too, although w is then not used. "-inf" has no branch of its own and is compared through w.
  const BcdReal w = Want(want);
  if (want == "inf") return got.kind == BCD_KIND_PLUS_INFINITY;
  // An undefined result must also have exponent and mantissa zero, so one that keeps leftover
  // digits under the undefined kind does not pass.
  if (want == "undef") return BcdIsUndefined(&got) && got.exponent == 0 && got.mantissa == 0;
  return SameWords(got, w);
}

TEST(ProbaTables, MatchTheSecondTranscription) {
  std::ifstream in(std::string(DEVICEFW_SOURCE_DIR) + "/tests/numbers/fixtures/proba_coefficients.txt");
  // A fixture that cannot be opened stops the test here with the real cause, instead of going on
  // with an empty map.
  ASSERT_TRUE(in.good());
  std::map<std::string, std::vector<std::string>> fixture;
  std::string line;
  while (std::getline(in, line)) {
    // A fixture line is a table name followed by its values, separated by white space. Values are
    // appended under the name, so a long table may be spread over several lines that repeat it, in
    // order.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    std::string name, value;
    ls >> name;
    while (ls >> value) fixture[name].push_back(value);
  }
  // The loop below looks up the code's tables in the fixture but not the reverse. Equal counts
  // close that gap: as long as the names in kNamedTables differ, a fixture table without a
  // counterpart shows up here.
  ASSERT_EQ(static_cast<int>(fixture.size()), proba::kNamedTableCount);
  for (int t = 0; t < proba::kNamedTableCount; ++t) {
    const proba::NamedTable& table = proba::kNamedTables[t];
    SCOPED_TRACE(table.name);
    const auto it = fixture.find(table.name);
    ASSERT_NE(it, fixture.end());
    // Has to be an ASSERT: the loop below indexes the fixture vector up to table.count, which
    // would run past its end if the copy were shorter.
    ASSERT_EQ(static_cast<int>(it->second.size()), table.count);
    for (int i = 0; i < table.count; ++i)
      EXPECT_TRUE(SameWords(table.values[i], Num(it->second[i])))
          << "entry " << i << ": table " << table.values[i] << ", copy " << it->second[i];
  }
}

using Fn2 = int (*)(const BcdReal*, const BcdReal*, BcdReal*);
using Fn3 = int (*)(const BcdReal*, const BcdReal*, const BcdReal*, BcdReal*);

// The arguments stay as text until the test parses them with Num, so a row is nothing but pointers
// and a status. want goes to Matches and status to CheckStatus.
struct Case2 {
  const char* name;
  Fn2 fn;
  const char* a;
  const char* b;
  const char* want;
  int status;
};

// The columns follow the parameter order of the function in the row, so they change meaning
// between rows: NormalPdf takes the point, the mean and sigma, NormalCdf takes the mean, the
// variance and the point, and BinomialPdf takes n, p and k.
struct Case3 {
  const char* name;
  Fn3 fn;
  const char* a;
  const char* b;
  const char* c;
  const char* want;
  int status;
};

// Status 24 comes with two outcomes: StudentPdf leaves the output unwritten, the other functions
// here write undefined. The chi-square density at 0 depends on the degrees: unbounded for 1
// (largest real, status 31), 1/2 for 2, zero for 3. With 2 degrees the cdf at 2 is 1 - e^-1 =
// 0.632..., and a Poisson count of 0 with mean 1 gives e^-1 = 0.367.... The Poisson density
// refuses a count of 2147483648 but takes 2147483647.
const Case2 kCases2[] = {
    {"t cdf at 0", StudentCdf, "1", "0", "0.5", 0},
    {"t cdf at 0, fractional degrees", StudentCdf, "2.5", "0", "0.5", 0},
    {"t cdf at 0, many degrees", StudentCdf, "5000", "0", "0.5", 0},
    {"t icdf at 1/2", StudentIcdf, "1", "0.5", "0", 0},
    {"t icdf at 1/2, 30 degrees", StudentIcdf, "30", "0.5", "0", 0},
    {"t icdf at 1/2, 1000 degrees", StudentIcdf, "1000", "0.5", "0", 0},
    {"t cdf, degrees below 1", StudentCdf, "0.5", "1", "undef", 24},
    {"t icdf, degrees below 1", StudentIcdf, "0.99", "0.3", "undef", 24},
    {"t icdf, p below 0", StudentIcdf, "3", "-0.1", "undef", 24},
    {"t icdf, p above 1", StudentIcdf, "3", "1.1", "undef", 24},
    {"t icdf at 0 is minus infinity", StudentIcdf, "3", "0", "-inf", 0},
    {"t pdf, degrees 0", StudentPdf, "0", "1", "unwritten", 24},
    {"t pdf, negative degrees", StudentPdf, "-2", "1", "unwritten", 24},
    {"chi-square density at 0, 1 degree", ChiSquarePdf, "1", "0", "+max", 31},
    {"chi-square density at 0, 2 degrees", ChiSquarePdf, "2", "0", "0.5", 0},
    {"chi-square density at 0, 3 degrees", ChiSquarePdf, "3", "0", "0", 0},
    {"chi-square density below 0", ChiSquarePdf, "3", "-1", "undef", 24},
    {"chi-square cdf at 0", ChiSquareCdf, "4", "0", "undef", 24},
    {"chi-square cdf below 0", ChiSquareCdf, "4", "-2", "undef", 24},
    {"chi-square cdf, fractional degrees", ChiSquareCdf, "2.5", "1", "undef", 24},
    {"chi-square cdf, degrees 0", ChiSquareCdf, "0", "1", "undef", 24},
    {"chi-square cdf, 2 degrees", ChiSquareCdf, "2", "2", "~0.632120558829", -1},
    {"chi-square icdf, p below 0", ChiSquareIcdf, "3", "-0.5", "undef", 24},
    {"chi-square icdf, p above 1", ChiSquareIcdf, "3", "1.5", "undef", 24},
    {"chi-square icdf, degrees 0", ChiSquareIcdf, "0", "0.5", "undef", 24},
    {"chi-square icdf, fractional degrees", ChiSquareIcdf, "1.5", "0.5", "undef", 24},
    {"chi-square icdf at 0", ChiSquareIcdf, "5", "0", "0", 0},
    {"chi-square icdf at 1 ends at the largest real", ChiSquareIcdf, "5", "1", "+max", 1},
    {"Poisson density, count 2^31", PoissonPdf, "2", "2147483648", "undef", 24},
    {"Poisson density, mean 0", PoissonPdf, "0", "1", "undef", 24},
    {"Poisson density, negative mean", PoissonPdf, "-1", "1", "undef", 24},
    {"Poisson density, negative count", PoissonPdf, "3", "-1", "undef", 24},
    {"Poisson density, count 0", PoissonPdf, "1", "0", "~0.367879441171", -1},
    {"Poisson density, mean below MINLOG", PoissonPdf, "200000", "200000", "0", 0},
    {"Poisson density far past the mode stops at 0", PoissonPdf, "100000", "2147483647", "0", 0},
    {"Poisson cdf, mean 0", PoissonCdf, "0", "1", "undef", 24},
    {"Poisson cdf, negative count", PoissonCdf, "2", "-1", "undef", 24},
    {"Poisson cdf, count 0", PoissonCdf, "1", "0", "~0.367879441171", -1},
    {"Poisson cdf, count 0, mean below MINLOG", PoissonCdf, "200000", "0", "0", 0},
    {"binomial coefficient", BinomialCoefficient, "10", "3", "120", 0},
    {"binomial coefficient, k = n", BinomialCoefficient, "7", "7", "1", 0},
    {"binomial coefficient, k = 1", BinomialCoefficient, "7", "1", "7", 0},
    {"binomial coefficient 200 over 100", BinomialCoefficient, "200", "100", "9.05485146561E58", -1},
    {"binomial coefficient, k above n", BinomialCoefficient, "5", "6", "undef", 24},
    {"binomial coefficient, fractional n", BinomialCoefficient, "5.5", "2", "undef", 24},
    {"binomial coefficient beyond the working range", BinomialCoefficient, "1E12", "5E11", "inf", 0},
};

// NormalCdf returns the upper tail: 1.96 gives 0.0249..., and y at minus infinity gives 1.
// NormalIcdf takes the lower-tail probability, so 0.975 gives +1.959... and 0 gives the negative
// end; feeding one into the other needs 1 - p. NormalPdf takes sigma where these two take the
// variance. The binomial rows with n = 3 and p = 0.5 are 0.5^3 = 0.125 at both ends, and the beta
// row with a = b = 4 is 0.5 by symmetry.
const Case3 kCases3[] = {
    {"normal icdf at 0.975", NormalIcdf, "0", "1", "0.975", "1.95996398454", -1},
    {"normal icdf at 0", NormalIcdf, "3", "4", "0", "-max", 0},
    {"normal icdf at 1", NormalIcdf, "3", "4", "1", "+max", 0},
    {"normal icdf, p above 1", NormalIcdf, "0", "1", "1.5", "unwritten", 24},
    {"normal icdf, p below 0", NormalIcdf, "0", "1", "-0.25", "unwritten", 24},
    {"normal icdf, negative variance", NormalIcdf, "0", "-1", "0.5", "undef", 24},
    {"normal icdf, variance 0", NormalIcdf, "0", "0", "0.5", "undef", 0},
    {"normal icdf, undefined mean", NormalIcdf, "undef", "1", "0.5", "undef", 0},
    {"normal icdf, infinite variance", NormalIcdf, "0", "inf", "0.3", "0.5", 0},
    {"normal icdf at 1/2", NormalIcdf, "2", "9", "0.5", "2", 0},
    {"normal cdf, variance 0 below the mean", NormalCdf, "5", "0", "4", "1", 0},
    {"normal cdf, variance 0 above the mean", NormalCdf, "5", "0", "6", "0", 0},
    {"normal cdf, variance 0 at the mean", NormalCdf, "5", "0", "5", "undef", 24},
    {"normal cdf, negative variance", NormalCdf, "0", "-2", "1", "undef", 24},
    {"normal cdf, infinite variance", NormalCdf, "0", "inf", "1", "0.5", 0},
    {"normal cdf, y plus infinity", NormalCdf, "0", "1", "inf", "0", 0},
    {"normal cdf, y minus infinity", NormalCdf, "0", "1", "-inf", "1", 0},
    {"normal cdf, undefined y", NormalCdf, "0", "1", "undef", "undef", 0},
    {"normal cdf at the mean", NormalCdf, "1.5", "2", "1.5", "0.5", 0},
    {"normal cdf upper tail at 1.96", NormalCdf, "0", "1", "1.96", "0.0249978951482", -1},
    {"normal pdf, sigma 0", NormalPdf, "1", "0", "0", "unwritten", 24},
    {"normal pdf, negative sigma", NormalPdf, "1", "0", "-1", "unwritten", 24},
    {"normal pdf, infinite mean", NormalPdf, "1", "inf", "1", "unwritten", 24},
    {"normal pdf, infinite sigma", NormalPdf, "1", "0", "inf", "0", 0},
    {"gamma density at 0, shape below 1", GammaDensity, "0.5", "2", "0", "+max", 31},
    {"gamma density at 0, shape 1 is the rate", GammaDensity, "1", "2.5", "0", "2.5", 0},
    {"gamma density at 0, shape above 1", GammaDensity, "1.5", "2", "0", "0", 0},
    {"gamma density, rate 0", GammaDensity, "1", "0", "1", "undef", 24},
    {"F cdf at 0", FisherCdf, "3", "4", "0", "undef", 24},
    {"F cdf, degrees 0", FisherCdf, "0", "4", "1", "undef", 24},
    {"F cdf, fractional degrees", FisherCdf, "3", "4.5", "1", "undef", 24},
    {"F pdf at 0", FisherPdf, "3", "4", "0", "undef", 24},
    {"F icdf, p above 1", FisherIcdf, "3", "4", "1.01", "undef", 24},
    {"F icdf at 0", FisherIcdf, "3", "4", "0", "0", 0},
    {"incomplete beta at 0", IncompleteBeta, "2", "3", "0", "0", 0},
    {"incomplete beta at 1", IncompleteBeta, "2", "3", "1", "1", 0},
    {"incomplete beta, a 0", IncompleteBeta, "0", "3", "0.5", "undef", 24},
    {"incomplete beta, b negative", IncompleteBeta, "2", "-3", "0.5", "undef", 24},
    {"incomplete beta, x above 1", IncompleteBeta, "2", "3", "1.5", "undef", 24},
    {"incomplete beta, x below 0", IncompleteBeta, "2", "3", "-0.5", "undef", 24},
    {"incomplete beta, symmetric at 1/2", IncompleteBeta, "4", "4", "0.5", "0.5", -1},
    {"binomial pdf, p below 0", BinomialPdf, "10", "-0.1", "3", "undef", 24},
    {"binomial pdf, p above 1", BinomialPdf, "10", "1.1", "3", "undef", 24},
    {"binomial pdf, n 0", BinomialPdf, "0", "0.5", "0", "undef", 24},
    {"binomial pdf, k above n", BinomialPdf, "10", "0.5", "11", "undef", 24},
    {"binomial pdf, fractional n", BinomialPdf, "10.5", "0.5", "3", "undef", 24},
    {"binomial pdf, fractional k", BinomialPdf, "10", "0.5", "3.5", "undef", 24},
    {"binomial pdf, k 0", BinomialPdf, "3", "0.5", "0", "0.125", 0},
    {"binomial pdf, k n", BinomialPdf, "3", "0.5", "3", "0.125", 0},
    {"binomial pdf 1E12 trials at the middle", BinomialPdf, "1E12", "0.5", "5E11", "7.97884560803E-7", -1},
    {"binomial cdf, k = n is exactly 1", BinomialCdf, "50", "0.3", "50", "1", 0},
    {"binomial cdf, k 0", BinomialCdf, "3", "0.5", "0", "0.125", 0},
    {"binomial cdf, negative n", BinomialCdf, "-1", "0.5", "-2", "undef", 24},
    {"binomial cdf, k above n", BinomialCdf, "4", "0.5", "5", "undef", 24},
    {"binomial cdf, p above 1", BinomialCdf, "4", "1.5", "2", "undef", 24},
    {"binomial cdf, fractional k", BinomialCdf, "4", "0.5", "2.5", "undef", 24},
    {"binomial cdf, negative k", BinomialCdf, "4", "0.5", "-1", "undef", 24},
};

// status -1: any success status (0 or 1).
void CheckStatus(int got, int want) {
  // The rejection statuses in the tables, 24 and 31, lie above 1, so the upper bound is enough to
  // tell success from refusal where the exact success status does not matter.
  if (want < 0)
    EXPECT_LE(got, 1);
  else
    EXPECT_EQ(got, want);
}

TEST(ProbaEdges, TwoArgumentCases) {
  for (const Case2& c : kCases2) {
    SCOPED_TRACE(c.name);
    // out starts as the marker, which is what lets an "unwritten" row notice a function that
    // writes its output before it rejects the arguments.
    BcdReal a = Num(c.a), b = Num(c.b), out = kMarker;
    CheckStatus(c.fn(&a, &b, &out), c.status);
    // Checked even when the status was wrong, so a failing row reports both its status and its
    // value.
    EXPECT_TRUE(Matches(out, c.want)) << "got " << out << ", want " << c.want;
  }
}

TEST(ProbaEdges, ThreeArgumentCases) {
  for (const Case3& c : kCases3) {
    SCOPED_TRACE(c.name);
    // The third input is named x here but is the row's column c, which may be a probability, a
    // count or a point.
    BcdReal a = Num(c.a), b = Num(c.b), x = Num(c.c), out = kMarker;
    CheckStatus(c.fn(&a, &b, &x, &out), c.status);
    EXPECT_TRUE(Matches(out, c.want)) << "got " << out << ", want " << c.want;
  }
}

// Equality is word for word, not approximate. The true t density with 1000 degrees at 0 is about
// 0.39884 against 0.39894 for the normal one, so the test passes only if StudentPdf gives the
// normal density itself from 1000 degrees on, or from fewer.
TEST(ProbaEdges, StudentWithManyDegreesIsTheStandardNormal) {
  const BcdReal zero = Num("0"), one = Num("1");
  for (const char* nu : {"1000", "12345", "1E30"}) {
    for (const char* x : {"0", "0.7", "-2.25", "6"}) {
      BcdReal n = Num(nu), xv = Num(x), t, z;
      // Both calls run inside the assertion: it compares their statuses and also fills t and z for
      // the next check. StudentPdf takes the degrees first, NormalPdf takes the point first.
      ASSERT_EQ(StudentPdf(&n, &xv, &t), NormalPdf(&xv, &zero, &one, &z));
      EXPECT_TRUE(SameWords(t, z)) << nu << " " << x;
    }
  }
}

// The sum up to k = 0 has a single term, (1 - p)^37, so the cdf and the density must agree in
// every digit. p = 0.999 makes that term as small as 1E-111.
TEST(ProbaEdges, BinomialCdfAtZeroIsTheDensity) {
  for (const char* p : {"0.5", "0.123456789012", "0.999"}) {
    BcdReal n = Num("37"), pv = Num(p), k = Num("0"), c, d;
    BinomialCdf(&n, &pv, &k, &c);
    BinomialPdf(&n, &pv, &k, &d);
    EXPECT_TRUE(SameWords(c, d)) << p;
  }
}

// Gamma is 1 at both points, so its logarithm is 0, and a tiny remainder in the last digits would
// count as a failure.
TEST(ProbaEdges, LnGammaOfOneAndTwoIsExactlyZero) {
  for (const char* x : {"1", "2"}) {
    BcdReal v = Num(x), r;
    BcdLnGamma(&v, &r);
    EXPECT_TRUE(BcdIsZero(&r)) << x << ": " << r;
  }
  // Zero and the negative integers are poles of gamma; both answer plus infinity, and at 0 the
  // status must report an infinite result as well.
  BcdReal z = Num("0"), m = Num("-3"), r;
  EXPECT_EQ(BcdLnGamma(&z, &r), BCD_INFINITE_RESULT);
  EXPECT_TRUE(BcdIsPlusInfinity(&r));
  BcdLnGamma(&m, &r);
  EXPECT_TRUE(BcdIsPlusInfinity(&r));
}

TEST(ProbaEdges, ArgumentChecks) {
  // 1 means refused. The interval is open: 0 and 1 themselves are turned away, so a caller that
  // has an answer for p = 0 or p = 1 must deal with it separately.
  EXPECT_EQ(CheckProbabilityArg(&kBcdZero), 1);
  EXPECT_EQ(CheckProbabilityArg(&kBcdOne), 1);
  const BcdReal half = Num("0.5"), tiny = Num("1E-400"), undef = Num("undef"), two = Num("2"),
                one5 = Num("1.5"), inf = Num("inf");
  EXPECT_EQ(CheckProbabilityArg(&half), 0);
  // 1E-400 is below the range of a double but is an ordinary BcdReal above 0, so it has to be
  // accepted.
  EXPECT_EQ(CheckProbabilityArg(&tiny), 0);
  EXPECT_EQ(CheckProbabilityArg(&undef), 1);
  // The second parameter is a lower bound that is itself excluded: 1 passes with bound 0 and fails
  // with bound 1, where 2 is the first value accepted. Fractions and infinity fail as well.
  EXPECT_EQ(CheckCountArg(&kBcdOne, 0), 0);
  EXPECT_EQ(CheckCountArg(&kBcdOne, 1), 1);
  EXPECT_EQ(CheckCountArg(&two, 1), 0);
  EXPECT_EQ(CheckCountArg(&kBcdZero, 0), 1);
  EXPECT_EQ(CheckCountArg(&one5, 0), 1);
  EXPECT_EQ(CheckCountArg(&inf, 0), 1);
}

// The ON key stops the long loops with "User abort"; the result is undefined.
class ProbaBreak : public ::testing::Test {
 protected:
  // The flag is raised before the calculation starts, so a loop stops the first time it looks,
  // without any timing or second thread.
  void SetUp() override { gBreakFlag.store(1); }
  // The flag is global and outlives the test; left set, it would abort long loops in whatever test
  // runs next in the same process.
  void TearDown() override { ClearBreakFlag(); }
};

// 6000 factors are enough for the product loop to reach a look at the flag, unlike the 10 in
// ShortLoopsFinishBeforeTheyLook. The coefficient is tried with its own arguments because it is a
// separate entry point.
TEST_F(ProbaBreak, StopsTheBinomialProduct) {
  BcdReal n = Num("200000"), p = Num("0.03"), k = Num("6000"), r;
  EXPECT_EQ(BinomialPdf(&n, &p, &k, &r), PROBA_USER_ABORT);
  EXPECT_TRUE(BcdIsUndefined(&r));
  BcdReal cn = Num("30000"), ck = Num("10000");
  EXPECT_EQ(BinomialCoefficient(&cn, &ck, &r), PROBA_USER_ABORT);
}

// kCases3 has the same call without the flag, and there it gives 7.97884560803E-7. The undefined
// result here therefore comes from the abort and not from the size of n.
TEST_F(ProbaBreak, StopsTheLargeBinomial) {
  BcdReal n = Num("1E12"), p = Num("0.5"), k = Num("5E11"), r;
  EXPECT_EQ(BinomialPdf(&n, &p, &k, &r), PROBA_USER_ABORT);
  EXPECT_TRUE(BcdIsUndefined(&r));
}

TEST_F(ProbaBreak, StopsThePoissonProduct) {
  // The count stays below 2^31, since a larger one would be refused with status 24 before any
  // loop. A similar row in kCases2 ends at 0 without the flag, so here the flag must be seen
  // before the product dies out.
  BcdReal lambda = Num("100000"), k = Num("2000000000"), r;
  EXPECT_EQ(PoissonPdf(&lambda, &k, &r), PROBA_USER_ABORT);
  EXPECT_TRUE(BcdIsUndefined(&r));
}

TEST_F(ProbaBreak, StopsTheIncompleteGammaSeries) {
  // A count of 1E12 is beyond what PoissonPdf accepts, but PoissonCdf takes it.
  BcdReal lambda = Num("1E12"), k = Num("1E12"), r;
  EXPECT_EQ(PoissonCdf(&lambda, &k, &r), PROBA_USER_ABORT);
  EXPECT_TRUE(BcdIsUndefined(&r));
  // Halved, these are a shape of 2E12 and an argument of 1.9999995E12. With the two so close,
  // successive terms of the series barely shrink, so it runs long enough to look at the flag.
  BcdReal nu = Num("4E12"), x = Num("3.999999E12");
  EXPECT_EQ(ChiSquareCdf(&nu, &x, &r), PROBA_USER_ABORT);
}

// The flag is set here as well, yet the call must succeed: a short product ends before its first
// look. The expected value is 184756 / 2^20, the number of ways to choose 10 of 20 over all
// outcomes.
TEST_F(ProbaBreak, ShortLoopsFinishBeforeTheyLook) {
  BcdReal n = Num("20"), p = Num("0.5"), k = Num("10"), r;
  EXPECT_LE(BinomialPdf(&n, &p, &k, &r), 1);
  EXPECT_TRUE(SameWords(r, Num("0.176197052002")));
}

}  // namespace
