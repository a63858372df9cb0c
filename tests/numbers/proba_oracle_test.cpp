// The distributions against mpmath (tests/numbers/oracles/proba_continuous.py) and against exact
// sums with fractions (proba_discrete.py). BCD_ORACLE_CASES scales the sweeps, BCD_ORACLE_SEED
// replays one.
#include <gtest/gtest.h>

#include "numbers/integerfunctions.h"
#include "numbers/probacalc.h"
#include "numbers/trancendentalcalc.h"
#include "proba_test_util.h"

namespace {

using probatest::Int;
using probatest::Line;
using probatest::Random;
using probatest::RunOracleCases;
using probatest::Uniform;

constexpr const char* kContinuous = "tests/numbers/oracles/proba_continuous.py";
constexpr const char* kDiscrete = "tests/numbers/oracles/proba_discrete.py";
constexpr uint64_t kSeed = 0x5eed2150ull;

BcdReal Rounded(BcdReal x) {
  BcdRound12(0, &x, 0);
  return x;
}

// A probability: uniform with 12 digits, or a far tail 10^-k on either side.
BcdReal RandomProbability(std::mt19937_64& rng, int maxTail) {
  const int kind = Uniform(rng, 0, 3);
  if (kind <= 1) return Random(rng, -1, 12);
  // 1 - 10^-k keeps its digits only down to k = 12.
  BcdReal p = Random(rng, -Uniform(rng, 2, kind == 3 ? 12 : maxTail), 12);
  if (kind == 3) {
    BcdReal q;
    BcdSub(&kBcdOne, &p, &q);
    p = Rounded(q);
  }
  return p;
}

TEST(ProbaOracle, Normal) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed);
  const long n = bcdtest::SweepCount(150);
  RunOracleCases(kContinuous, "proba-normal", seed, [n](std::mt19937_64& rng, std::ostream& os) {
    for (long i = 0; i < n; ++i) {
      const BcdReal mu = Random(rng, Uniform(rng, -3, 2), 12, Uniform(rng, 0, 1));
      const BcdReal sigma = Random(rng, Uniform(rng, -3, 3), 12);
      const BcdReal v = Rounded(BcdMulValue(&sigma, &sigma));
      // x within 10 deviations of the mean, one case in five 10 to 38 out (the user range ends
      // near 37.5 in the tail); the standard form in a third of the cases.
      const bool standard = Uniform(rng, 0, 2) == 0;
      const bool far = Uniform(rng, 0, 4) == 0;
      BcdReal zc = Random(rng, far ? 1 : Uniform(rng, -4, 0), 12, Uniform(rng, 0, 1));
      if (far) zc.mantissa = (zc.mantissa & 0x00FFFFFFFFFFFFFFull) | (static_cast<uint64_t>(Uniform(rng, 1, 3)) << 56);
      const BcdReal m = standard ? kBcdZero : mu;
      const BcdReal s = standard ? kBcdOne : sigma;
      const BcdReal vv = standard ? kBcdOne : v;
      const BcdReal dx = BcdMulValue(&zc, &s);
      const BcdReal x = Rounded(BcdAddValue(&m, &dx));
      BcdReal r;
      int st = NormalPdf(&x, &m, &s, &r);
      Line(os, far ? "npdf_far" : "npdf", st, x, m, s, r);
      st = NormalCdf(&m, &vv, &x, &r);
      Line(os, far ? "ncdf_far" : "ncdf", st, m, vv, x, r);
      const BcdReal p = RandomProbability(rng, 300);
      st = NormalIcdf(&m, &vv, &p, &r);
      Line(os, "nicdf", st, m, vv, p, r);
    }
  });
}

// Degrees of freedom: small ones often, up to a few hundred.
BcdReal RandomDegrees(std::mt19937_64& rng) {
  return Int(Uniform(rng, 0, 2) == 0 ? Uniform(rng, 1, 10) : Uniform(rng, 1, Uniform(rng, 0, 1) ? 60 : 400));
}

TEST(ProbaOracle, StudentChiSquareFisher) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed + 1);
  const long n = bcdtest::SweepCount(40);
  RunOracleCases(kContinuous, "proba-tcf", seed, [n](std::mt19937_64& rng, std::ostream& os) {
    for (long i = 0; i < n; ++i) {
      const BcdReal nu = RandomDegrees(rng), d2 = RandomDegrees(rng);
      const BcdReal t = Random(rng, Uniform(rng, -3, 1), 12, Uniform(rng, 0, 1));
      const BcdReal x = Random(rng, Uniform(rng, -2, 2), 12);
      const BcdReal p = RandomProbability(rng, 20);
      BcdReal r;
      int st = StudentPdf(&nu, &t, &r);
      Line(os, "tpdf", st, nu, t, r);
      st = StudentCdf(&nu, &t, &r);
      Line(os, "tcdf", st, nu, t, r);
      st = StudentIcdf(&nu, &p, &r);
      Line(os, "ticdf", st, nu, p, r);
      st = ChiSquarePdf(&nu, &x, &r);
      Line(os, "cpdf", st, nu, x, r);
      st = ChiSquareCdf(&nu, &x, &r);
      Line(os, "ccdf", st, nu, x, r);
      st = ChiSquareIcdf(&nu, &p, &r);
      Line(os, "cicdf", st, nu, p, r);
      const BcdReal f = Random(rng, Uniform(rng, -2, 1), 12);
      st = FisherPdf(&nu, &d2, &f, &r);
      Line(os, "fpdf", st, nu, d2, f, r);
      st = FisherCdf(&nu, &d2, &f, &r);
      Line(os, "fcdf", st, nu, d2, f, r);
      st = FisherIcdf(&nu, &d2, &p, &r);
      Line(os, "ficdf", st, nu, d2, p, r);
    }
  });
}

