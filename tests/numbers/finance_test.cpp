// Time value of money: the worked mortgage, the zero-rate forms, the statuses, the Newton step cap
// and amortization.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bcd_test_util.h"
#include "numbers/finance.h"

using bcdtest::Num;
using bcdtest::SameWords;

namespace {

// One problem: every field as text ("" = 0).
struct Problem {
  // The order matches Make's argument list, since Make fills the struct by position. The rate iyr
  // is in percent per year, so 6 means 6 %, and beg is 1 for payments at the beginning of a
  // period, 0 for the end.
  BcdReal n, iyr, pv, pmt, fv, ppyr, cpyr, beg;
};

// The defaults give monthly payments, monthly compounding and payments at the end of the period.
// Money received is positive and money paid is negative, hence 100000 with -599.55. The field
// being solved for still needs a text; Solve ignores it, except for the rate, where it is the
// starting guess.
Problem Make(const char* n, const char* iyr, const char* pv, const char* pmt, const char* fv,
             const char* ppyr = "12", const char* cpyr = "12", const char* beg = "0") {
  return Problem{Num(n), Num(iyr), Num(pv), Num(pmt), Num(fv), Num(ppyr), Num(cpyr), Num(beg)};
}

// The enumerators index the table in Name, so both lists must keep the same order.
enum Unknown { kN, kI, kPV, kPMT, kFV };

// Runs the one solver that belongs to the unknown and passes it the other fields. The problem is
// taken by value, so the pointers handed on refer to a private copy and the case tables stay
// intact. The progress callback and the odd-period mode reach only the rate solver; the other
// unknowns ignore them.
int Solve(Unknown which, Problem p, BcdReal* out, TvmProgress progress = nullptr, int odd = 0) {
  switch (which) {
    case kN: return TvmPeriods(&p.iyr, &p.pv, &p.pmt, &p.fv, &p.ppyr, &p.cpyr, &p.beg, out);
    case kI:
      *out = p.iyr;
      // The rate solver uses out both ways: it reads the guess from it and leaves the rate there.
      // That is why iyr is copied in first, and why a case can start from 25 and still expect 6.
      return TvmSolve(&p.n, out, &p.pv, &p.pmt, &p.fv, &p.ppyr, &p.cpyr, &p.beg, progress, odd);
    case kPV: return TvmPresentValue(&p.n, &p.iyr, &p.pmt, &p.fv, &p.ppyr, &p.cpyr, &p.beg, out);
    case kPMT: return TvmPayment(&p.n, &p.iyr, &p.pv, &p.fv, &p.ppyr, &p.cpyr, &p.beg, out);
    case kFV: return TvmFutureValue(&p.n, &p.iyr, &p.pv, &p.pmt, &p.ppyr, &p.cpyr, &p.beg, out);
  }
  return -1;
}

const char* Name(Unknown u) {
  static const char* names[] = {"N", "I%YR", "PV", "PMT", "FV"};
  return names[u];
}

struct ValueCase {
  const char* what;
  Unknown unknown;
  Problem problem;
  const char* expected;
};

// Each case solves for one field from the others. For example, 48 payments at no interest from
// 12000 to -2400 give -(12000 - 2400)/48 = -200, and a single payment of 1100 on 1000 gives a rate
// of 10. Some expected rates miss the round number slightly, because the payment they start from
// is itself rounded.
TEST(Finance, SolvedValues) {
  const ValueCase cases[] = {
      {"mortgage payment", kPMT, Make("360", "6", "100000", "0", "0"), "-599.550525153"},
      {"mortgage term", kN, Make("0", "6", "100000", "-599.550525153", "0"), "360"},
      {"mortgage rate", kI, Make("360", "0", "100000", "-599.550525153", "0"), "6"},
      {"rate of the rounded payment", kI, Make("360", "0", "100000", "-599.55", "0"), "5.99999183174"},
      {"rate from a guess far off", kI, Make("360", "25", "100000", "-599.550525153", "0"), "6"},
      {"mortgage present value", kPV, Make("360", "6", "0", "-599.550525153", "0"), "100000"},
      {"payments at the beginning", kPMT, Make("360", "6", "100000", "0", "0", "12", "12", "1"),
       "-596.567686719"},
      // Without interest: PMT = −(PV + FV)/N, N = −(PV + FV)/PMT, PV = −N·PMT − FV, FV = −PV − N·PMT.
      {"zero rate payment", kPMT, Make("48", "0", "12000", "0", "-2400"), "-200"},
      {"zero rate term", kN, Make("0", "0", "12000", "-200", "-2400"), "48"},
      {"zero rate present value", kPV, Make("48", "0", "0", "-200", "-2400"), "12000"},
      {"zero rate future value", kFV, Make("48", "0", "12000", "-200", "0"), "-2400"},
      {"zero rate, payments at the beginning", kPMT, Make("10", "0", "1000", "0", "0", "12", "12", "1"), "-100"},
      // The closed forms of the rate.
      {"no payments, no growth", kI, Make("10", "5", "1000", "0", "-1000"), "0"},
      {"no payments, doubling in 12 years", kI, Make("12", "0", "1000", "0", "-2000", "1", "1"), "5.94630943593"},
      {"one payment", kI, Make("1", "0", "1000", "-1100", "0", "1", "1"), "10"},
      {"compounding twice per payment", kPMT, Make("10", "8", "1000", "0", "0", "1", "2"), "-150.10677067"},
      {"compounding twice per payment, rate", kI, Make("10", "0", "1000", "-150.10677067", "0", "1", "2"), "7.99999999994"},
      {"a saver's future value", kFV, Make("120", "3", "0", "-100", "0"), "13974.1418876"},
      {"a saver's rate", kI, Make("120", "7", "0", "-100", "13974.1418876"), "2.99999999995"},
  };
  for (const ValueCase& c : cases) {
    BcdReal out;
    const int status = Solve(c.unknown, c.problem, &out);
    // The two bounds together demand a status of exactly 1. That is success for these solvers,
    // even where the answer is a whole number such as 48; the amortization calls below report
    // success as 0.
    EXPECT_LE(status, 1) << c.what;
    EXPECT_GE(status, 1) << c.what << ": results carry the sticky flag";
    // There is no tolerance here, so a change in the last digit of a result fails the case.
    EXPECT_TRUE(SameWords(out, Num(c.expected))) << c.what << " (" << Name(c.unknown) << "): " << out
                                                   << " expected " << c.expected;
  }
}

struct StatusCase {
  const char* what;
  Unknown unknown;
  Problem problem;
  int status;
};

// Covers inputs that are rejected and problems without a single answer. With no periods, a debt of
// 100 cannot be paid off, which is no solution, while a debt of 0 is met by whatever payment,
// which is many or none. At zero rate, 100 owed with a payment of +10 gives a term of -100/10 =
// -10, which is refused as invalid input.
TEST(Finance, Statuses) {
  const StatusCase cases[] = {
      {"no payments per year", kPMT, Make("360", "6", "100000", "0", "0", "0"), TVM_INVALID_PYR},
      {"2.5 payments per year", kPMT, Make("360", "6", "100000", "0", "0", "2.5"), TVM_INVALID_PYR},
      {"negative payments per year", kFV, Make("360", "6", "100000", "-5", "0", "-12"), TVM_INVALID_PYR},
      {"2.5 compoundings per year", kPV, Make("360", "6", "0", "-5", "0", "12", "2.5"), TVM_INVALID_PYR},
      {"rate of -100 %", kPMT, Make("360", "-100", "100000", "0", "0"), TVM_INVALID_RATE},
      {"rate below -100 %", kN, Make("0", "-150", "100000", "-600", "0"), TVM_INVALID_RATE},
      {"undefined present value", kPMT, Make("360", "6", "undef", "0", "0"), TVM_INVALID_INPUT},
      {"infinite future value", kPV, Make("360", "6", "0", "-5", "inf"), TVM_INVALID_INPUT},
      {"half a period with a payment", kI, Make("0.5", "0", "1000", "-100", "0"), TVM_INVALID_N},
      {"no periods", kI, Make("0", "0", "1000", "0", "-1100"), TVM_INVALID_N},
      {"negative periods", kI, Make("-12", "0", "1000", "0", "-1100"), TVM_INVALID_N},
      {"a billion periods", kI, Make("1E9", "0", "1000", "-1", "0"), TVM_INVALID_N},
      {"all positive", kI, Make("360", "0", "100000", "500", "100"), TVM_MANY_OR_NO},
      {"nothing to grow", kI, Make("10", "0", "0", "0", "0"), TVM_MANY_OR_NO},
      {"growth without a start", kI, Make("10", "0", "0", "0", "-100"), TVM_NO_SOLUTION},
      {"growth of the wrong sign", kI, Make("10", "0", "100", "0", "100"), TVM_NO_SOLUTION},
      {"payments that never reach the goal", kI, Make("10", "0", "0", "-100", "-500"), TVM_NO_SOLUTION},
      {"payment with nothing owed and no time", kPMT, Make("0", "0", "0", "0", "0"), TVM_MANY_OR_NO},
      {"payment with no time", kPMT, Make("0", "5", "100", "0", "0"), TVM_NO_SOLUTION},
      {"term without payments", kN, Make("0", "0", "100", "0", "-100"), TVM_MANY_OR_NO},
      {"zero rate, negative term", kN, Make("0", "0", "100", "10", "0"), TVM_INVALID_INPUT},
  };
  for (const StatusCase& c : cases) {
    // A defined value goes in first, so an output the solver forgot to write cannot pass as
    // undefined. For the rate, Solve replaces the 7 with the guess, which is defined as well.
    BcdReal out = Num("7");
    EXPECT_EQ(Solve(c.unknown, c.problem, &out), c.status) << c.what;
    EXPECT_TRUE(BcdIsUndefined(&out)) << c.what << ": a failed solve leaves undefined, got " << out;
  }
}

// The step callback has no context argument, so the count lives in a global that must be reset
// before a counted solve.
int gSteps = 0;
int CountSteps(int32_t iteration, const BcdReal*) {
  // Compared before the increment: iterations are numbered from 0 without gaps or repeats.
  EXPECT_EQ(iteration, gSteps);
  ++gSteps;
  return 0;
}
// A nonzero return asks the solver to stop. Numbering starts at 0, so iteration 2 is the third
// call.
int StopAtThird(int32_t iteration, const BcdReal*) { return iteration == 2; }

TEST(Finance, ProgressCallbackSeesEveryStepAndCanStop) {
  gSteps = 0;
  BcdReal out;
  EXPECT_EQ(Solve(kI, Make("360", "0", "100000", "-599.55", "0"), &out, CountSteps), 1);
  // More than two steps are needed here, or StopAtThird would never get its third call on the same
  // problem below.
  EXPECT_GT(gSteps, 2);
  EXPECT_LT(gSteps, 100);
  EXPECT_EQ(Solve(kI, Make("360", "0", "100000", "-599.55", "0"), &out, StopAtThird), TVM_USER_ABORT);
  EXPECT_TRUE(BcdIsUndefined(&out));
}

// Separate from gSteps because this callback only counts and does not check the numbering.
int gCalls = 0;
int CountCalls(int32_t, const BcdReal*) {
  ++gCalls;
  return 0;
}

TEST(Finance, NewtonIterationIsCapped) {
  // A simple-interest odd period of almost a whole period: each step overshoots by nearly the
  // whole distance, so the iteration creeps; the cap ends it with "No solution".
  gCalls = 0;
  BcdReal out;
  // A rate does exist: 1000·(1 + 0.999·r)·(1 + r) = 1500 holds near r = 0.225. The status
  // therefore comes from running out of steps, not from the equation, and a caller cannot tell the
  // two apart by it.
  const Problem creeping = Make("1.999", "0", "1000", "0", "-1500", "1", "1");
  EXPECT_EQ(Solve(kI, creeping, &out, CountCalls, TVM_ODD_SIMPLE), TVM_NO_SOLUTION);
  // The callback runs once per step, so the call count equals the cap exactly.
  EXPECT_EQ(gCalls, TVM_MAX_ITERATIONS);
  EXPECT_TRUE(BcdIsUndefined(&out));
  // Half a period of overshoot still converges well inside the cap.
  gCalls = 0;
  // Here 1000·(1 + 0.5·r)·(1 + r) = 1500, which has its root near r = 0.303.
  EXPECT_EQ(Solve(kI, Make("1.5", "0", "1000", "0", "-1500", "1", "1"), &out, CountCalls, TVM_ODD_SIMPLE), 1);
  EXPECT_LT(gCalls, 100);
}

// Near a rate of 0 the rounding noise of the iteration never settles the last digits; the solve
// still ends with the rate the arithmetic allows.
TEST(Finance, NoiseLimitedRatesStillConverge) {
  BcdReal out, d;
  ASSERT_EQ(Solve(kI, Make("7", "0", "0", "-7584.41744662", "53091.2", "365", "365", "1"), &out), 1);
  // Seven payments of 7584.41744662 add up to 53090.922, only about 0.278 short of the goal.
  // Spread over 28 payment-days of interest this is roughly 1.31E-6 a day, or 0.04776 % a year. So
  // little interest is left after the subtraction that the test allows a small tolerance instead
  // of comparing digits.
  const BcdReal daily = Num("0.0477593986018"), dailyTolerance = Num("5E-11");
  BcdSub(&out, &daily, &d);
  BcdAbs(&d);
  EXPECT_TRUE(BcdLess(&d, &dailyTolerance)) << out;
  // 169 payments of a rounded 84691.5/169: the rate is 0 but for the rounding.
  ASSERT_EQ(Solve(kI, Make("169", "3", "0", "-501.133136095", "84691.5"), &out), 1);
  // The 169 payments come to 84691.500000055, a trace more than the goal, so the true rate lies
  // just below 0. Only its size is checked, as its sign hangs on the last digits.
  BcdAbs(&out);
  const BcdReal nearZero = Num("1E-8");
  EXPECT_TRUE(BcdLess(&out, &nearZero)) << out;
}

// The odd first period: the rate that solves PV·g·(1+r)^n + PMT·(1+r·BEG)·((1+r)^n − 1)/r + FV
// = 0 with g = (1+r)^f (compound) or 1 + r·f (simple), for N = n + f.
TEST(Finance, OddPeriodModes) {
  // Mode 1 compounds over the fraction of a period and mode 2 charges simple interest on it. For N
  // = 2.5 at 10 %, simple gives 1000·1.1²·1.05 = 1270.5 exactly; compound gives 1000·1.1^2.5 =
  // 1269.059, and rounding that to 1269.06 moves the expected rate to 10.0000448548.
  struct Case {
    const char* what;
    Problem p;
    int mode;
    const char* expected;
  };
  const Case cases[] = {
      // 10 + 1/2 years at 10 %: 1000·1.1^0.5·(1.1^10 + …) from payments of 100 a year.
      {"compound, end", Make("10.5", "0", "1000", "-170.688810152", "0", "1", "1"), 1, "10"},
      {"compound, beginning", Make("10.5", "0", "1000", "-155.171645592", "0", "1", "1", "1"), 1, "10"},
      {"simple, end", Make("10.5", "0", "1000", "-170.882664627", "0", "1", "1"), 2, "10"},
      {"simple, no payments", Make("2.5", "0", "1000", "0", "-1270.5", "1", "1"), 2, "10"},
      {"compound, no payments", Make("2.5", "0", "1000", "0", "-1269.06", "1", "1"), 1, "10.0000448548"},
      {"whole N ignores the mode", Make("360", "0", "100000", "-599.550525153", "0"), 2, "6"},
  };
  for (const Case& c : cases) {
    BcdReal out;
    const int status = Solve(kI, c.p, &out, nullptr, c.mode);
    EXPECT_EQ(status, 1) << c.what;
    BcdReal diff, expected = Num(c.expected);
    BcdSub(&out, &expected, &diff);
    BcdAbs(&diff);
    // The payments in the table are rounded, so the rate is recovered only approximately and is
    // compared within a tolerance.
    const BcdReal tolerance = Num("2E-8");
    EXPECT_TRUE(BcdLess(&diff, &tolerance)) << c.what << ": " << out << " expected " << c.expected;
  }
}

// With r the rate and k the number of periods, c is (1 + r)^k and s is ((1 + r)^k - 1)/r. At r = 0
// the quotient would be 0/0, and its limit k is expected: 12 for twelve periods.
TEST(Finance, GrowthFactors) {
  BcdReal s, c;
  const BcdReal zero = Num("0"), k = Num("12");
  EXPECT_EQ(TvmGrowthFactors(&zero, &k, 0, &s, &c), 0);
  EXPECT_TRUE(SameWords(s, Num("12")));
  EXPECT_TRUE(SameWords(c, Num("1")));
  // A third argument of 1 negates the exponent, so the limit at rate 0 becomes -12.
  EXPECT_EQ(TvmGrowthFactors(&zero, &k, 1, &s, &c), 0);
  EXPECT_TRUE(SameWords(s, Num("-12")));
  const BcdReal r = Num("0.1"), two = Num("2");
  EXPECT_EQ(TvmGrowthFactors(&r, &two, 0, &s, &c), 0);
  // The factors carry more digits than a 12-digit literal, so they are rounded before the exact
  // comparison with 2.1 and 1.21.
  BcdRound12(0, &s, 0);
  BcdRound12(0, &c, 0);
  EXPECT_TRUE(SameWords(s, Num("2.1"))) << s;
  EXPECT_TRUE(SameWords(c, Num("1.21"))) << c;
  const BcdReal huge = Num("1E6"), big = Num("0.5");
  // 1.5^1000000 is about 10^176091, far out of range. With the exponent negated the same inputs
  // vanish towards 0, so the status is underflow instead.
  EXPECT_EQ(TvmGrowthFactors(&big, &huge, 0, &s, &c), TVM_OVERFLOW);
  EXPECT_EQ(TvmGrowthFactors(&big, &huge, 1, &s, &c), TVM_UNDERFLOW);
}

TEST(Finance, PeriodicRate) {
  const BcdReal twelve = Num("12"), one = Num("1"), two = Num("2");
  BcdReal r = Num("6");
  // Converts in place from percent per year to a fraction per payment: 6/100/12 = 0.005. Payments
  // per year come before compoundings per year, and r must be set again before each call because
  // the result overwrites it.
  TvmPeriodicRate(&r, &twelve, &twelve);
  EXPECT_TRUE(SameWords(r, Num("0.005"))) << r;
  r = Num("8");
  TvmPeriodicRate(&r, &one, &two);  // 1.04² − 1
  BcdRound12(0, &r, 0);
  EXPECT_TRUE(SameWords(r, Num("0.0816"))) << r;
  // A zero rate must remain exactly zero even when compounding and payment periods differ.
  r = Num("0");
  TvmPeriodicRate(&r, &one, &two);
  EXPECT_TRUE(BcdIsZero(&r));
}

// Amortization ---------------------------------------------------------------------------------

struct Loan {
  Problem p;
  int32_t digits;
};

struct Row {
  int32_t p;
  BcdReal before, after, interest, principal;
};

// The context is the vector of rows. Values are copied out of the pointers so they can be compared
// after the call, and returning 0 lets the table go on.
int Collect(void* context, int32_t p, const BcdReal* before, const BcdReal* after,
            const BcdReal* interest, const BcdReal* principal) {
  static_cast<std::vector<Row>*>(context)->push_back(Row{p, *before, *after, *interest, *principal});
  return 0;
}

TEST(Amortization, FirstPaymentsOfTheMortgage) {
  Problem m = Make("360", "6", "100000", "-599.55", "0");
  BcdReal start = Num("1"), count = Num("1"), pv = m.pv, principal, interest;
  // The balance argument is read and overwritten: it enters as the loan and leaves as the balance
  // after the range. Hence the copy in pv, which keeps m.pv for the next call. Interest is
  // 100000·0.005 = 500 and principal the remaining 99.55, both with the sign of the payment.
  ASSERT_EQ(AmortizeRange(&start, &count, &m.n, &m.iyr, &pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, 2,
                          &principal, &interest), 0);
  EXPECT_TRUE(SameWords(interest, Num("-500"))) << interest;
  EXPECT_TRUE(SameWords(principal, Num("-99.55"))) << principal;
  EXPECT_TRUE(SameWords(pv, Num("99900.45"))) << pv;
  // The first year: 12 payments.
  count = Num("12");
  // Starts again from the original loan, as the call above left 99900.45 here. The parts must add
  // up: 1228 + 5966.6 = 7194.6 = 12·599.55.
  pv = m.pv;
  ASSERT_EQ(AmortizeRange(&start, &count, &m.n, &m.iyr, &pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, 2,
                          &principal, &interest), 0);
  EXPECT_TRUE(SameWords(principal, Num("-1228"))) << principal;
  EXPECT_TRUE(SameWords(interest, Num("-5966.6"))) << interest;
  EXPECT_TRUE(SameWords(pv, Num("98772"))) << pv;
}

TEST(Amortization, ClosedFormAgreesWithTheSchedule) {
  // Without rounding (digits 11) the closed form runs; at 10 places the schedule does: the two
  // must agree in sign and to well within a cent.
  for (const char* beg : {"0", "1"}) {
    Problem m = Make("360", "6", "100000", "-599.550525153", "0", "12", "12", beg);
    // Each text is the first payment and the number of payments. "350 20" would run to payment
    // 369, so it also checks that both methods cut the range at 360 alike.
    for (const char* range : {"1 1", "13 12", "200 100", "350 20"}) {
      int s = 0, c = 0;
      std::sscanf(range, "%d %d", &s, &c);
      BcdReal start = IntToBcdValue(s), count = IntToBcdValue(c);
      // Each method gets its own balance, since the first call overwrites the one it is given.
      BcdReal pv1 = m.pv, p1, i1, pv2 = m.pv, p2, i2;
      ASSERT_EQ(AmortizeRange(&start, &count, &m.n, &m.iyr, &pv1, &m.pmt, &m.ppyr, &m.cpyr, &m.beg,
                              11, &p1, &i1), 0);
      ASSERT_EQ(AmortizeRange(&start, &count, &m.n, &m.iyr, &pv2, &m.pmt, &m.ppyr, &m.cpyr, &m.beg,
                              10, &p2, &i2), 0);
      for (auto [a, b] : {std::pair{p1, p2}, {i1, i2}, {pv1, pv2}}) {
        BcdReal d;
        BcdSub(&a, &b, &d);
        BcdAbs(&d);
        const BcdReal tolerance = Num("1E-5");
        EXPECT_TRUE(BcdLess(&d, &tolerance)) << "BEG " << beg << " range " << range << ": " << a << " vs " << b;
      }
    }
  }
}

TEST(Amortization, BoundsAndTheEnd) {
  Problem m = Make("360", "6", "100000", "-599.55", "0");
  BcdReal pv = m.pv, principal, interest;
  struct Bad {
    const char* start;
    const char* count;
  };
  // First payment and count must both be whole, finite and at least 1; breaking either rule gives
  // the same status.
  for (Bad b : {Bad{"0", "1"}, Bad{"1", "0"}, Bad{"1.5", "2"}, Bad{"2", "-1"}, Bad{"inf", "1"}}) {
    BcdReal s = Num(b.start), c = Num(b.count);
    EXPECT_EQ(AmortizeRange(&s, &c, &m.n, &m.iyr, &pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, 2,
                            &principal, &interest), TVM_INVALID_N) << b.start << " " << b.count;
    EXPECT_TRUE(BcdIsUndefined(&principal));
  }
  // A range past the end is empty; one that runs over is cut at N.
  BcdReal s = Num("400"), c = Num("5");
  EXPECT_EQ(AmortizeRange(&s, &c, &m.n, &m.iyr, &pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, 2,
                          &principal, &interest), 0);
  EXPECT_TRUE(BcdIsZero(&principal));
  EXPECT_TRUE(BcdIsZero(&interest));
  // Runs all 360 payments to get the final balance that the cut range below has to reproduce.
  BcdReal whole = Num("1"), all = Num("360"), pvAll = m.pv, pAll, iAll;
  AmortizeRange(&whole, &all, &m.n, &m.iyr, &pvAll, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, 2, &pAll, &iAll);
  // Payments 359 to 368 are asked for, but only 359 and 360 exist.
  s = Num("359");
  c = Num("10");
  pv = m.pv;
  AmortizeRange(&s, &c, &m.n, &m.iyr, &pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, 2, &principal, &interest);
  // The late range ends on the same balance as the full run, so the payments before its start are
  // taken into account although they are not reported.
  EXPECT_TRUE(SameWords(pv, pvAll)) << pv << " vs " << pvAll;
  // Two payments of -599.55. The sum shows that exactly two were counted and that the last one is
  // not adjusted to clear the remaining balance.
  BcdReal twoPayments = Num("-1199.1"), sum;
  BcdAdd(&principal, &interest, &sum, Subtract::No);
  EXPECT_TRUE(SameWords(sum, twoPayments)) << sum;
}

TEST(Amortization, TableRowsChainAndStop) {
  Problem m = Make("24", "12", "1000", "-47.07", "0");
  std::vector<Row> rows;
  // Both ends are included, giving four rows. Payments 1 and 2 must be worked through first, with
  // rounding on the way: the second interest, 962.93·0.01 = 9.6293, counts as 9.63.
  BcdReal from = Num("3"), to = Num("6");
  ASSERT_EQ(AmortizeTable(&from, &to, &m.n, &m.iyr, &m.pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, 2,
                          Collect, &rows), 0);
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows carry the payment number within the loan, not an index within the table.
    EXPECT_EQ(rows[i].p, static_cast<int32_t>(3 + i));
    if (i) {
      EXPECT_TRUE(SameWords(rows[i].before, rows[i - 1].after));
    }
    BcdReal d;
    BcdSub(&rows[i].after, &rows[i].before, &d);
    // Principal is the change of the balance, after minus before, and so is negative while the
    // debt shrinks.
    EXPECT_TRUE(SameWords(d, rows[i].principal)) << i;
  }
  // Balance after 2 payments of 47.07 at 1 %: 1000 → 962.93 → 925.49.
  EXPECT_TRUE(SameWords(rows[0].before, Num("925.49"))) << rows[0].before;
  // Unlike AmortizeRange, the table leaves the caller's balance alone.
  EXPECT_TRUE(SameWords(m.pv, Num("1000")));
  rows.clear();
  // A reversed range, 6 to 3, is empty and succeeds without calling back, whereas a start of 0
  // below is an error.
  EXPECT_EQ(AmortizeTable(&to, &from, &m.n, &m.iyr, &m.pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, 2,
                          Collect, &rows), 0);
  EXPECT_TRUE(rows.empty());
  BcdReal zero = Num("0");
  EXPECT_EQ(AmortizeTable(&zero, &to, &m.n, &m.iyr, &m.pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, 2,
                          Collect, &rows), TVM_INVALID_N);
  // The callback's nonzero value comes back unchanged as the status of the table. The lambda never
  // looks at its context, so a null one will do.
  auto stop = [](void*, int32_t p, const BcdReal*, const BcdReal*, const BcdReal*, const BcdReal*) {
    return p == 4 ? 30 : 0;
  };
  EXPECT_EQ(AmortizeTable(&from, &to, &m.n, &m.iyr, &m.pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, 2,
                          stop, nullptr), 30);
}

