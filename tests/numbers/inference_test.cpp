// The twelve tests and intervals: a table of inputs checked record by record against an
// independent computation (tests/numbers/oracles/proba_inference.py), and the edge cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bcd_test_util.h"
#include "numbers/inference.h"
#include "proba_test_util.h"

namespace {

using bcdtest::Num;
using bcdtest::SameWords;

// The digits 1.2345 at exponent 7, so 12345000, a value that no entry is expected to take. Records
// are filled with it before a call, so an entry that still has the same words afterwards was not
// written.
const BcdReal kMarker = MakeBcdReal(BCD_KIND_POSITIVE, 7, 0x0123450000000000ull);

// One row of the table. `fn` selects the function in RunCase, `alternative` is passed on only by
// the tests, and `pooled` only by tt2m and it2m; elsewhere both are merely echoed to the oracle.
// The arguments stay decimal text until the test parses them with Num.
struct Case {
  const char* fn;
  int alternative;
  int pooled;
  std::vector<const char*> args;
};

// Inputs in each function's own order; α or conf last.
const Case kCases[] = {
    {"tz1m", 1, 0, {"52.3", "30", "50", "6", "0.05"}},
    {"tz1m", 2, 0, {"50", "25", "50", "4", "0.05"}},
    {"tz1m", 0, 0, {"48.1", "40", "50", "5", "0.01"}},
    {"tz1m", 2, 0, {"48.1", "0", "50", "5", "0.01"}},
    {"tz1p", 0, 0, {"42", "100", "0.5", "0.05"}},
    {"tz1p", 2, 0, {"130", "200", "0.6", "0.1"}},
    {"tz1p", 2, 0, {"12", "10", "0.5", "0.05"}},
    {"tz2m", 2, 0, {"10.2", "9.7", "40", "35", "1.5", "1.8", "0.05"}},
    {"tz2m", 0, 0, {"5", "6", "20", "30", "2", "2.5", "0.05"}},
    {"tz2p", 1, 0, {"45", "38", "100", "90", "0.05"}},
    {"tz2p", 1, 0, {"11", "5", "10", "10", "0.05"}},
    {"tz2p", 2, 0, {"30", "30", "80", "60", "0.02"}},
    {"tt1m", 1, 0, {"5.4", "1.2", "15", "5", "0.05"}},
    {"tt1m", 2, 0, {"99.5", "3.1", "8", "100", "0.1"}},
    {"tt1m", 2, 0, {"99.5", "3.1", "1", "100", "0.1"}},
    {"tt2m", 2, 1, {"20.1", "18.7", "3.2", "2.9", "12", "15", "0.05"}},
    {"tt2m", 1, 0, {"20.1", "18.7", "3.2", "5.9", "12", "15", "0.05"}},
    {"tt2m", 0, 0, {"7", "7.5", "1", "1.5", "6", "9", "0.01"}},
    {"iz1m", 0, 0, {"52.3", "30", "6", "0.95"}},
    {"iz1m", 0, 0, {"0.5", "1", "0.2", "0.99"}},
    {"iz1m", 0, 0, {"0.5", "1", "0.2", "1"}},
    {"iz1p", 0, 0, {"42", "100", "0.95"}},
    {"iz1p", 0, 0, {"0", "20", "0.95"}},
    {"iz1p", 0, 0, {"19", "20", "0.99"}},
    {"iz2m", 0, 0, {"10.2", "9.7", "40", "35", "1.5", "1.8", "0.9"}},
    {"iz2p", 0, 0, {"45", "38", "100", "90", "0.95"}},
    {"iz2p", 0, 0, {"20", "0", "20", "20", "0.95"}},
    {"it1m", 0, 0, {"5.4", "1.2", "15", "0.95"}},
    {"it1m", 0, 0, {"5.4", "1.2", "1", "0.95"}},
    {"it2m", 0, 1, {"20.1", "18.7", "3.2", "2.9", "12", "15", "0.95"}},
    {"it2m", 0, 0, {"20.1", "18.7", "3.2", "2.9", "12", "15", "0.95"}},
    {"it2m", 0, 0, {"20.1", "18.7", "3.2", "2.9", "1", "15", "0.95"}},
};

// Runs one case; returns the status and the number of entries its record has.
int RunCase(const Case& c, const std::vector<BcdReal>& a, BcdReal* r, int* entries) {
  // Copied into a std::string so that == below compares the text; on two const char* it would
  // compare addresses.
  const std::string fn = c.fn;
  const int alt = c.alternative;
  // The comma operator stores the record size first and then returns the status of the call.
  // `entries` is therefore set even when the call rejects its input, and the caller has to correct
  // for that. Nothing checks the length of `a`, so a row must hold as many arguments as its
  // function reads.
  if (fn == "tz1m") return *entries = Z_TEST_RECORD_SIZE, TestZ1Mean(&a[0], &a[1], &a[2], &a[3], &a[4], alt, r);
  if (fn == "tz1p") return *entries = Z_TEST_RECORD_SIZE, TestZ1Prop(&a[0], &a[1], &a[2], &a[3], alt, r);
  if (fn == "tz2m")
    return *entries = Z_TEST_RECORD_SIZE, TestZ2Mean(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], alt, r);
  if (fn == "tz2p") return *entries = Z_TEST_RECORD_SIZE, TestZ2Prop(&a[0], &a[1], &a[2], &a[3], &a[4], alt, r);
  if (fn == "tt1m") return *entries = T_TEST_RECORD_SIZE, TestT1Mean(&a[0], &a[1], &a[2], &a[3], &a[4], alt, r);
  if (fn == "tt2m")
    return *entries = T_TEST_RECORD_SIZE,
           TestT2Mean(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], c.pooled, alt, r);
  if (fn == "iz1m") return *entries = Z1_MEAN_INTERVAL_SIZE, IntervalZ1Mean(&a[0], &a[1], &a[2], &a[3], r);
  if (fn == "iz1p") return *entries = Z1_PROP_INTERVAL_SIZE, IntervalZ1Prop(&a[0], &a[1], &a[2], r);
  if (fn == "iz2m")
    return *entries = Z2_INTERVAL_SIZE, IntervalZ2Mean(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], r);
  if (fn == "iz2p") return *entries = Z2_INTERVAL_SIZE, IntervalZ2Prop(&a[0], &a[1], &a[2], &a[3], &a[4], r);
  if (fn == "it1m") return *entries = T1_INTERVAL_SIZE, IntervalT1Mean(&a[0], &a[1], &a[2], &a[3], r);
  if (fn == "it2m")
    return *entries = T2_INTERVAL_SIZE,
           IntervalT2Mean(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], c.pooled, r);
  // Reached when a row's name matches no branch. ADD_FAILURE marks the test failed but lets it run
  // on, and `entries` keeps the 0 the caller gave it.
  ADD_FAILURE() << "no function " << fn;
  return -1;
}