TEST(ProbaOracle, GammaAndLogGamma) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed + 4);
  const long n = bcdtest::SweepCount(300);
  RunOracleCases(kContinuous, "proba-gamma", seed, [n](std::mt19937_64& rng, std::ostream& os) {
    for (long i = 0; i < n; ++i) {
      // (0, 1776) for Γ, out to ±1E6 for ln Γ, and negative non-integers down to -60.
      const int shape = Uniform(rng, 0, 3);
      BcdReal x = Random(rng, Uniform(rng, -3, shape == 3 ? 6 : 2), 12, shape == 2);
      if (shape == 2 && BcdIsInteger(&x)) continue;
      BcdReal r;
      int st;
      if (shape != 3 && !(x.exponent == 3 && (x.mantissa >> 48) > 0x177) && x.exponent <= 3) {
        st = BcdGamma(&x, &r);
        Line(os, "gam", st, x, r);
      }
      st = BcdLnGamma(&x, &r);
      Line(os, "lgam", st, x, r);
    }
  });
}

}  // namespace

namespace {

TEST(ProbaOracle, BinomialAndPoissonExact) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed + 2);
  const long n = bcdtest::SweepCount(150);
  RunOracleCases(kDiscrete, "proba-discrete", seed, [n](std::mt19937_64& rng, std::ostream& os) {
    for (long i = 0; i < n; ++i) {
      const int trials = Uniform(rng, 0, 3) == 0 ? Uniform(rng, 1, 12) : Uniform(rng, 1, 200);
      const BcdReal bn = Int(trials), bk = Int(Uniform(rng, 0, trials));
      // p with 1 to 12 digits, now and then far from the middle.
      BcdReal p = Random(rng, Uniform(rng, 0, 4) == 0 ? -Uniform(rng, 2, 6) : -1, Uniform(rng, 1, 12));
      if (Uniform(rng, 0, 7) == 0) p = Rounded(BcdSubValue(&kBcdOne, &p));
      BcdReal r;
      int st = BinomialPdf(&bn, &p, &bk, &r);
      Line(os, "bpdf", st, bn, p, bk, r);
      st = BinomialCdf(&bn, &p, &bk, &r);
      Line(os, "bcdf", st, bn, p, bk, r);
      const BcdReal lambda = Random(rng, Uniform(rng, -3, 2), Uniform(rng, 1, 12));
      const BcdReal pk = Int(Uniform(rng, 0, 200));
      st = PoissonPdf(&lambda, &pk, &r);
      Line(os, "ppdf", st, lambda, pk, r);
      st = PoissonCdf(&lambda, &pk, &r);
      Line(os, "pcdf", st, lambda, pk, r);
    }
  });
}

// Counts beyond the exact sums: the product up to its limit and the saddle-point form beyond,
// with n up to 1E12 and p of a few digits (so that np is exact at 15 digits).
TEST(ProbaOracle, BinomialLargeCounts) {
  const uint64_t seed = bcdtest::SweepSeed(kSeed + 3);
  const long n = bcdtest::SweepCount(120);
  RunOracleCases(kDiscrete, "proba-binomial-large", seed, [n](std::mt19937_64& rng, std::ostream& os) {
    for (long i = 0; i < n; ++i) {
      const BcdReal bn = Random(rng, Uniform(rng, 3, 11), Uniform(rng, 1, 4));
      const BcdReal p = Random(rng, -Uniform(rng, 1, 2), Uniform(rng, 1, 3));
      // k near the mean np, within a few deviations, or anywhere now and then.
      const BcdReal mean = BcdMulValue(&bn, &p);
      const BcdReal q = BcdSubValue(&kBcdOne, &p);
      BcdReal sd;
      const BcdReal var = BcdMulValue(&mean, &q);
      BcdSqrt(&var, &sd);
      BcdReal z = Random(rng, -1, 3, Uniform(rng, 0, 1));
      z.mantissa = (z.mantissa & 0x00FFFFFFFFFFFFFFull) | (static_cast<uint64_t>(Uniform(rng, 0, 6)) << 56);
      const BcdReal off = BcdMulValue(&z, &sd);
      BcdReal k = BcdAddValue(&mean, &off);
      BcdFloor(&k, &k);
      if (k.kind < 0 || BcdIsZero(&k)) k = kBcdOne;
      if (BcdLess(&bn, &k)) k = bn;
      BcdReal r;
      const int st = BinomialPdf(&bn, &p, &k, &r);
      Line(os, "bpdfbig", st, bn, p, k, r);
    }
  });
}

}  // namespace