struct Group {
  int32_t first, last;
  BcdReal balance, principal, interest;
};

TEST(Amortization, GroupsOfAYear) {
  // Thirty payments in groups of 12 give 1 to 12, 13 to 24 and a short last group, 25 to 30.
  Problem m = Make("30", "12", "1000", "-38.75", "0");
  std::vector<Group> groups;
  // The lambda captures nothing, so it can serve as a plain function pointer; the vector travels
  // through the context instead.
  auto collect = [](void* context, int32_t first, int32_t last, const BcdReal* balance,
                    const BcdReal* principal, const BcdReal* interest) {
    static_cast<std::vector<Group>*>(context)->push_back(Group{first, last, *balance, *principal, *interest});
    return 0;
  };
  ASSERT_EQ(AmortiseGroups(12, &m.n, &m.iyr, &m.pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, 2, collect, &groups), 0);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].first, 1);
  EXPECT_EQ(groups[0].last, 12);
  EXPECT_EQ(groups[2].first, 25);
  EXPECT_EQ(groups[2].last, 30);
  // Each group equals the range on the loan itself.
  for (const Group& g : groups) {
    // The count stays 12 even for the last group: a range from 25 would reach 36 and is cut at 30.
    // The balance is copied afresh for each group because every range starts from the original
    // loan.
    BcdReal start = IntToBcdValue(g.first), count = Num("12"), pv = m.pv, principal, interest;
    AmortizeRange(&start, &count, &m.n, &m.iyr, &pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, 2, &principal, &interest);
    EXPECT_TRUE(SameWords(pv, g.balance)) << g.first;
    EXPECT_TRUE(SameWords(principal, g.principal)) << g.first;
    EXPECT_TRUE(SameWords(interest, g.interest)) << g.first;
  }
  EXPECT_TRUE(SameWords(m.pv, Num("1000")));
  int calls = 0;
  auto stop = [](void* context, int32_t, int32_t, const BcdReal*, const BcdReal*, const BcdReal*) {
    ++*static_cast<int*>(context);
    return 30;
  };
  EXPECT_EQ(AmortiseGroups(12, &m.n, &m.iyr, &m.pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, 2, stop, &calls), 30);
  // The first nonzero return ends the run, so the second and third groups are never reported.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(AmortiseGroups(0, &m.n, &m.iyr, &m.pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, 2, stop, &calls), TVM_INVALID_N);
}