// Writes one line per row of kCases and leaves the numerical judgement to the Python oracle. The
// table is fixed, so the seed is 0 and the generator parameter stays unnamed.
TEST(InferenceOracle, TableOfCases) {
  probatest::RunOracleCases("tests/numbers/oracles/proba_inference.py", "inference", 0,
                            [](std::mt19937_64&, std::ostream& os) {
    for (const Case& c : kCases) {
      std::vector<BcdReal> a;
      for (const char* s : c.args) a.push_back(Num(s));
      // One buffer size serves all twelve functions, so T_TEST_RECORD_SIZE must stay at least as
      // large as every other record size used in RunCase.
      BcdReal record[T_TEST_RECORD_SIZE];
      for (BcdReal& e : record) e = kMarker;
      int entries = 0;
      const int status = RunCase(c, a, record, &entries);
      if (status == BCD_INVALID_INPUT) {
        // Nothing is written when an input is rejected.
        for (const BcdReal& e : record) EXPECT_TRUE(SameWords(e, kMarker)) << c.fn;
        // RunCase has already stored the full record size, so it is reset here; otherwise the
        // markers would go to the oracle as results.
        entries = 0;
      }
      // Both variable-length lists are preceded by their count, so the reader can split the line.
      // The first row starts with tz1m, its status, 1, 0 and 5, followed by five arguments, the
      // entry count and the entries.
      os << c.fn << ' ' << status << ' ' << c.alternative << ' ' << c.pooled << ' ' << a.size();
      for (const BcdReal& x : a) bcdtest::Put(os, x);
      os << ' ' << entries;
      for (int i = 0; i < entries; ++i) bcdtest::Put(os, record[i]);
      os << '\n';
    }
  });
}

// With the sample mean equal to μ₀ the statistic is (50 − 50)/0.8 = 0 for every alternative, so
// only the p-value in entry 3 depends on `alt`.
TEST(Inference, MeanAtTheHypothesis) {
  const BcdReal xbar = Num("50"), n = Num("25"), mu0 = Num("50"), sigma = Num("4"), alpha = Num("0.05");
  for (int alt = 0; alt <= 2; ++alt) {
    BcdReal r[Z_TEST_RECORD_SIZE];
    ASSERT_EQ(TestZ1Mean(&xbar, &n, &mu0, &sigma, &alpha, alt, r), 0);
    EXPECT_TRUE(BcdIsZero(&r[1]));
    // Half of the normal distribution lies on either side of 0, so a one-sided p is 0.5 and the
    // two-sided one, alternative 2, is 1. Both must come out exactly, since the words are
    // compared.
    EXPECT_TRUE(SameWords(r[3], Num(alt == 2 ? "1" : "0.5"))) << alt << ": " << r[3];
    EXPECT_TRUE(SameWords(r[0], Num("1")));
    EXPECT_TRUE(SameWords(r[7], Num("0.8")));  // σ/√n
  }
}

