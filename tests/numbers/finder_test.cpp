// The root finder's outcomes from small functions with known answers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bcd_test_util.h"
#include "numbers/conversions.h"
#include "numbers/finder.h"
#include "numbers/trancendentalcalc.h"

namespace {

using bcdtest::Num;

// f as a double function of the double value of x; NaN means "cannot be evaluated".
struct Probe {
  std::function<double(double)> f;
  int evaluations = 0;
  std::vector<double> points;
};

bool EvalProbe(const BcdReal* x, void* context, BcdReal* out) {
  auto* p = static_cast<Probe*>(context);
  ++p->evaluations;
  const double xv = BcdToDouble(x);
  p->points.push_back(xv);
  const double v = p->f(xv);
  if (std::isnan(v)) return false;
  DoubleToBcd(v, out);
  return true;
}

// Exact x − 3 and x² − 2 on BcdReal, so that zeros are found without a double in the way.
bool XMinus3(const BcdReal* x, void* context, BcdReal* out) {
  ++static_cast<Probe*>(context)->evaluations;
  const BcdReal three = Num("3");
  BcdSub(x, &three, out);
  return true;
}
bool XSquaredMinus2(const BcdReal* x, void* context, BcdReal* out) {
  ++static_cast<Probe*>(context)->evaluations;
  BcdReal sq;
  BcdMul(x, x, &sq);
  BcdSub(&sq, &kBcdTwo, out);
  return true;
}

int StopAtOnce(const BcdReal*, const BcdReal*, const BcdReal*, const BcdReal*, void*, int32_t) { return 1; }

double D(const BcdReal& x) { return BcdToDouble(&x); }

enum class Check { Value, Adjacent, Point, Pair, Infinities, Zeros, Edge, Around };

struct Case {
  const char* name;
  RootEvaluateFn exact;  // or null: the double function below
  double (*f)(double);
  const char* g1;
  const char* g2;
  RootProgressFn progress;
  int status;
  Check check;
  double root;       // expected root (Value, Adjacent), or the ends of a gap
  double companion;  // expected companion (Value), tolerance scale otherwise
};

double Square1(double x) { return x * x + 1; }
double Five(double) { return 5; }
double Jump(double x) { return x < 0.7 ? -1 : 1; }
double Gap(double x) { return x >= 1 ? 1 : x <= -1 ? -1 : NAN; }
double Never(double) { return NAN; }
double Pole(double x) { return 1 / (x - 1.0 / 3); }
double Cube(double x) { return x * x * x - 2; }
double ValleyAtOne(double x) { return (x - 1) * (x - 1) + 1; }
double FiveBelowTen(double x) { return x < 10 ? 5 : NAN; }
double FiveNearZero(double x) { return std::fabs(x) < 100 ? 5 : NAN; }

// 1/(1 + x²) in the engine: it decreases towards both ends of the number range.
bool Bump(const BcdReal* x, void* context, BcdReal* out) {
  ++static_cast<Probe*>(context)->evaluations;
  BcdReal sq;
  BcdMul(x, x, &sq);
  BcdAdd(&sq, &kBcdOne, &sq, Subtract::No);
  BcdDiv(&kBcdOne, &sq, out);
  return true;
}
// 1/x rounded to 12 digits as the language's division rounds it: below 1E-499 it is exactly 0.
bool OneOverXRounded(const BcdReal* x, void* context, BcdReal* out) {
  ++static_cast<Probe*>(context)->evaluations;
  if (BcdIsZero(x)) return false;
  const int status = BcdDiv(&kBcdOne, x, out);
  BcdRound12(status, out, 0);
  return true;
}
// 1/(x² − 2), each step rounded to 12 digits as the language rounds it; x² = 2 fails.
bool OneOverSquareMinus2(const BcdReal* x, void* context, BcdReal* out) {
  ++static_cast<Probe*>(context)->evaluations;
  BcdReal d;
  int status = BcdMul(x, x, &d);
  BcdRound12(status, &d, 0);
  status = BcdSub(&d, &kBcdTwo, &d);
  BcdRound12(status, &d, 0);
  if (BcdIsZero(&d)) return false;
  status = BcdDiv(&kBcdOne, &d, out);
  BcdRound12(status, out, 0);
  return true;
}
double Linear(double x) { return 2 * x - 1; }
double LeftOnly(double x) { return x < 1 ? x - 0.25 : NAN; }

const Case kCases[] = {
    {"root x-3 from 0, 10", XMinus3, nullptr, "0", "10", nullptr, 0, Check::Value, 3, 3},
    {"root x-3 from equal guesses 3, 3", XMinus3, nullptr, "3", "3", nullptr, 0, Check::Value, 3, 3},
    {"root x^2-2 from 1, 2", XSquaredMinus2, nullptr, "1", "2", nullptr, 0, Check::Adjacent, 1.41421356237310, 0},
    {"root 2x-1 from -5, -4", nullptr, Linear, "-5", "-4", nullptr, 0, Check::Adjacent, 0.5, 0},
    {"no sign change x^2+1", nullptr, Square1, "0", "0", nullptr, 41, Check::Edge, 0, 1e-3},
    {"constant 5", nullptr, Five, "1", "2", nullptr, 42, Check::Infinities, 0, 0},
    {"jump between adjacent numbers", nullptr, Jump, "0", "1", nullptr, 0, Check::Adjacent, 0.7, 0},
    {"gap between -1 and 1", nullptr, Gap, "-2", "2", nullptr, 44, Check::Pair, -1, 1},
    {"both guesses failing", nullptr, Never, "1", "2", nullptr, 40, Check::Value, 1, 2},
    {"progress stops at once", XMinus3, nullptr, "0", "10", StopAtOnce, 30, Check::Zeros, 0, 0},
    {"pole 1/(x-1/3)", nullptr, Pole, "0", "1", nullptr, 43, Check::Adjacent, 1.0 / 3, 0},
    // A pole the search lands on (the function fails there) is the pole at that point, with the
    // neighbour of smaller |f| as companion; without growth towards it, a failing point is a gap.
    {"pole hit exactly", nullptr, [](double x) { return x == 0.5 ? NAN : 1 / (x - 0.5); }, "0", "1", nullptr, 43,
     Check::Point, 0.5, 0},
    {"pole of 1/x at zero", OneOverXRounded, nullptr, "-1", "1", nullptr, 43, Check::Point, 0, 0},
    {"sign jump failing at one point: a gap", nullptr, [](double x) { return x == 0 ? NAN : x < 0 ? -1.0 : 1.0; },
     "-1", "2", nullptr, 44, Check::Adjacent, 0, 0},
    // 1/x underflows to an exact zero beyond 1E499: the edge of the range, not a root.
    {"underflow at the range edge", OneOverXRounded, nullptr, "0.1", "0.1", nullptr, 39, Check::Edge, 1, 0},
    {"decreasing to the range edge", Bump, nullptr, "1", "2", nullptr, 39, Check::Edge, 1, 0},
    {"extremum behind the guesses", nullptr, ValleyAtOne, "3", "4", nullptr, 41, Check::Around, 1, 1e-3},
    {"constant up to a failure", nullptr, FiveBelowTen, "1", "2", nullptr, 42, Check::Infinities, 0, 0},
    {"constant between two failures", nullptr, FiveNearZero, "1", "2", nullptr, 42, Check::Infinities, 0, 0},
    // One guess (both equal): the search walks downhill in |f|, away from the pole at √2, and stops
    // at the maximum at 0; from 1.1 its secant steps overshoot -√2 and the sign change there is a pole.
    {"one guess, the maximum between two poles", OneOverSquareMinus2, nullptr, "1", "1", nullptr, 41, Check::Edge, 0,
     1e-6},
    {"one guess, a pole crossed", OneOverSquareMinus2, nullptr, "1.1", "1.1", nullptr, 43, Check::Adjacent,
     -1.41421356237310, 0},
    {"one guess failing, root on the good side", nullptr, LeftOnly, "0", "3", nullptr, 0, Check::Adjacent, 0.25, 0},
};

TEST(SolveRoot, OutcomeTable) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Probe probe;
    probe.f = c.f;
    const BcdReal g1 = Num(c.g1), g2 = Num(c.g2);
    BcdReal root = Num("7"), companion = Num("7");
    const int status = SolveRoot(&g1, &g2, c.exact ? c.exact : EvalProbe, c.progress, &probe, &root, &companion);
    EXPECT_EQ(status, c.status);
    switch (c.check) {
      case Check::Value:
        EXPECT_EQ(D(root), c.root);
        EXPECT_EQ(D(companion), c.companion);
        break;
      case Check::Adjacent:
        // Both ends within a few units of the 12th digit of the expected points.
        EXPECT_NEAR(D(root), c.root, 1e-11 * std::max(1.0, std::fabs(c.root)) * 2);
        EXPECT_NEAR(D(companion), c.companion == 0 ? c.root : c.companion,
                    1e-11 * std::max(1.0, std::fabs(c.root)) * 2);
        break;
      case Check::Point:
        // The point itself, and a neighbour within a few units of its 12th digit.
        EXPECT_EQ(D(root), c.root) << root;
        EXPECT_TRUE(BcdNotEqual(&companion, &root)) << companion;
        EXPECT_NEAR(D(companion), c.root, 1e-11 * std::max(1.0, std::fabs(c.root)) * 2) << companion;
        break;
      case Check::Around:
        EXPECT_LE(D(root), D(companion));
        // One of the pair is the best point found.
        EXPECT_LT(std::min(std::fabs(D(root) - c.root), std::fabs(D(companion) - c.root)), c.companion)
            << root << companion;
        break;
      case Check::Pair:
        EXPECT_EQ(std::min(D(root), D(companion)), c.root);
        EXPECT_EQ(std::max(D(root), D(companion)), c.companion);
        break;
      case Check::Infinities:
        EXPECT_TRUE(bcdtest::SameWords(root, kBcdConstants.minusInfinityUser)) << root;
        EXPECT_TRUE(bcdtest::SameWords(companion, kBcdConstants.plusInfinityUser)) << companion;
        break;
      case Check::Zeros:
        EXPECT_TRUE(BcdIsZero(&root) && BcdIsZero(&companion));
        break;
      case Check::Edge:
        // The pair, the lower leading, around the extremum (or at the edge of the range).
        EXPECT_LE(D(root), D(companion));
        if (c.root == 0) {
          EXPECT_NEAR(D(root), 0, c.companion);
          EXPECT_NEAR(D(companion), 0, c.companion);
        } else {
          EXPECT_GE(std::max(root.exponent, companion.exponent), 498) << root << companion;
        }
        break;
    }
  }
}

