// The numeric integral: fixed integrals and a seeded sweep against mpmath.quad
// (tests/numbers/oracles/integrate_quad.py), the end cases, the evaluation cap and failures.
#include <gtest/gtest.h>

#include <cmath>

#include "bcd_test_util.h"
#include "numbers/conversions.h"
#include "numbers/integrate.h"
#include "numbers/trancendentalcalc.h"
#include "numbers/trigcalc.h"
#include "proba_test_util.h"

namespace {

using bcdtest::Num;

struct Count {
  int evaluations = 0;
};

void Square(const BcdReal* x, void* c, BcdReal* out) {
  ++static_cast<Count*>(c)->evaluations;
  BcdMul(x, x, out);
}
void Sine(const BcdReal* x, void* c, BcdReal* out) {
  ++static_cast<Count*>(c)->evaluations;
  BcdSin(x, out, ANGLE_RADIANS);
}
void InverseRoot(const BcdReal* x, void* c, BcdReal* out) {
  ++static_cast<Count*>(c)->evaluations;
  BcdReal r;
  BcdSqrt(x, &r);
  BcdDiv(&kBcdOne, &r, out);
}
void Log(const BcdReal* x, void* c, BcdReal* out) {
  ++static_cast<Count*>(c)->evaluations;
  BcdLn(x, out);
}
// 1/(x − 0.5): undefined at the midpoint of [0, 1].
void PoleAtHalf(const BcdReal* x, void* c, BcdReal* out) {
  ++static_cast<Count*>(c)->evaluations;
  const BcdReal half = Num("0.5");
  BcdReal d;
  BcdSub(x, &half, &d);
  BcdDiv(&kBcdOne, &d, out);
}
// Undefined beyond 0.9: fails at some node of a later level.
void FailsNearOne(const BcdReal* x, void* c, BcdReal* out) {
  ++static_cast<Count*>(c)->evaluations;
  const BcdReal edge = Num("0.9");
  *out = BcdGreater(x, &edge) ? kBcdUndefined : *x;
}
// Pseudo-random values in [0, 1) from the digits of x: no level ever agrees with the last.
void Noise(const BcdReal* x, void* c, BcdReal* out) {
  ++static_cast<Count*>(c)->evaluations;
  uint64_t h = x->mantissa * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(x->exponent) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  DoubleToBcd(static_cast<double>(h >> 11) / 9007199254740992.0, out);
}

const BcdReal kTol = MakeBcdReal(BCD_KIND_POSITIVE, -10, BCD_ONE_MANTISSA);  // what ∫ passes

struct Fixed {
  const char* name;
  IntegrandFn f;
  const char* a;
  const char* b;
  double exact;
  double absolute;  // ∫|f|
};

const Fixed kFixed[] = {
    {"x^2 on [0,1]", Square, "0", "1", 1.0 / 3, 1.0 / 3},
    {"sin on [0,pi]", Sine, "0", "3.14159265358979", 2, 2},
    {"1/sqrt(x) on [0.25,4]", InverseRoot, "0.25", "4", 3, 3},
    {"ln x on [1,2]", Log, "1", "2", 2 * std::log(2.0) - 1, 2 * std::log(2.0) - 1},
    {"x^2 on [1,0] (reversed)", Square, "1", "0", -1.0 / 3, 1.0 / 3},
    {"x^2 on [-2,3]", Square, "-2", "3", 35.0 / 3, 35.0 / 3},
};

TEST(NumericIntegrate, KnownIntegrals) {
  for (const Fixed& c : kFixed) {
    SCOPED_TRACE(c.name);
    Count count;
    const BcdReal a = Num(c.a), b = Num(c.b);
    BcdReal result, error;
    const int status = NumericIntegrate(c.f, &count, &kTol, &a, &b, &result, &error);
    EXPECT_LE(status, 1);
    EXPECT_NEAR(BcdToDouble(&result), c.exact, 1e-10 * c.absolute) << result;
    EXPECT_GT(BcdToDouble(&error), 0) << "converged";
    EXPECT_LT(count.evaluations, 65535);
  }
}

// With the end point singular the weighted integrand keeps a nonzero limit at the end, which the
// trapezoid levels treat as 0: the result is close, never evaluates x = 0, and reports with a
// negative error estimate that 15 levels did not converge.
TEST(NumericIntegrate, InverseRootToTheSingularEnd) {
  Count count;
  const BcdReal a = Num("0"), b = Num("1");
  BcdReal result, error;
  EXPECT_LE(NumericIntegrate(InverseRoot, &count, &kTol, &a, &b, &result, &error), 1);
  EXPECT_NEAR(BcdToDouble(&result), 2, 5e-5) << result;
  EXPECT_LT(BcdToDouble(&error), 0);
  EXPECT_EQ(count.evaluations, 65535);
}

TEST(NumericIntegrate, EqualBoundsEvaluateNothing) {
  Count count;
  const BcdReal a = Num("2");
  BcdReal result = Num("7"), error = Num("7");
  EXPECT_EQ(NumericIntegrate(Square, &count, &kTol, &a, &a, &result, &error), 0);
  EXPECT_TRUE(BcdIsZero(&result) && BcdIsZero(&error));
  EXPECT_EQ(count.evaluations, 0);
}

TEST(NumericIntegrate, EvaluationCapAndNegativeEstimate) {
  Count count;
  const BcdReal a = Num("0"), b = Num("1");
  BcdReal result, error;
  EXPECT_LE(NumericIntegrate(Noise, &count, &kTol, &a, &b, &result, &error), 1);
  EXPECT_EQ(count.evaluations, 65535);
  EXPECT_LT(BcdToDouble(&error), 0) << "a negative estimate reports no convergence";
  EXPECT_NEAR(BcdToDouble(&result), 0.5, 0.01);
}

TEST(NumericIntegrate, UndefinedValues) {
  struct Row {
    const char* name;
    IntegrandFn f;
    int evaluations;  // exact count, or -1: more than one
  } rows[] = {{"at the midpoint", PoleAtHalf, 1}, {"at a later node", FailsNearOne, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Count count;
    const BcdReal a = Num("0"), b = Num("1");
    BcdReal result, error;
    EXPECT_EQ(NumericIntegrate(r.f, &count, &kTol, &a, &b, &result, &error), 31);
    EXPECT_TRUE(BcdIsUndefined(&result));
    if (r.evaluations > 0)
      EXPECT_EQ(count.evaluations, r.evaluations);
    else
      EXPECT_GT(count.evaluations, 1);
  }
}

TEST(NumericIntegrate, ToleranceIsLimited) {
  // Above 1 it is 1; below 1E-12 (or not a bound at all) it is 1E-12: the estimate shows it.
  struct Row {
    const char* tol;
    double factor;  // error estimate / (|b − a|·mean |f|) = estimate / 9
  } rows[] = {{"5", 1}, {"1E-20", 1e-12}, {"0", 1e-12}, {"-1", 1e-12}, {"1E-6", 1e-6}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tol);
    Count count;
    const BcdReal a = Num("0"), b = Num("3"), tol = Num(r.tol);
    BcdReal result, error;
    EXPECT_LE(NumericIntegrate(Square, &count, &tol, &a, &b, &result, &error), 1);
    EXPECT_NEAR(BcdToDouble(&error), 9 * r.factor, 9 * r.factor * 3e-3);
  }
}

// Seeded sweep: random intervals of the four integrands against mpmath.
TEST(IntegrateOracle, Quad) {
  const uint64_t seed = bcdtest::SweepSeed(0x5eed2153ull);
  const long n = bcdtest::SweepCount(40) / 4 + 1;
  probatest::RunOracleCases("tests/numbers/oracles/integrate_quad.py", "integrate", seed,
                            [n](std::mt19937_64& rng, std::ostream& os) {
    struct Kind {
      const char* name;
      IntegrandFn f;
      double lo, hi;
    } kinds[] = {{"sq", Square, -10, 10}, {"sin", Sine, -3.14, 3.14}, {"rsqrt", InverseRoot, 0.01, 10},
                 {"ln", Log, 0.5, 10}};
    std::uniform_real_distribution<double> u(0, 1);
    for (long i = 0; i < n; ++i)
      for (const Kind& k : kinds) {
        BcdReal a, b;
        DoubleToBcd(k.lo + (k.hi - k.lo) * u(rng), &a);
        DoubleToBcd(k.lo + (k.hi - k.lo) * u(rng), &b);
        Count count;
        BcdReal result;
        const int status = NumericIntegrate(k.f, &count, &kTol, &a, &b, &result, nullptr);
        os << k.name;
        bcdtest::Put(os, a);
        bcdtest::Put(os, b);
        bcdtest::Put(os, result);
        os << ' ' << status << '\n';
      }
  });
}

}  // namespace