TEST(Amortization, BalanceAt) {
  Problem m = Make("360", "6", "100000", "-599.55", "0");
  BcdReal out;
  // The balance has the sign of a future value, the amount that would settle the loan, so the
  // 100000 received shows as -100000 before the first payment.
  TvmBalanceAt(0, &m.iyr, &m.pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, &out);
  EXPECT_TRUE(SameWords(out, Num("-100000")));
  TvmBalanceAt(1, &m.iyr, &m.pv, &m.pmt, &m.ppyr, &m.cpyr, &m.beg, &out);
  EXPECT_TRUE(SameWords(out, Num("-99900.45"))) << out;
  const BcdReal one = Num("1");
  // With payments at the beginning, the first one falls due before interest accrues: 100000 -
  // 599.55 = 99400.45. At the end of the period it was 100000·1.005 - 599.55 = 99900.45.
  TvmBalanceAt(1, &m.iyr, &m.pv, &m.pmt, &m.ppyr, &m.cpyr, &one, &out);
  EXPECT_TRUE(SameWords(out, Num("-99400.45"))) << out;
  // The result keeps five decimals, so this balance is not rounded to cents as the schedules above
  // are.
  TvmBalanceAt(2, &m.iyr, &m.pv, &m.pmt, &m.ppyr, &m.cpyr, &one, &out);
  EXPECT_TRUE(SameWords(out, Num("-99297.90225"))) << out;  // 99400.45·1.005 − 599.55
}

}  // namespace