TEST(SolveRoot, BothGuessesFailingEvaluatesOnlyThem) {
  Probe probe;
  probe.f = Never;
  const BcdReal g1 = Num("-1"), g2 = Num("4");
  BcdReal root, companion;
  EXPECT_EQ(SolveRoot(&g1, &g2, EvalProbe, nullptr, &probe, &root, &companion), 40);
  EXPECT_EQ(probe.evaluations, 2);
}

TEST(SolveRoot, EqualGuessesAreSeparatedInTheSeventhDigit) {
  struct Row {
    const char* guess;
    double second;
  } rows[] = {{"2", 2.000001}, {"2.0000015", 2.0000005}, {"0", 1}, {"-5", -5.000001}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.guess);
    Probe probe;
    probe.f = Square1;
    const BcdReal g = Num(r.guess);
    BcdReal root, companion;
    SolveRoot(&g, &g, EvalProbe, nullptr, &probe, &root, &companion);
    ASSERT_GE(probe.points.size(), 2u);
    const double a = probe.points[0], b = probe.points[1];
    // Ordered: the lower guess is evaluated first.
    EXPECT_DOUBLE_EQ(std::min(BcdToDouble(&g), r.second), a);
    EXPECT_DOUBLE_EQ(std::max(BcdToDouble(&g), r.second), b);
  }
}

