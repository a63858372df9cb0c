// Statistics and regression: summaries against statistics over fractions
// (tests/numbers/oracles/stats_summary.py), quartiles by halves, the fits on exact model data and
// the logistic estimate against an independent model (stats_logistic.py).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bcd_test_util.h"
#include "numbers/conversions.h"
#include "numbers/stats.h"
#include "numbers/trancendentalcalc.h"
#include "numbers/trigcalc.h"
#include "proba_test_util.h"

namespace {

using bcdtest::Num;
using Rows = std::vector<StatPoint>;

// The row source handed to the statistics functions. It ignores its context, which is why many
// calls below can pass nullptr there. The data pointer must be the address of a Rows vector, and
// the index is not checked against its size. The result points into the vector, so it dies when
// the vector reallocates.
const StatPoint* At(void*, const void* data, int32_t, int32_t index) {
  return &(*static_cast<const Rows*>(data))[static_cast<size_t>(index)];
}
// Reaches the rows through the context, while At reads them through the data pointer. A function
// that sorts therefore has to be given the same vector twice, as context and as data; otherwise
// the swaps would not show up in what At returns.
void Swap(void* context, int32_t, int32_t i, int32_t j) {
  auto& rows = *static_cast<Rows*>(context);
  std::swap(rows[static_cast<size_t>(i)], rows[static_cast<size_t>(j)]);
}
// Value at an index that counts each row as often as its frequency y.
const StatPoint* Expanded(void* context, const void*, int32_t, int32_t index) {
  // One static slot holds the result of every call, so a caller must copy a row before asking for
  // the next one.
  static StatPoint p;
  const Rows& rows = *static_cast<const Rows*>(context);
  // What is left of the index after the rows already passed. With rows 1 (frequency 2) and 2
  // (frequency 3), index 3 is not below 2, so 1 is left, which is below 3: the answer is the row
  // with x = 2. The index is an order statistic only when the rows are already sorted by x.
  int32_t left = index;
  for (const StatPoint& r : rows) {
    const int32_t f = BcdToInt(&r.y);
    if (left < f) {
      p = r;
      return &p;
    }
    left -= f;
  }
  // The index is at or past the sum of the frequencies. Only x is set to undefined; y keeps what
  // the previous call left there.
  p.x = kBcdUndefined;
  return &p;
}

StatPoint P(double x, double y) {
  StatPoint p;
  DoubleToBcd(x, &p.x);
  DoubleToBcd(y, &p.y);
  return p;
}
// Takes engine values as they are, so results of a model evaluation enter the rows without a
// detour through double.
StatPoint PB(const BcdReal& x, const BcdReal& y) { return StatPoint{x, y}; }
double D(const BcdReal& x) { return BcdToDouble(&x); }
BcdReal Rounded(BcdReal x) {
  BcdRound12(0, &x, 0);
  return x;
}

// ---------------------------------------------------------------------------------------------
// Summaries

TEST(StatSummary, StatusesAndEdges) {
  // Some expected values by hand: the accepted weights give (1·2 + 2·2.5 + 4·0.5) / 5 = 1.8; the
  // log row keeps ln e = 1 and ln e³ = 3, hence n = 2, mean 2 and sigma 1; the product row
  // averages 2·3 = 6 and 4·1 = 4 to 5.
  struct Row {
    const char* name;
    Rows rows;
    int mode;
    int logY;
    int status;
    double n, mean, sigma;  // NaN: stays undefined
  } table[] = {
      {"single point: mean and sigma, no s", {P(4, 1)}, STAT_MODE_X, 0, 32, 1, 4, 0},
      {"no rows", {}, STAT_MODE_X, 0, 32, 0, NAN, NAN},
      {"frequency 2.5", {P(1, 2), P(2, 2.5)}, STAT_MODE_FREQUENCY, 0, 60, NAN, NAN, NAN},
      {"weight 2.5 is accepted", {P(1, 2), P(2, 2.5), P(4, 0.5)}, STAT_MODE_WEIGHT, 0, 0, 5, 1.8, NAN},
      {"negative weight", {P(1, 2), P(2, -1)}, STAT_MODE_WEIGHT, 0, 60, NAN, NAN, NAN},
      {"negative frequency", {P(1, -1)}, STAT_MODE_FREQUENCY, 0, 60, NAN, NAN, NAN},
      {"frequencies of zero only", {P(1, 0), P(3, 0)}, STAT_MODE_FREQUENCY, 0, 32, 0, NAN, NAN},
      {"weights adding to 0.5: no s", {P(2, 0.25), P(4, 0.25)}, STAT_MODE_WEIGHT, 0, 32, 0.5, 3, 1},
      {"y values, log skips y <= 0", {P(0, std::exp(1.0)), P(0, -3), P(0, 0), P(0, std::exp(3.0))}, STAT_MODE_Y, 1,
       0, 2, 2, 1},
      {"product mode counts rows", {P(2, 3), P(4, 1)}, STAT_MODE_PRODUCT, 0, 0, 2, 5, NAN},
  };
  for (const Row& r : table) {
    SCOPED_TRACE(r.name);
    BcdReal mean, sigma, s, n;
    StatSummaryOutputs o;
    o.mean = &mean;
    o.populationDeviation = &sigma;
    o.sampleDeviation = &s;
    EXPECT_EQ(StatSummary(nullptr, &r.rows, static_cast<int32_t>(r.rows.size()), At, r.mode, o, &n, r.logY),
              r.status);
    auto expect = [](const BcdReal& got, double want) {
      if (std::isnan(want)) {
        EXPECT_TRUE(BcdIsUndefined(&got)) << got;
      } else {
        // The tolerance is relative above 1 and absolute below it, so an expected 0, such as the
        // sigma of a single point, still has a usable bound.
        EXPECT_NEAR(D(got), want, 1e-9 * std::max(1.0, std::fabs(want))) << got;
      }
    };
    expect(n, r.n);
    expect(mean, r.mean);
    // For sigma a NaN in the table means "not compared", unlike n and mean, where it demands an
    // undefined result.
    if (!std::isnan(r.sigma)) {
      expect(sigma, r.sigma);
    }
    // Both statuses must leave s undefined, even for the single point, where mean and sigma do
    // come out.
    if (r.status == 32 || r.status == 60) {
      EXPECT_TRUE(BcdIsUndefined(&s));
    }
  }
}

TEST(StatsOracle, Summary) {
  const uint64_t seed = bcdtest::SweepSeed(0x5eed2151ull);
  const long n = bcdtest::SweepCount(100);
  probatest::RunOracleCases("tests/numbers/oracles/stats_summary.py", "stats-summary", seed,
                            [n](std::mt19937_64& rng, std::ostream& os) {
    for (long i = 0; i < n; ++i) {
      // Cycles through the mode values 0 to 4; a count of 100 gives each of them 20 cases.
      const int mode = static_cast<int>(i % 5);
      const int count = probatest::Uniform(rng, 2, 30);
      // Drawn once per case, so that the points of one case share a scale while the cases differ.
      const int scale = probatest::Uniform(rng, -3, 4);
      Rows rows;
      for (int k = 0; k < count; ++k) {
        StatPoint p;
        p.x = probatest::Random(rng, scale + probatest::Uniform(rng, -1, 0), probatest::Uniform(rng, 1, 12),
                                probatest::Uniform(rng, 0, 3) == 0);
        // Frequencies must be whole and not negative, or the summary ends with status 60 as in the
        // table test above; weights and products may have fractions.
        if (mode == STAT_MODE_FREQUENCY)
          p.y = probatest::Int(probatest::Uniform(rng, 1, 20));
        else if (mode == STAT_MODE_WEIGHT || mode == STAT_MODE_PRODUCT)
          p.y = probatest::Random(rng, probatest::Uniform(rng, -2, 1), probatest::Uniform(rng, 1, 8));
        else
          p.y = probatest::Random(rng, scale, probatest::Uniform(rng, 1, 12), probatest::Uniform(rng, 0, 1));
        rows.push_back(p);
      }
      BcdReal nn, mean, sigma, s, se;
      StatSummaryOutputs o;
      o.mean = &mean;
      o.populationDeviation = &sigma;
      o.sampleDeviation = &s;
      o.standardError = &se;
      const int status = StatSummary(nullptr, &rows, count, At, mode, o, &nn);
      // The order of the fields is the contract with the script: mode, count, the x y pairs,
      // status, then n, mean, sigma, s and standard error. A change here needs the same change
      // there.
      os << mode << ' ' << count;
      for (const StatPoint& p : rows) {
        bcdtest::Put(os, p.x);
        bcdtest::Put(os, p.y);
      }
      os << ' ' << status;
      for (const BcdReal* v : {&nn, &mean, &sigma, &s, &se}) bcdtest::Put(os, *v);
      os << '\n';
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Order statistics

TEST(StatOrderSummary, QuartilesByHalves) {
  // The quartiles are the medians of the lower and upper half, and an odd n leaves the middle
  // value out of both. The n = 7 row expands to 1 1 2 2 2 9 9: the median is the fourth value, 2,
  // and the halves 1 1 2 and 2 9 9 give 1 and 9. For n = 1 both quartiles are the value itself.
  struct Row {
    const char* name;
    std::vector<std::pair<double, int>> rows;  // value, frequency
    double min, max, median, q1, q3;
  } table[] = {
      {"1..5", {{3, 1}, {1, 1}, {5, 1}, {2, 1}, {4, 1}}, 1, 5, 3, 1.5, 4.5},
      {"1..6", {{6, 1}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}}, 1, 6, 3.5, 2, 5},
      {"n = 7 by frequencies", {{2, 3}, {1, 2}, {9, 2}}, 1, 9, 2, 1, 9},
      {"n = 8 by frequencies", {{4, 2}, {1, 2}, {3, 3}, {2, 1}}, 1, 4, 3, 1.5, 3.5},
      {"n = 1", {{7, 1}}, 7, 7, 7, 7, 7},
      {"n = 2", {{8, 1}, {2, 1}}, 2, 8, 5, 2, 8},
      {"n = 3", {{8, 1}, {2, 1}, {5, 1}}, 2, 8, 5, 2, 8},
  };
  for (const Row& r : table) {
    SCOPED_TRACE(r.name);
    Rows rows;
    // Counts the expanded values, not the rows: the n = 7 entry has three rows. The call below
    // needs both numbers, the row count for At and Swap and n for Expanded.
    int32_t n = 0;
    for (auto [v, f] : r.rows) {
      rows.push_back(P(v, f));
      n += f;
    }
    BcdReal mn, mx, med, q1, q3;
    EXPECT_EQ(StatOrderSummary(&rows, &rows, static_cast<int32_t>(rows.size()), At, Swap, n, Expanded, nullptr, At,
                               &mn, &mx, &med, &q1, &q3),
              0);
    // Exact comparison is possible because the expected values are whole numbers or halves, which
    // a double holds exactly.
    EXPECT_EQ(D(mn), r.min);
    EXPECT_EQ(D(mx), r.max);
    EXPECT_EQ(D(med), r.median);
    EXPECT_EQ(D(q1), r.q1);
    EXPECT_EQ(D(q3), r.q3);
  }
}

TEST(StatOrderSummary, TrimmedByDeviationsAndStatuses) {
  // 1, 2, 3, 4, 100: mean 22, s ≈ 43.6; k = 1 keeps [−21.6, 65.6], so 100 is dropped.
  Rows rows = {P(100, 1), P(2, 1), P(1, 1), P(4, 1), P(3, 1)};
  const BcdReal k = Num("1");
  BcdReal mn, mx, med, q1, q3;
  EXPECT_EQ(StatOrderSummary(&rows, &rows, 5, At, Swap, 5, Expanded, &k, At, &mn, &mx, &med, &q1, &q3), 0);
  EXPECT_EQ(D(mn), 1);
  EXPECT_EQ(D(mx), 100);  // extremes are of all data
  // Four values are left, 1 2 3 4: the median is (2 + 3) / 2, and the halves 1 2 and 3 4 give 1.5
  // and 3.5.
  EXPECT_EQ(D(med), 2.5);
  EXPECT_EQ(D(q1), 1.5);
  EXPECT_EQ(D(q3), 3.5);
  Rows none;
  EXPECT_EQ(StatOrderSummary(&none, &none, 0, At, Swap, 0, Expanded, nullptr, At, &mn, &mx, &med, &q1, &q3), 32);
  EXPECT_TRUE(BcdIsUndefined(&med));
  // A dropped row whose frequency is the largest integer.
  Rows huge = {P(2, 2147483647.0), P(1, 2147483647.0)};
  // The mean is 1.5, and so small a k keeps only a tiny band around it, so the rows at 1 and 2
  // both fall outside. Their frequencies add up to 4294967294, which int32_t cannot hold; the call
  // passes the largest integer as n.
  const BcdReal narrow = Num("1E-9");
  EXPECT_EQ(StatOrderSummary(&huge, &huge, 2, At, Swap, 2147483647, Expanded, &narrow, At, &mn, &mx, &med, &q1, &q3),
            3);
}

TEST(SortPoints, SortsByXThroughTheSwap) {
  std::mt19937_64 rng(0x5eed5047ull);
  for (int round = 0; round < 50; ++round) {
    Rows rows;
    const int n = probatest::Uniform(rng, 1, 40);
    // Only eleven different x values exist, so any round with more than eleven rows has
    // duplicates. That is why the check below accepts equal neighbours.
    for (int i = 0; i < n; ++i) rows.push_back(P(probatest::Uniform(rng, -5, 5), i));
    // The last two arguments are the first and last index, both included; a single row gives 0 and
    // 0.
    SortPoints(&rows, &rows, n, At, Swap, 0, n - 1);
    for (int i = 1; i < n; ++i)
      ASSERT_LE(D(rows[i - 1].x), D(rows[i].x)) << "seed 0x5eed5047 round " << round;
  }
}

// ---------------------------------------------------------------------------------------------
// Fits

// Rows y = model(x) with the engine, rounded to 12 digits.
Rows ModelRows(int type, const BcdReal& m, const BcdReal& b, const std::vector<double>& xs) {
  Rows rows;
  for (double xv : xs) {
    BcdReal x, y;
    DoubleToBcd(xv, &x);
    RegressionEvaluateModel(type, &m, &b, &x, &y);
    rows.push_back(PB(x, y));
  }
  return rows;
}

TEST(LinearFit, ModelsRecoverTheirParameters) {
  // The last entry's type works out as 3, giving that model a second run with a negative m.
  struct Row {
    int type;
    const char* m;
    const char* b;
  } table[] = {{0, "2.5", "-1"}, {1, "3", "2"}, {2, "0.3", "1.7"}, {3, "1.25", "0.8"},
               {4, "1.5", "2.2"}, {5, "-4", "0.5"}, {6 - 3, "-0.75", "3"}};
  const std::vector<double> xs = {0.5, 1, 2, 3, 4.5, 6, 7, 9};
  for (const Row& r : table) {
    SCOPED_TRACE(r.type);
    const BcdReal m = Num(r.m), b = Num(r.b);
    const Rows rows = ModelRows(r.type, m, b, xs);
    BcdReal gm, gb, cr, r2;
    LinearFitOutputs o;
    o.slope = &gm;
    o.intercept = &gb;
    o.correlation = &cr;
    o.determination = &r2;
    EXPECT_LE(LinearFit(nullptr, &rows, 8, At, r.type, o), 1);
    // The bound is relative to the parameter, 5e-11 for a slope of 2.5. A parameter of 0 in the
    // table would leave no tolerance at all.
    EXPECT_NEAR(D(gm), D(m), 2e-11 * std::fabs(D(m))) << gm;
    EXPECT_NEAR(D(gb), D(b), 2e-11 * std::fabs(D(b))) << gb;
    // Only the size of the correlation is compared, since the table has slopes of both signs.
    EXPECT_NEAR(std::fabs(D(cr)), 1, 1e-11);
    EXPECT_NEAR(D(r2), 1, 1e-11);
  }
  // Type 6 is read as type 3.
  const BcdReal m = Num("1.25"), b = Num("0.8");
  // The data has to be built as type 3, because RegressionEvaluateModel rejects type 6 with status
  // 24; only the fit accepts it.
  const Rows rows = ModelRows(3, m, b, xs);
  BcdReal gm, gb;
  LinearFitOutputs o;
  o.slope = &gm;
  o.intercept = &gb;
  EXPECT_LE(LinearFit(nullptr, &rows, 8, At, 6, o), 1);
  EXPECT_NEAR(D(gm), 1.25, 1e-11);
  EXPECT_NEAR(D(gb), 0.8, 1e-11);
}

TEST(LinearFit, DegenerateData) {
  BcdReal m, b, r, cov;
  // One set of outputs serves all the fits below. The horizontal line comes after fits that left
  // slope and intercept undefined, so its 0 and 2 must have been written by its own call.
  LinearFitOutputs o;
  o.slope = &m;
  o.intercept = &b;
  o.correlation = &r;
  o.sampleCovariance = &cov;
  Rows one = {P(1, 2)};
  EXPECT_EQ(LinearFit(nullptr, &one, 1, At, 0, o), 32);
  EXPECT_TRUE(BcdIsUndefined(&m) && BcdIsUndefined(&r));
  // Sxx = 0 (and Syy = 0): 0/0 gives r = 1; slope and intercept stay undefined.
  Rows same = {P(3, 5), P(3, 5), P(3, 5)};
  EXPECT_EQ(LinearFit(nullptr, &same, 3, At, 0, o), 0);
  EXPECT_TRUE(BcdIsUndefined(&m) && BcdIsUndefined(&b));
  EXPECT_EQ(D(r), 1);
  // A vertical line: Sxx = 0, Syy ≠ 0.
  Rows vertical = {P(3, 1), P(3, 2), P(3, 4)};
  EXPECT_LE(LinearFit(nullptr, &vertical, 3, At, 0, o), 5);
  EXPECT_TRUE(BcdIsUndefined(&m) && BcdIsUndefined(&b));
  // A horizontal line: slope 0, r = 1 by 0/0.
  Rows flat = {P(1, 2), P(2, 2), P(5, 2)};
  EXPECT_EQ(LinearFit(nullptr, &flat, 3, At, 0, o), 0);
  EXPECT_EQ(D(m), 0);
  EXPECT_EQ(D(b), 2);
  EXPECT_EQ(D(r), 1);
  // Type 7 is the first one refused; the same data has just been fitted as type 0.
  EXPECT_EQ(LinearFit(nullptr, &flat, 3, At, 7, o), 24);
}

TEST(PolynomialFit, CubicAndQuarticWithinTolerance) {
  struct Row {
    int degree;
    std::vector<double> c;  // constant first
  } table[] = {{2, {1, -2, 0.5}}, {3, {2, -1, 0.5, 0.25}}, {4, {-3, 1.5, 2, -0.5, 0.125}}};
  for (const Row& r : table) {
    SCOPED_TRACE(r.degree);
    Rows rows;
    // Eleven points, more than the five that a quartic needs, so the fit is overdetermined in each
    // row.
    for (int i = -4; i <= 6; ++i) {
      double y = 0;
      // Horner's scheme from the highest coefficient down. For the quadratic at i = 4: 0.5, then
      // 0.5·4 − 2 = 0, then 0·4 + 1 = 1. The coefficients are sums of powers of two, so y is exact
      // in double and any deviation comes from the fit.
      for (int k = r.degree; k >= 0; --k) y = y * i + r.c[static_cast<size_t>(k)];
      rows.push_back(P(i, y));
    }
    BcdReal coeff[5], r2;
    int degree = r.degree;
    EXPECT_EQ(PolynomialFit(nullptr, &rows, static_cast<int32_t>(rows.size()), At, coeff, &degree, &r2), 0);
    EXPECT_EQ(degree, r.degree);
    for (int k = 0; k <= r.degree; ++k) EXPECT_NEAR(D(coeff[k]), r.c[static_cast<size_t>(k)], 1e-8) << k;
    EXPECT_NEAR(D(r2), 1, 1e-10);
  }
}

TEST(PolynomialFit, Statuses) {
  Rows four = {P(1, 1), P(2, 3), P(3, 2), P(4, 5)};
  BcdReal coeff[5];
  // A quartic has five coefficients, one more than there are points. The degree goes in by
  // address, so it is set anew before each different case.
  int degree = 4;
  EXPECT_EQ(PolynomialFit(nullptr, &four, 4, At, coeff, &degree, nullptr), 32);
  // Four points would be plenty for a line; here it is the degree itself that is refused, with the
  // same status.
  degree = 1;
  EXPECT_EQ(PolynomialFit(nullptr, &four, 4, At, coeff, &degree, nullptr), 32);
  degree = 3;
  EXPECT_EQ(PolynomialFit(nullptr, &four, 4, At, coeff, &degree, nullptr), 0);  // exact through 4 points
  // All x equal: every degree is singular.
  Rows same = {P(2, 1), P(2, 2), P(2, 3), P(2, 4), P(2, 5)};
  // Five points are enough for a cubic, so status 26 comes from the equal x values and not from
  // the count.
  degree = 3;
  EXPECT_EQ(PolynomialFit(nullptr, &same, 5, At, coeff, &degree, nullptr), 26);
}

TEST(SineFit, RecoversTheCurve) {
  struct Row {
    double a, b, c, d;
    int mode;
  } table[] = {{2, 1.5, 0.4, 1, ANGLE_RADIANS}, {0.5, 0.8, -2, -3, ANGLE_RADIANS}, {3, 30, 40, 2, ANGLE_DEGREES}};
  for (const Row& r : table) {
    SCOPED_TRACE(r.a);
    Rows rows;
    // The decimal text of each parameter is converted, so 0.4 enters as exactly 0.4 and not as the
    // nearest double.
    const BcdReal rec[4] = {Num(std::to_string(r.a)), Num(std::to_string(r.b)), Num(std::to_string(r.c)),
                            Num(std::to_string(r.d))};
    for (int i = 0; i < 30; ++i) {
      BcdReal x, y;
      // The step is 0.37 in radians and 0.37 + 0.5 = 0.87 in degrees. Thirty points then cover
      // more than one full period in each row: in degrees 29 · 0.87 · 30 ≈ 757, about 2.1 turns.
      DoubleToBcd(0.37 * i * (r.mode == ANGLE_DEGREES ? 1 : 1) + (r.mode == ANGLE_DEGREES ? 0.5 * i : 0), &x);
      RegressionSineModel(rec, &x, &y, r.mode);
      rows.push_back(PB(x, Rounded(y)));
    }
    std::reverse(rows.begin(), rows.end());  // the fit sorts
    BcdReal out[4];
    EXPECT_EQ(SineFit(&rows, &rows, 30, At, Swap, out, r.mode), 0);
    const double turn = r.mode == ANGLE_DEGREES ? 360 : 2 * M_PI;
    EXPECT_NEAR(D(out[0]), r.a, 1e-6);
    EXPECT_NEAR(D(out[1]), r.b, 1e-6);
    // Phases a full turn apart describe the same curve. The remainder removes whole turns, so a
    // fitted 400 degrees would match an expected 40.
    EXPECT_NEAR(std::remainder(D(out[2]) - r.c, turn), 0, 1e-6);
    EXPECT_NEAR(D(out[3]), r.d, 1e-6);
  }
  Rows three = {P(1, 1), P(2, 3), P(3, 2)};
  BcdReal out[4];
  EXPECT_EQ(SineFit(&three, &three, 3, At, Swap, out, ANGLE_RADIANS), 32);
}

TEST(LogisticFit, Statuses) {
  BcdReal rec[4];
  // There are enough rows here; the single y of 0.1 is what brings status 24. The generator of the
  // oracle test below therefore keeps only cases with every y above 0.2.
  Rows low = {P(0, 1), P(1, 2), P(2, 0.1), P(3, 4), P(4, 5)};
  EXPECT_EQ(LogisticFit(nullptr, &low, 5, At, rec), 24);
  Rows few = {P(0, 1), P(1, 2), P(2, 3)};
  EXPECT_EQ(LogisticFit(nullptr, &few, 3, At, rec), 32);
}

TEST(StatsOracle, LogisticEstimate) {
  const uint64_t seed = bcdtest::SweepSeed(0x5eed1061ull);
  probatest::RunOracleCases("tests/numbers/oracles/stats_logistic.py", "stats-logistic", seed,
                            [](std::mt19937_64& rng, std::ostream& os) {
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 20; ++i) {
      // The curve is L / (1 + a·e^(bx)) with b negative, so it tends to L as x grows. Even cases
      // have a from 2 to 12 and rise towards L; odd ones have a from −6 to −1 and can cross a pole
      // where the denominator is 0.
      const double L = 5 + 20 * u(rng), a = (i % 2 ? -0.5 : 1) * (2 + 10 * u(rng)), b = -(0.3 + u(rng));
      const int count = probatest::Uniform(rng, 6, 15);
      Rows rows;
      for (int k = 0; k < count; ++k) {
        // The random part stays below 0.5, so x increases strictly and neighbours are more than
        // 0.5 apart.
        const double x = k + 0.5 * u(rng);
        rows.push_back(P(x, L / (1 + a * std::exp(b * x))));
      }
      bool fine = true;
      // For negative a, y above L means a denominator between 0 and 1, so the whole case lies on
      // the branch after the pole. The factor 1.0001 also drops points that have all but reached
      // L.
      for (const StatPoint& p : rows) fine = fine && D(p.y) > 0.2 && (a > 0 || D(p.y) > L * 1.0001);
      // A rejected case is not drawn again, so 20 is the upper limit of cases written.
      if (!fine) continue;
      BcdReal rec[4];
      const int status = LogisticFit(nullptr, &rows, count, At, rec);
      os << count;
      for (const StatPoint& p : rows) {
        bcdtest::Put(os, p.x);
        bcdtest::Put(os, p.y);
      }
      os << ' ' << status;
      for (int k = 0; k < 3; ++k) bcdtest::Put(os, rec[k]);
      os << '\n';
    }
  });
}

// ---------------------------------------------------------------------------------------------
// Evaluation and inversion

TEST(RegressionModels, InverseUndoesEvaluate) {
  const BcdReal m = Num("1.5"), b = Num("2.5"), x = Num("1.75");
  for (int type = 0; type <= 5; ++type) {
    SCOPED_TRACE(type);
    BcdReal y, back;
    EXPECT_LE(RegressionEvaluateModel(type, &m, &b, &x, &y), 1);
    // The result comes before the given y in the argument list, the reverse of the evaluation,
    // where the result is last.
    EXPECT_LE(RegressionInverseModel(type, &m, &b, &back, &y), 1);
    EXPECT_NEAR(D(back), 1.75, 1e-10);
  }
  BcdReal y;
  EXPECT_EQ(RegressionEvaluateModel(6, &m, &b, &x, &y), 24);
  EXPECT_EQ(RegressionInverseModel(9, &m, &b, &y, &x), 24);
  const BcdReal lrec[4] = {Num("10"), Num("3"), Num("-0.5"), kBcdZero};
  BcdReal back;
  EXPECT_LE(LogisticEvaluate(lrec, &x, &y), 1);
  EXPECT_LE(LogisticInverse(lrec, &y, &back), 1);
  EXPECT_NEAR(D(back), 1.75, 1e-11);
  const BcdReal srec[4] = {Num("2"), Num("0.5"), Num("0.25"), Num("1")};
  EXPECT_LE(RegressionSineModel(srec, &x, &y, ANGLE_RADIANS), 1);
  EXPECT_LE(SineInverse(srec, &y, &back, ANGLE_RADIANS), 1);
  EXPECT_NEAR(D(back), 1.75, 1e-11);
}

TEST(PolynomialInverse, RootForY) {
  // x³ + 2x + 1 = 5 at x ≈ 1.18; coefficients highest first.
  const BcdReal c[4] = {Num("1"), Num("0"), Num("2"), Num("1")};
  const BcdReal y = Num("5");
  BcdReal x;
  EXPECT_EQ(PolynomialInverse(3, c, &y, &x), 0);
  BcdReal check;
  // This function takes the number of coefficients, 4, where PolynomialInverse takes the degree,
  // 3. Putting the root back in avoids needing its exact value; the cubic's slope 3x² + 2 is
  // positive everywhere, so there is just one real root.
  BcdHornerEvaluate(4, c, &x, &check);
  EXPECT_NEAR(D(check), 5, 1e-9);
  // A progress callback that stops gives "User abort".
  auto stop = [](const BcdReal*, const BcdReal*, const BcdReal*, const BcdReal*, void*, int32_t) { return 1; };
  EXPECT_EQ(PolynomialInverse(3, c, &y, &x, stop, nullptr), 30);
  // x² + 1 = 0 has no real root.
  const BcdReal q[3] = {Num("1"), Num("0"), Num("1")};
  const BcdReal zero = kBcdZero;
  EXPECT_EQ(PolynomialInverse(2, q, &zero, &x), 41);
}

TEST(BcdHornerEvaluate, HighestFirst) {
  const BcdReal c[3] = {Num("2"), Num("-3"), Num("5")};  // 2x² − 3x + 5
  const BcdReal x = Num("4");
  BcdReal y;
  EXPECT_EQ(BcdHornerEvaluate(3, c, &x, &y), 0);
  EXPECT_EQ(D(y), 25);
  // No coefficients make the empty sum. y still holds 25 from the call before, so the zero shows
  // that the result is written in this case too.
  EXPECT_EQ(BcdHornerEvaluate(0, c, &x, &y), 0);
  EXPECT_TRUE(BcdIsZero(&y));
}

}  // namespace