// With 0 successes in 20 the estimated proportion is 0 and so is its standard error √(p(1 − p)/n),
// which collapses the interval to a point. The status reports this, yet the record is filled in,
// unlike for BCD_INVALID_INPUT. Entry 0 does not collapse with the others and must stay positive.
TEST(Inference, ZeroSuccessesGiveAnEmptyInterval) {
  const BcdReal x = Num("0"), n = Num("20"), conf = Num("0.95");
  BcdReal r[Z1_PROP_INTERVAL_SIZE];
  EXPECT_EQ(IntervalZ1Prop(&x, &n, &conf, r), INFERENCE_PROBABILITY_RANGE);
  EXPECT_TRUE(BcdIsZero(&r[1]) && BcdIsZero(&r[2]) && BcdIsZero(&r[3]) && BcdIsZero(&r[4]));
  EXPECT_EQ(r[0].kind, BCD_KIND_POSITIVE);
}

// One observation leaves n − 1 = 0 degrees of freedom. The test rejects that and writes nothing,
// while the interval accepts it with status 0 and marks what it cannot compute as undefined.
TEST(Inference, OneObservation) {
  const BcdReal xbar = Num("5.4"), s = Num("1.2"), n = Num("1"), mu0 = Num("5"), alpha = Num("0.05"),
                conf = Num("0.95");
  BcdReal r[T_TEST_RECORD_SIZE];
  for (BcdReal& e : r) e = kMarker;
  EXPECT_EQ(TestT1Mean(&xbar, &s, &n, &mu0, &alpha, INFERENCE_NOT_EQUAL, r), BCD_INVALID_INPUT);
  // Has to come before the interval call, which writes to the same record.
  EXPECT_TRUE(SameWords(r[0], kMarker));
  EXPECT_EQ(IntervalT1Mean(&xbar, &s, &n, &conf, r), 0);
  EXPECT_TRUE(BcdIsZero(&r[0]));
  EXPECT_TRUE(BcdIsUndefined(&r[1]) && BcdIsUndefined(&r[2]) && BcdIsUndefined(&r[3]));
}

TEST(Inference, TwoSampleCriticalValuesCentreOnTheDifference) {
  const BcdReal x1 = Num("10.2"), x2 = Num("9.7"), n1 = Num("40"), n2 = Num("35"), s1 = Num("1.5"),
                s2 = Num("1.8"), alpha = Num("0.05");
  BcdReal r[Z_TEST_RECORD_SIZE];
  // ASSERT rather than EXPECT, because a rejected call would leave `r` uninitialised and the
  // checks below would read it.
  ASSERT_EQ(TestZ2Mean(&x1, &x2, &n1, &n2, &s1, &s2, &alpha, INFERENCE_NOT_EQUAL, r), 0);
  BcdReal mid;
  BcdAdd(&r[5], &r[6], &mid, Subtract::No);
  BcdHalf(&mid, &mid);
  // The halved sum can carry digits beyond the twelfth, which would spoil a comparison by words,
  // so it is rounded first.
  BcdRound12(0, &mid, 0);
  EXPECT_TRUE(SameWords(mid, Num("0.5"))) << mid;
  // Entry 7 is exactly 1 here, whereas the one-sample mean test returns σ/√n in that place.
  EXPECT_TRUE(SameWords(r[7], Num("1")));
  EXPECT_TRUE(SameWords(r[2], Num("0.5")));
}

// Every call shares one record and the markers are checked once at the end, so a failure there
// does not tell which call wrote. Each call has a single bad input, so its status can be traced to
// that input.
TEST(Inference, RejectedInputsWriteNothing) {
  const BcdReal x1 = Num("11"), x2 = Num("5"), n1 = Num("10"), n2 = Num("10"), alpha = Num("0.05"),
                half = Num("0.5"), zero = Num("0"), five = Num("5");
  BcdReal r[Z_TEST_RECORD_SIZE];
  for (BcdReal& e : r) e = kMarker;
  // 11 successes in 10 trials.
  EXPECT_EQ(TestZ2Prop(&x1, &x2, &n1, &n2, &alpha, INFERENCE_GREATER, r), BCD_INVALID_INPUT);
  EXPECT_EQ(TestZ2Prop(&x2, &x2, &n1, &n2, &alpha, 3, r), BCD_INVALID_INPUT);  // no such alternative
  EXPECT_EQ(TestZ1Prop(&x2, &n1, &zero, &alpha, INFERENCE_LESS, r), BCD_INVALID_INPUT);  // π₀ = 0
  EXPECT_EQ(TestZ1Mean(&five, &n1, &five, &zero, &alpha, INFERENCE_LESS, r), BCD_INVALID_INPUT);  // σ = 0
  EXPECT_EQ(IntervalZ2Mean(&five, &five, &n1, &n2, &half, &half, &zero, r), BCD_INVALID_INPUT);  // conf = 0
  for (const BcdReal& e : r) EXPECT_TRUE(SameWords(e, kMarker));
}

}  // namespace