TEST(SolveRoot, ZeroAtAGuessEndsAtOnce) {
  Probe probe;
  const BcdReal g1 = Num("3"), g2 = Num("8");
  BcdReal root, companion;
  EXPECT_EQ(SolveRoot(&g1, &g2, XMinus3, nullptr, &probe, &root, &companion), 0);
  EXPECT_EQ(probe.evaluations, 1);
  EXPECT_TRUE(bcdtest::SameWords(root, Num("3")));
  EXPECT_TRUE(bcdtest::SameWords(companion, Num("3")));
}

struct ProgressLog {
  int calls = 0;
  int stopAt = 0;
  int32_t lastCounter = 0;
  bool ordered = true;
};

struct Counting {
  Probe probe;
  ProgressLog log;
};

bool EvalCounting(const BcdReal* x, void* context, BcdReal* out) {
  return EvalProbe(x, &static_cast<Counting*>(context)->probe, out);
}

int CountingProgress(const BcdReal* lo, const BcdReal* hi, const BcdReal*, const BcdReal*, void* context,
                     int32_t counter) {
  auto& log = static_cast<Counting*>(context)->log;
  ++log.calls;
  if (counter != log.lastCounter + 1) log.ordered = false;
  if (BcdLess(hi, lo)) log.ordered = false;
  log.lastCounter = counter;
  return log.stopAt != 0 && log.calls >= log.stopAt;
}

