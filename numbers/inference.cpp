// Z and T tests and confidence intervals over the normal and Student t distributions.
#include "numbers/inference.h"

#include "numbers/probacalc.h"
#include "numbers/probacalc_arith.h"

using namespace proba;

namespace {

// File-wide operands in the Real wrapper, so that the formulas below can be written with
// operators; where a callee needs a plain BcdReal pointer, the wrapped value is reached through
// .v.
const Real kZero = R(kBcdZero);
const Real kOne = R(kBcdOne);
const Real kTwo = R(kBcdTwo);

// A plain range test, valid as long as the enumerators stay contiguous from 0 to 2. It matters
// because the cores below treat whatever is neither LESS nor GREATER as two-sided.
bool AlternativeBad(int alternative) { return alternative < INFERENCE_LESS || alternative > INFERENCE_NOT_EQUAL; }
// σ or s: finite and above 0.
bool DeviationBad(const BcdReal* s) { return !BcdIsFinite(s) || R(s) <= kZero; }
// A count x with 0 <= x <= n, n a count above 0.
bool ProportionBad(const BcdReal* x, const BcdReal* n) {
  // The order counts: n is checked first, then x for being finite and whole, and only then are the
  // two compared, so the range test works on real numbers alone.
  return CheckCountArg(n, 0) || !BcdIsFinite(x) || !BcdIsInteger(x) || R(x) < kZero || R(x) > R(n);
}

// Used for the 1/n1 + 1/n2 terms of the pooled formulas. n must already have passed CheckCountArg,
// as the status of the division is dropped.
Real Reciprocal(const BcdReal* n) {
  Real r;
  BcdDiv(&kBcdOne, n, &r.v);
  return r;
}

// Tail area of the standard normal above y, with mean 0 and spread 1 handed over as locals because
// NormalCdf takes pointers. A lower tail is asked for by negating the argument.
Real UpperTail(Real y) {
  Real r;
  const Real mu = kZero, v = kOne;
  NormalCdf(&mu.v, &v.v, &y.v, &r.v);
  return r;
}
// The result starts as undefined, so that a failing quantile call that writes nothing still hands
// back a defined marker instead of a leftover. TestCore and the records then carry it on.
Real NormalQuantile(Real p) {
  Real r = R(kBcdUndefined);
  const Real mu = kZero, v = kOne;
  NormalIcdf(&mu.v, &v.v, &p.v, &r.v);
  return r;
}
// Area below t. Upper areas are obtained by symmetry with −t, which mirrors the sign use of
// UpperTail. nu need not be whole: Welch's formula yields fractions.
Real StudentLower(Real nu, Real t) {
  Real r;
  StudentCdf(&nu.v, &t.v, &r.v);
  return r;
}
// Level in, score out: levels below one half give negative scores. Callers that want a positive
// critical value must take the magnitude themselves.
Real StudentQuantile(Real nu, Real p) {
  Real r;
  StudentIcdf(&nu.v, &p.v, &r.v);
  return r;
}

// The quantile level of a test: α below, 1 - α above, α/2 for two sides.
Real TestLevel(Real alpha, int alternative) {
  // With α = 0.05 the levels are 0.05, 0.95 and 0.025, giving normal scores of about −1.645, 1.645
  // and −1.96. The two-sided score is thus the negative one of the pair.
  if (alternative == INFERENCE_LESS) return alpha;
  if (alternative == INFERENCE_GREATER) return kOne - alpha;
  return alpha / kTwo;
}

// What the Z and T tests have in common, passed from the cores to the record writers. The score
// keeps its sign, since the writers add it to the centre without looking at the alternative.
struct TestCore {
  Real p;      // P value
  Real star;   // critical score
  Real flag;   // 1 when P >= α
};

// Each P value is read directly as a small tail area. Forming 1 − UpperTail(z) for the lower tail
// would cancel nearly all 15 digits when z is far below 0; for two sides, |z| picks the smaller
// tail before doubling.
TestCore ZTestCore(Real z, Real alpha, int alternative) {
  TestCore c;
  if (alternative == INFERENCE_LESS)
    c.p = UpperTail(-z);
  else if (alternative == INFERENCE_GREATER)
    c.p = UpperTail(z);
  else
    c.p = kTwo * UpperTail(Abs(z));
  c.star = NormalQuantile(TestLevel(alpha, alternative));
  // Equality counts as not rejected: P = α sets the flag to 1.
  c.flag = c.p >= alpha ? kOne : kZero;
  return c;
}

// The same three cases as ZTestCore, but built on a lower-tail function, so the signs are
// reversed: t for the lower alternative, −t for the upper and −|t| for two sides.
TestCore TTestCore(Real nu, Real t, Real alpha, int alternative) {
  TestCore c;
  if (alternative == INFERENCE_LESS)
    c.p = StudentLower(nu, t);
  else if (alternative == INFERENCE_GREATER)
    c.p = StudentLower(nu, -t);
  else
    c.p = kTwo * StudentLower(nu, -Abs(t));
  c.star = StudentQuantile(nu, TestLevel(alpha, alternative));
  c.flag = c.p >= alpha ? kOne : kZero;
  return c;
}

// For a confidence of 0.95 the level is 0.025, the quantile about −1.96 and the result 1.96. The
// magnitude is taken so that centre + z*·SE is the upper bound in the Z intervals.
Real ZCriticalForConfidence(Real conf) { return Abs(NormalQuantile((kOne - conf) / kTwo)); }

// Entries 0-7 of a Z test record: critical values centre ± z*·width (the second only two-sided).
void WriteZTest(BcdReal* record, const TestCore& c, Real z, Real statistic, Real centre, Real width, Real last,
                int alternative) {
  // The signed score puts this value on the rejection side. With centre 100, width 2 and α = 0.05
  // it is about 96.71 for the lower alternative and 103.29 for the upper.
  const Real c1 = centre + c.star * width;
  record[0] = c.flag.v;
  record[1] = z.v;
  record[2] = statistic.v;
  record[3] = c.p.v;
  record[4] = c.star.v;
  record[5] = c1.v;
  // One-sided tests repeat the first critical value, so the entry is filled in either case. For
  // two sides the score is negative, which makes entry 5 the lower limit and this one the upper.
  record[6] = (alternative == INFERENCE_NOT_EQUAL ? centre - c.star * width : c1).v;
  record[7] = last.v;
}

// Same scheme as WriteZTest with the degrees of freedom inserted at entry 4, which moves the score
// and both critical values up by one. The last entry is the constant 1, not the standard error.
void WriteTTest(BcdReal* record, const TestCore& c, Real t, Real statistic, Real nu, Real centre, Real se,
                int alternative) {
  const Real c1 = centre + c.star * se;
  record[0] = c.flag.v;
  record[1] = t.v;
  record[2] = statistic.v;
  record[3] = c.p.v;
  record[4] = nu.v;
  record[5] = c.star.v;
  record[6] = c1.v;
  record[7] = (alternative == INFERENCE_NOT_EQUAL ? centre - c.star * se : c1).v;
  record[8] = kOne.v;
}

// Standard error and degrees of freedom of two samples: pooled, or Welch's.
void TwoSampleSpread(const BcdReal* s1, const BcdReal* s2, const BcdReal* n1, const BcdReal* n2, int pooled,
                     Real* se, Real* nu) {
  // Both divide in Welch's formula, so each sample needs at least two observations; the callers
  // check the counts against 1 before coming here.
  const Real a1 = R(n1) - kOne, a2 = R(n2) - kOne;
  const Real v1 = R(s1) * R(s1), v2 = R(s2) * R(s2);
  if (pooled) {
    // Assumes one common variance. For n = 10 and 12 with s = 2 and 3, df is 20, the pooled
    // variance (9·4 + 11·9)/20 = 6.75 and the standard error about 1.112.
    const Real df = R(n1) + R(n2) - kTwo;
    const Real sp = Sqrt((a1 * v1 + a2 * v2) / df);
    *se = sp * Sqrt(Reciprocal(n1) + Reciprocal(n2));
    *nu = df;
    return;
  }
  // Each sample keeps its own variance. The same numbers give a = 0.4 and b = 0.75, a standard
  // error of about 1.072 and about 19.19 degrees of freedom, which are left fractional.
  const Real a = v1 / R(n1), b = v2 / R(n2);
  *se = Sqrt(a + b);
  *nu = (a + b) * (a + b) / (a * a / a1 + b * b / a2);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tests

int TestZ1Mean(const BcdReal* xbar, const BcdReal* n, const BcdReal* mu0, const BcdReal* sigma,
               const BcdReal* alpha, int alternative, BcdReal* record) {
  // All checks come before the first write, so a rejected call leaves the caller's record as it
  // was. The other tests and intervals follow the same order.
  if (CheckCountArg(n, 0) || DeviationBad(sigma) || CheckProbabilityArg(alpha) || AlternativeBad(alternative))
    return BCD_INVALID_INPUT;
  // With σ = 15 and n = 25 this is 3, so a mean of 106 against 100 scores z = 2. It serves both as
  // the width of the critical values and as the last entry.
  const Real se = R(sigma) / Sqrt(R(n));
  const Real z = (R(xbar) - R(mu0)) / se;
  const TestCore c = ZTestCore(z, R(alpha), alternative);
  WriteZTest(record, c, z, R(xbar), R(mu0), se, se, alternative);
  return BCD_EXACT;
}

int TestZ1Prop(const BcdReal* x, const BcdReal* n, const BcdReal* pi0, const BcdReal* alpha, int alternative,
               BcdReal* record) {
  if (ProportionBad(x, n) || CheckProbabilityArg(pi0) || CheckProbabilityArg(alpha) || AlternativeBad(alternative))
    return BCD_INVALID_INPUT;
  const Real p = R(x) / R(n), pi = R(pi0);
  // With 60 of 100 against 0.5 this is 0.05 and z is 2, while the width below comes from 0.6 and
  // is about 0.049.
  const Real se0 = Sqrt(pi * (kOne - pi) / R(n));
  const Real z = (p - pi) / se0;
  const TestCore c = ZTestCore(z, R(alpha), alternative);
  // The critical values spread by the observed proportion, the score by the hypothesised one.
  const Real width = Sqrt(p * (kOne - p) / R(n));
  WriteZTest(record, c, z, p, pi, width, se0, alternative);
  return BCD_EXACT;
}

int TestZ2Mean(const BcdReal* xbar1, const BcdReal* xbar2, const BcdReal* n1, const BcdReal* n2,
               const BcdReal* sigma1, const BcdReal* sigma2, const BcdReal* alpha, int alternative,
               BcdReal* record) {
  if (CheckCountArg(n1, 0) || CheckCountArg(n2, 0) || DeviationBad(sigma1) || DeviationBad(sigma2) ||
      CheckProbabilityArg(alpha) || AlternativeBad(alternative))
    return BCD_INVALID_INPUT;
  const Real d = R(xbar1) - R(xbar2);
  // Variances of independent means add: σ of 3 and 4 with n of 9 and 16 give 1 + 1, so the
  // standard error is about 1.414.
  const Real se = Sqrt(R(sigma1) * R(sigma1) / R(n1) + R(sigma2) * R(sigma2) / R(n2));
  const Real z = d / se;
  const TestCore c = ZTestCore(z, R(alpha), alternative);
  WriteZTest(record, c, z, d, d, se, kOne, alternative);
  return BCD_EXACT;
}

int TestZ2Prop(const BcdReal* x1, const BcdReal* x2, const BcdReal* n1, const BcdReal* n2, const BcdReal* alpha,
               int alternative, BcdReal* record) {
  if (ProportionBad(x1, n1) || ProportionBad(x2, n2) || CheckProbabilityArg(alpha) || AlternativeBad(alternative))
    return BCD_INVALID_INPUT;
  const Real p1 = R(x1) / R(n1), p2 = R(x2) / R(n2);
  const Real d = p1 - p2;
  // If both samples share one proportion, its best estimate merges them: 30 and 50 out of 100 each
  // give 0.4, hence z = −0.2/0.0693, about −2.89.
  const Real pooled = (R(x1) + R(x2)) / (R(n1) + R(n2));
  const Real z = d / Sqrt(pooled * (kOne - pooled) * (Reciprocal(n1) + Reciprocal(n2)));
  const TestCore c = ZTestCore(z, R(alpha), alternative);
  // The critical values use the separate proportions instead of the merged one; in that example
  // the width is about 0.0678. Only the score uses the pooled spread.
  const Real se2 = Sqrt(p1 * (kOne - p1) / R(n1) + p2 * (kOne - p2) / R(n2));
  WriteZTest(record, c, z, d, d, se2, kOne, alternative);
  return BCD_EXACT;
}

int TestT1Mean(const BcdReal* xbar, const BcdReal* s, const BcdReal* n, const BcdReal* mu0, const BcdReal* alpha,
               int alternative, BcdReal* record) {
  if (CheckCountArg(n, 1) || DeviationBad(s) || CheckProbabilityArg(alpha) || AlternativeBad(alternative))
    return BCD_INVALID_INPUT;
  // One degree of freedom goes to the estimated mean. The count check against 1 above keeps this
  // at 1 or more.
  const Real nu = R(n) - kOne;
  const Real se = R(s) / Sqrt(R(n));
  const Real t = (R(xbar) - R(mu0)) / se;
  const TestCore c = TTestCore(nu, t, R(alpha), alternative);
  WriteTTest(record, c, t, R(xbar), nu, R(mu0), se, alternative);
  return BCD_EXACT;
}

int TestT2Mean(const BcdReal* xbar1, const BcdReal* xbar2, const BcdReal* s1, const BcdReal* s2, const BcdReal* n1,
               const BcdReal* n2, const BcdReal* alpha, int pooled, int alternative, BcdReal* record) {
  if (CheckCountArg(n1, 1) || CheckCountArg(n2, 1) || DeviationBad(s1) || DeviationBad(s2) ||
      CheckProbabilityArg(alpha) || AlternativeBad(alternative))
    return BCD_INVALID_INPUT;
  const Real d = R(xbar1) - R(xbar2);
  Real se, nu;
  // Sets se and nu, which hold nothing before this call, so it has to precede both the score and
  // the core.
  TwoSampleSpread(s1, s2, n1, n2, pooled, &se, &nu);
  const Real t = d / se;
  const TestCore c = TTestCore(nu, t, R(alpha), alternative);
  WriteTTest(record, c, t, d, nu, d, se, alternative);
  return BCD_EXACT;
}

// ---------------------------------------------------------------------------------------------
// Intervals

int IntervalZ1Mean(const BcdReal* xbar, const BcdReal* n, const BcdReal* sigma, const BcdReal* conf,
                   BcdReal* record) {
  if (CheckCountArg(n, 0) || DeviationBad(sigma) || CheckProbabilityArg(conf)) return BCD_INVALID_INPUT;
  // Never negative, so entry 1 is the upper bound and entry 2 the lower.
  const Real zs = ZCriticalForConfidence(R(conf));
  const Real se = R(sigma) / Sqrt(R(n));
  record[0] = zs.v;
  record[1] = (R(xbar) + zs * se).v;
  record[2] = (R(xbar) - zs * se).v;
  record[3] = se.v;
  return BCD_EXACT;
}

int IntervalZ1Prop(const BcdReal* x, const BcdReal* n, const BcdReal* conf, BcdReal* record) {
  if (ProportionBad(x, n) || CheckProbabilityArg(conf)) return BCD_INVALID_INPUT;
  const Real zs = ZCriticalForConfidence(R(conf));
  const Real p = R(x) / R(n);
  const Real se = Sqrt(p * (kOne - p) / R(n));
  const Real upper = p + zs * se, lower = p - zs * se;
  record[0] = zs.v;
  record[1] = upper.v;
  record[2] = lower.v;
  record[3] = p.v;
  record[4] = se.v;
  // Reaching 0 or 1 exactly already counts as outside. Two successes in ten at 0.95 give 0.2 ±
  // 0.248, whose lower bound is negative; zero successes give both bounds as 0. The record is
  // complete before this status is chosen.
  const bool outside = upper <= kZero || upper >= kOne || lower <= kZero || lower >= kOne;
  return outside ? INFERENCE_PROBABILITY_RANGE : BCD_EXACT;
}

int IntervalZ2Mean(const BcdReal* xbar1, const BcdReal* xbar2, const BcdReal* n1, const BcdReal* n2,
                   const BcdReal* sigma1, const BcdReal* sigma2, const BcdReal* conf, BcdReal* record) {
  if (CheckCountArg(n1, 0) || CheckCountArg(n2, 0) || DeviationBad(sigma1) || DeviationBad(sigma2) ||
      CheckProbabilityArg(conf))
    return BCD_INVALID_INPUT;
  // Same positive score as for one mean, applied to the difference of the means with both
  // variances added.
  const Real zs = ZCriticalForConfidence(R(conf));
  const Real d = R(xbar1) - R(xbar2);
  const Real se = Sqrt(R(sigma1) * R(sigma1) / R(n1) + R(sigma2) * R(sigma2) / R(n2));
  record[0] = zs.v;
  record[1] = (d + zs * se).v;
  record[2] = (d - zs * se).v;
  record[3] = d.v;
  record[4] = se.v;
  return BCD_EXACT;
}

int IntervalZ2Prop(const BcdReal* x1, const BcdReal* x2, const BcdReal* n1, const BcdReal* n2,
                   const BcdReal* conf, BcdReal* record) {
  if (ProportionBad(x1, n1) || ProportionBad(x2, n2) || CheckProbabilityArg(conf)) return BCD_INVALID_INPUT;
  const Real zs = ZCriticalForConfidence(R(conf));
  const Real p1 = R(x1) / R(n1), p2 = R(x2) / R(n2);
  const Real d = p1 - p2;
  const Real se = Sqrt(p1 * (kOne - p1) / R(n1) + p2 * (kOne - p2) / R(n2));
  const Real upper = d + zs * se, lower = d - zs * se;
  record[0] = zs.v;
  record[1] = upper.v;
  record[2] = lower.v;
  record[3] = d.v;
  record[4] = se.v;
  // A difference of two proportions lies between −1 and 1, so the lower limit is −1 here instead
  // of the 0 used for one proportion.
  const Real minusOne = -kOne;
  const bool outside = upper <= minusOne || upper >= kOne || lower <= minusOne || lower >= kOne;
  return outside ? INFERENCE_PROBABILITY_RANGE : BCD_EXACT;
}

int IntervalT1Mean(const BcdReal* xbar, const BcdReal* s, const BcdReal* n, const BcdReal* conf, BcdReal* record) {
  if (CheckCountArg(n, 0) || DeviationBad(s) || CheckProbabilityArg(conf)) return BCD_INVALID_INPUT;
  const Real nu = R(n) - kOne;
  const Real ts = StudentQuantile(nu, (kOne - R(conf)) / kTwo);
  const Real se = R(s) / Sqrt(R(n));
  record[0] = nu.v;
  record[1] = ts.v;
  record[2] = (R(xbar) + ts * se).v;
  record[3] = (R(xbar) - ts * se).v;
  record[4] = kOne.v;
  return BCD_EXACT;
}

int IntervalT2Mean(const BcdReal* xbar1, const BcdReal* xbar2, const BcdReal* s1, const BcdReal* s2,
                   const BcdReal* n1, const BcdReal* n2, const BcdReal* conf, int pooled, BcdReal* record) {
  if (CheckCountArg(n1, 1) || CheckCountArg(n2, 1) || DeviationBad(s1) || DeviationBad(s2) ||
      CheckProbabilityArg(conf))
    return BCD_INVALID_INPUT;
  const Real d = R(xbar1) - R(xbar2);
  Real se, nu;
  TwoSampleSpread(s1, s2, n1, n2, pooled, &se, &nu);
  // Unlike the Z intervals, the quantile keeps its sign. A level below one half gives a negative
  // score, so d + ts·se in entry 2 is then the lower end and entry 3 the upper.
  const Real ts = StudentQuantile(nu, (kOne - R(conf)) / kTwo);
  record[0] = nu.v;
  record[1] = ts.v;
  record[2] = (d + ts * se).v;
  record[3] = (d - ts * se).v;
  record[4] = d.v;
  record[5] = kOne.v;
  return BCD_EXACT;
}
