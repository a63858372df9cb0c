// Time value of money against Python decimal: random problems solved for each unknown in turn,
// and whole amortization schedules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "bcd_test_util.h"
#include "numbers/conversions.h"
#include "numbers/finance.h"
#include "proba_test_util.h"

namespace {

// d14.d13…d0E(exponent) as a text Python reads.
std::string Text(const BcdReal& x) {
  if (BcdIsZero(&x)) return "0";
  std::string s = x.kind < 0 ? "-" : "";
  for (int i = 14; i >= 0; --i) {
    s += static_cast<char>('0' + ((x.mantissa >> (4 * i)) & 0xF));
    if (i == 14) s += '.';
  }
  return s + "E" + std::to_string(x.exponent);
}

BcdReal Rand(std::mt19937_64& rng, int lowExp, int highExp, bool negative) {
  return probatest::Random(rng, probatest::Uniform(rng, lowExp, highExp), 6, negative);
}

struct Tvm {
  BcdReal n, iyr, pv, pmt, fv, ppyr, cpyr, beg;
};

void Write(std::ostream& os, const std::string& label, const Tvm& t) {
  os << label << ' ' << Text(t.n) << ' ' << Text(t.iyr) << ' ' << Text(t.pv) << ' ' << Text(t.pmt)
     << ' ' << Text(t.fv) << ' ' << Text(t.ppyr) << ' ' << Text(t.cpyr) << ' ' << Text(t.beg) << '\n';
}

// A problem with one sign change in its cash flows (one rate solves it): a loan with a balloon
// still owed, or a saving plan from a deposit towards a goal. PMT comes from the solver.
Tvm RandomProblem(std::mt19937_64& rng) {
  static const int perYear[] = {1, 2, 4, 12, 52, 365};
  Tvm t;
  t.n = IntToBcdValue(probatest::Uniform(rng, 2, 480));  // one period leaves some rates free
  const int ppyr = perYear[probatest::Uniform(rng, 0, 5)];
  t.ppyr = IntToBcdValue(ppyr);
  t.cpyr = probatest::Uniform(rng, 0, 2) ? t.ppyr : IntToBcdValue(perYear[probatest::Uniform(rng, 0, 5)]);
  // Rates of 0.01 % … 99 % a year, a few negative and a few zero, kept to a growth over the term
  // of at most e^10 either way: beyond it PMT's twelve digits no longer fix N.
  const int rateKind = probatest::Uniform(rng, 0, 19);
  for (;;) {
    t.iyr = rateKind == 0 ? kBcdZero : Rand(rng, -2, rateKind == 1 ? 0 : 1, rateKind == 1);
    const double r = BcdToDouble(&t.iyr) / 100 / ppyr;
    if (std::fabs(BcdToDouble(&t.n) * std::log1p(r)) <= 10) break;
  }
  t.beg = probatest::Uniform(rng, 0, 1) ? kBcdOne : kBcdZero;
  if (probatest::Uniform(rng, 0, 1)) {
    t.pv = Rand(rng, 2, 6, false);
    t.fv = probatest::Uniform(rng, 0, 2) ? kBcdZero : Rand(rng, 0, t.pv.exponent, true);
  } else {
    t.pv = probatest::Uniform(rng, 0, 2) ? kBcdZero : Rand(rng, 1, 4, true);
    t.fv = Rand(rng, 3, 7, false);
  }
  TvmPayment(&t.n, &t.iyr, &t.pv, &t.fv, &t.ppyr, &t.cpyr, &t.beg, &t.pmt);
  return t;
}

TEST(FinanceOracle, EachUnknownSatisfiesTheEquation) {
  const uint64_t seed = bcdtest::SweepSeed(0x7e5f00d);
  const long problems = bcdtest::SweepCount(200);
  probatest::RunOracleCases("tests/numbers/oracles/finance_tvm.py", "finance-tvm", seed,
                            [&](std::mt19937_64& rng, std::ostream& os) {
    for (long k = 0; k < problems; ++k) {
      const Tvm t = RandomProblem(rng);
      const std::string label = "problem" + std::to_string(k);
      Write(os, label + ".pmt", t);
      Tvm s = t;
      int status = TvmPeriods(&t.iyr, &t.pv, &t.pmt, &t.fv, &t.ppyr, &t.cpyr, &t.beg, &s.n);
      EXPECT_LE(status, 1) << label << " N, seed " << seed;
      if (status <= 1) Write(os, label + ".n", s);
      s = t;
      // Half the solves start from the rate the caller holds, half from far away.
      s.iyr = probatest::Uniform(rng, 0, 1) ? t.iyr : kBcdUndefined;
      status = TvmSolve(&t.n, &s.iyr, &t.pv, &t.pmt, &t.fv, &t.ppyr, &t.cpyr, &t.beg, nullptr, 0);
      EXPECT_LE(status, 1) << label << " I%YR, seed " << seed << ": N " << Text(t.n) << " PV " << Text(t.pv)
                                << " PMT " << Text(t.pmt) << " FV " << Text(t.fv) << " BEG " << Text(t.beg);
      if (status <= 1) Write(os, label + ".i", s);
      s = t;
      status = TvmPresentValue(&t.n, &t.iyr, &t.pmt, &t.fv, &t.ppyr, &t.cpyr, &t.beg, &s.pv);
      EXPECT_LE(status, 1) << label << " PV, seed " << seed;
      if (status <= 1) Write(os, label + ".pv", s);
      s = t;
      status = TvmFutureValue(&t.n, &t.iyr, &t.pv, &t.pmt, &t.ppyr, &t.cpyr, &t.beg, &s.fv);
      EXPECT_LE(status, 1) << label << " FV, seed " << seed;
      if (status <= 1) Write(os, label + ".fv", s);
    }
  });
}

struct Schedule {
  const char* n;
  const char* iyr;
  const char* pv;
  const char* pmt;
  const char* ppyr;
  const char* cpyr;
  const char* beg;
};

TEST(FinanceOracle, AmortizationScheduleToTheCent) {
  const Schedule loans[] = {
      {"360", "6", "100000", "-599.55", "12", "12", "0"},
      {"360", "6", "100000", "-596.57", "12", "12", "1"},
      {"360", "4.375", "250000", "-1248.207", "12", "2", "0"},
      {"360", "7.25", "-80000", "545.745", "12", "12", "0"},
  };
  probatest::RunOracleCases("tests/numbers/oracles/finance_amort.py", "finance-amort", 0,
                            [&](std::mt19937_64&, std::ostream& os) {
    for (const Schedule& s : loans) {
      Tvm t{bcdtest::Num(s.n), bcdtest::Num(s.iyr), bcdtest::Num(s.pv), bcdtest::Num(s.pmt), kBcdZero,
            bcdtest::Num(s.ppyr), bcdtest::Num(s.cpyr), bcdtest::Num(s.beg)};
      os << "loan " << Text(t.n) << ' ' << Text(t.iyr) << ' ' << Text(t.pv) << ' ' << Text(t.pmt) << ' '
         << Text(t.ppyr) << ' ' << Text(t.cpyr) << ' ' << s.beg << " 2\n";
      const BcdReal first = kBcdOne;
      auto row = [](void* context, int32_t p, const BcdReal* before, const BcdReal* after,
                    const BcdReal* interest, const BcdReal* principal) {
        *static_cast<std::ostream*>(context) << "row " << p << ' ' << Text(*before) << ' ' << Text(*after)
                                             << ' ' << Text(*interest) << ' ' << Text(*principal) << '\n';
        return 0;
      };
      EXPECT_EQ(AmortizeTable(&first, &t.n, &t.n, &t.iyr, &t.pv, &t.pmt, &t.ppyr, &t.cpyr, &t.beg, 2,
                              row, &os), 0);
    }
  });
}

}  // namespace