TEST(SolveRoot, ProgressCountsAndStops) {
  // A full search reports each step with a counter that grows by one, lower point first.
  Counting full;
  full.probe.f = Cube;
  const BcdReal g1 = Num("-5"), g2 = Num("-4");
  BcdReal root, companion;
  EXPECT_EQ(SolveRoot(&g1, &g2, EvalCounting, CountingProgress, &full, &root, &companion), 0);
  EXPECT_GT(full.log.calls, 3);
  EXPECT_TRUE(full.log.ordered);
  // Stopping on the third call gives "User abort" with both outputs 0.
  Counting stop;
  stop.probe.f = Cube;
  stop.log.stopAt = 3;
  EXPECT_EQ(SolveRoot(&g1, &g2, EvalCounting, CountingProgress, &stop, &root, &companion), 30);
  EXPECT_EQ(stop.log.calls, 3);
  EXPECT_TRUE(BcdIsZero(&root) && BcdIsZero(&companion));
}

int Record(const BcdReal* lo, const BcdReal* hi, const BcdReal* flo, const BcdReal* fhi, void* context,
           int32_t counter) {
  auto* seen = static_cast<std::vector<double>*>(context);
  *seen = {BcdToDouble(lo), BcdToDouble(hi), BcdToDouble(flo), BcdToDouble(fhi), double(counter)};
  return 7;
}

TEST(SolveRoot, ProgressStepReadsThroughTheMirror) {
  SolveRootState s{};
  for (int k = 0; k < 7; ++k) {
    IntToBcd(10 * k, &s.point[k]);
    IntToBcd(-k, &s.point[7 + k]);
  }
  std::vector<double> seen;
  s.progress = Record;
  s.context = &seen;
  s.iteration = 4;
  EXPECT_EQ(SolveRootProgress(4, 2, &s), 7);
  EXPECT_EQ(seen, (std::vector<double>{20, 40, -2, -4, 5}));
  s.mirror = 1;  // position 1 is slot 5, position 2 slot 4
  EXPECT_EQ(SolveRootProgress(1, 2, &s), 7);
  EXPECT_EQ(seen, (std::vector<double>{40, 50, -4, -5, 6}));
  s.progress = nullptr;
  EXPECT_EQ(SolveRootProgress(1, 2, &s), 0);
  EXPECT_EQ(s.iteration, 6);
}

}  // namespace
