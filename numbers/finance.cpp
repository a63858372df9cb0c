/*
 * Solves the annuity equation PV·(1+r)^N + PMT·(1 + r·BEG)·((1+r)^N − 1)/r + FV = 0 for each of
 * its five unknowns and splits loan payments into interest and principal. The solvers start with
 * TvmValidate, which can also turn the annual percentage into the rate r per payment period, and
 * take powers of 1 + r from TvmGrowthFactors. The rate has a closed form only in simple cases;
 * otherwise TvmSolve iterates. The amortisation functions go through AmortizeRange, which works
 * from the opening loan on every call. A solver that fails leaves the undefined constant in its
 * output.
 */
#include "numbers/finance.h"

#include <algorithm>

#include "numbers/conversions.h"
#include "numbers/integerfunctions.h"
#include "numbers/probacalc_arith.h"
#include "numbers/trancendentalcalc.h"

namespace {

using proba::Real;
using proba::R;

Real Zero() { return R(kBcdZero); }
Real One() { return R(kBcdOne); }

// 10^e exactly.
Real PowerOfTen(int32_t e) { return R(MakeBcdReal(BCD_KIND_POSITIVE, e, BCD_ONE_MANTISSA)); }

// BEG is a yes/no switch: a null pointer, zero, undefined or infinity means payments at the end of
// the period, and any other value, 5 as well as 1, means the beginning.
bool IsSet(const BcdReal* beg) { return beg && BcdIsFinite(beg) && !BcdIsZero(beg); }
bool Negative(Real a) { return a.v.kind < 0; }
// Opposite signs, both nonzero.
bool DifferInSign(Real a, Real b) {
  return !proba::IsZero(a) && !proba::IsZero(b) && Negative(a) != Negative(b);
}

int Fail(BcdReal* out, int status) {
  *out = kBcdUndefined;
  return status;
}

// The solved value, rounded to 12 digits with the sticky flag.
int Finish(BcdReal* out, Real value) {
  *out = value.v;
  // The sticky flag makes an apparent tie round up: guard digits 500 count as more than half. The
  // status returned is therefore 1 even for a value that came out exact, and callers must test for
  // 2 or more.
  return BcdRound12(BCD_INEXACT, out, 0);
}

// Works on x itself, so a small rate keeps digits that forming 1 + x would drop. For x at or below
// −1 there is no finite logarithm, so callers that can get there must test the status or the
// result.
Real Lnp1(Real x, int* status) {
  Real o;
  *status = BcdLnp1(&x.v, &o.v);
  return o;
}

// Beyond the user range the exponential is treated as overflowed: every later rounding would
// clamp it to MAXREAL and the answer would look finite.
bool Overflowed(const BcdReal* x) {
  return !BcdIsFinite(x) || (!BcdIsZero(x) && x->exponent > BCD_USER_EXPONENT_MAX);
}

// PMT·(1 + r·BEG).
Real PaymentFactor(Real pmt, Real r, const BcdReal* beg) { return IsSet(beg) ? pmt * (One() + r) : pmt; }

struct Factors {
  Real s;  // ((1+r)^k − 1)/r
  Real c;  // (1+r)^k
};

int Growth(Real r, Real k, bool negate, Factors* f) {
  return TvmGrowthFactors(&r.v, &k.v, negate ? 1 : 0, &f->s.v, &f->c.v);
}

}  // namespace

// Checks run in a fixed order: finite amounts, then payments and compoundings per year, then the
// rate, and the first failure decides the code. A solver passes zero in place of its unknown so
// that the check on it passes. rateOut is written only on success and may be null when just the
// checks are wanted.
int TvmValidate(const BcdReal* n, const BcdReal* iyr, const BcdReal* pv, const BcdReal* pmt,
                const BcdReal* fv, const BcdReal* ppyr, const BcdReal* cpyr, BcdReal* rateOut) {
  if (!BcdIsFinite(n) || !BcdIsFinite(iyr) || !BcdIsFinite(pv) || !BcdIsFinite(pmt) ||
      !BcdIsFinite(fv))
    return TVM_INVALID_INPUT;
  if (!BcdIsPositiveFiniteInteger(ppyr) || !BcdIsPositiveFiniteInteger(cpyr)) return TVM_INVALID_PYR;
  const BcdReal minusHundred = MakeBcdReal(BCD_KIND_NEGATIVE, 2, BCD_ONE_MANTISSA);
  // At −100 % with one compounding per year 1 + i/C is 0 and has no logarithm; above it 1 + i/C
  // stays positive for every C of 1 or more.
  if (BcdLessEqual(iyr, &minusHundred)) return TVM_INVALID_RATE;
  if (rateOut) {
    *rateOut = *iyr;
    TvmPeriodicRate(rateOut, ppyr, cpyr);
  }
  return BCD_EXACT;
}

// Converts in place from annual percent to a fraction per payment period. With 6 % and P = C = 12
// the result is 0.06/12 = 0.005; with P = 12 and C = 2 it is 1.03^(1/6) − 1, about 0.0049386.
void TvmPeriodicRate(BcdReal* rate, const BcdReal* ppyr, const BcdReal* cpyr) {
  if (BcdIsZero(rate)) return;
  BcdDiv100(rate);
  const Real i = R(rate), p = R(ppyr), c = R(cpyr);
  if (p == c) {
    *rate = (i / p).v;
    return;
  }
  // (1 + i/C)^(C/P) − 1 without forming 1 + i/C.
  int status = 0;
  const Real x = (c / p) * Lnp1(i / c, &status);
  BcdExpExpm1(&x.v, nullptr, rate);
}

// Yields c = (1+r)^k and s = (c − 1)/r, with k negated first on request. For r = 0.01 and k = 12,
// c is about 1.126825 and s 12.6825; negated, c is 0.887449 and s −11.2551. On failure both
// outputs become undefined. r is read again after c is written, so c must not be the same record
// as r.
int TvmGrowthFactors(const BcdReal* r, const BcdReal* k, int negate, BcdReal* s, BcdReal* c) {
  BcdReal kk = *k;
  if (negate) BcdNegate(&kk);
  // At r = 0 the quotient would be 0/0; its limit is k, or −k when negated.
  if (BcdIsZero(r)) {
    *s = kk;
    *c = kBcdOne;
    return BCD_EXACT;
  }
  int status = 0;
  const Real l = Lnp1(R(r), &status);
  if (status >= 2 || !proba::IsFinite(l)) {
    *s = *c = kBcdUndefined;
    return TVM_NO_SOLUTION;
  }
  const Real x = R(kk) * l;
  BcdReal expm1;
  BcdExpExpm1(&x.v, c, &expm1);
  if (Overflowed(c)) {
    *s = *c = kBcdUndefined;
    return TVM_OVERFLOW;
  }
  // An expm1 of exactly −1 means the power has vanished beside 1 in fifteen digits, so s would no
  // longer depend on k.
  if (BcdSameValue(&expm1, &kBcdMinusOne)) {
    *s = *c = kBcdUndefined;
    return TVM_UNDERFLOW;
  }
  *s = (R(expm1) / R(r)).v;
  return BCD_EXACT;
}

int TvmFutureValue(const BcdReal* n, const BcdReal* iyr, const BcdReal* pv, const BcdReal* pmt,
                   const BcdReal* ppyr, const BcdReal* cpyr, const BcdReal* beg, BcdReal* fvOut) {
  Real r;
  int status = TvmValidate(n, iyr, pv, pmt, &kBcdZero, ppyr, cpyr, &r.v);
  if (status >= 2) return Fail(fvOut, status);
  Factors f;
  status = Growth(r, R(n), false, &f);
  if (status >= 2) return Fail(fvOut, status);
  // With N = 12, r = 0.01, PV = −1000 and no payment this gives 1126.83: money paid out comes back
  // with the opposite sign.
  return Finish(fvOut, -(R(pv) * f.c + PaymentFactor(R(pmt), r, beg) * f.s));
}

int TvmPresentValue(const BcdReal* n, const BcdReal* iyr, const BcdReal* pmt, const BcdReal* fv,
                    const BcdReal* ppyr, const BcdReal* cpyr, const BcdReal* beg, BcdReal* pvOut) {
  Real r;
  int status = TvmValidate(n, iyr, &kBcdZero, pmt, fv, ppyr, cpyr, &r.v);
  if (status >= 2) return Fail(pvOut, status);
  Factors f;  // s' = ((1+r)^-N − 1)/r, v = (1+r)^-N
  status = Growth(r, R(n), true, &f);
  if (status >= 2) return Fail(pvOut, status);
  // The equation divided by (1+r)^N. f.s is negative for positive N, which supplies the minus sign
  // of the payment term.
  return Finish(pvOut, PaymentFactor(R(pmt), r, beg) * f.s - R(fv) * f.c);
}

int TvmPayment(const BcdReal* n, const BcdReal* iyr, const BcdReal* pv, const BcdReal* fv,
               const BcdReal* ppyr, const BcdReal* cpyr, const BcdReal* beg, BcdReal* pmtOut) {
  Real r;
  int status = TvmValidate(n, iyr, pv, &kBcdZero, fv, ppyr, cpyr, &r.v);
  if (status >= 2) return Fail(pmtOut, status);
  Factors f;
  status = Growth(r, R(n), true, &f);
  if (status >= 2) return Fail(pmtOut, status);
  // PMT = (PV + FV·v)/s', with s' also multiplied by 1 + r for payments at the beginning. For PV =
  // 1000, FV = 0, N = 12 and r = 0.01 it is 1000/−11.2551, about −88.85.
  const Real numerator = R(pv) + R(fv) * f.c;
  const Real denominator = IsSet(beg) ? f.s * (One() + r) : f.s;
  // s' is 0 when N is 0. Then PV + FV = 0 is satisfied by every payment, and any other sum by
  // none.
  if (proba::IsZero(denominator))
    return Fail(pmtOut, proba::IsZero(numerator) ? TVM_MANY_OR_NO : TVM_NO_SOLUTION);
  const Real pmt = numerator / denominator;
  if (!proba::IsFinite(pmt)) return Fail(pmtOut, TVM_NO_SOLUTION);
  return Finish(pmtOut, pmt);
}

// Rearranges the equation so that 1 − r·a is a power of 1 + r and N is a quotient of two
// logarithms. The first a gives (1+r)^-N; for a positive rate a second a gives (1+r)^N, which is
// why only the other case changes sign at the end.
int TvmPeriods(const BcdReal* iyr, const BcdReal* pv, const BcdReal* pmt, const BcdReal* fv,
               const BcdReal* ppyr, const BcdReal* cpyr, const BcdReal* beg, BcdReal* nOut) {
  Real r;
  int status = TvmValidate(&kBcdZero, iyr, pv, pmt, fv, ppyr, cpyr, &r.v);
  if (status >= 2) return Fail(nOut, status);
  const Real pmtp = PaymentFactor(R(pmt), r, beg);
  const Real d = R(pv) + R(fv);
  Real denominator = r * R(fv) - pmtp;
  if (proba::IsZero(denominator)) return Fail(nOut, TVM_MANY_OR_NO);
  Real a = d / denominator;
  if (!proba::IsFinite(a)) return Fail(nOut, TVM_NO_SOLUTION);
  // PV + FV = 0 is already balanced before any period passes, so N is 0.
  if (proba::IsZero(a)) return Finish(nOut, Zero());
  if (proba::IsZero(r)) {
    // A negative count has no meaning; the value left behind is the undefined constant.
    if (Negative(a)) return Fail(nOut, TVM_INVALID_INPUT);
    // At zero rate a is −(PV + FV)/PMT, a plain count: PV = 1000 and PMT = −100 give 10.
    return Finish(nOut, a);
  }
  const bool positiveRate = !Negative(r);
  if (positiveRate) {
    denominator = r * R(pv) + pmtp;
    if (proba::IsZero(denominator)) return Fail(nOut, TVM_MANY_OR_NO);
    a = d / denominator;
    if (!proba::IsFinite(a)) return Fail(nOut, TVM_NO_SOLUTION);
  }
  int s1 = 0, s2 = 0;
  const Real top = Lnp1(-(r * a), &s1);
  const Real bottom = Lnp1(r, &s2);
  // A payment that never covers the interest ends here: PV = 1000, PMT = −5 and r = 0.01 give a =
  // 200, and 1 − r·a = −1 has no real logarithm.
  if (s1 >= 2 || s2 >= 2 || !proba::IsFinite(top) || !proba::IsFinite(bottom) ||
      proba::IsZero(bottom))
    return Fail(nOut, TVM_NO_SOLUTION);
  const Real periods = top / bottom;
  return Finish(nOut, positiveRate ? periods : -periods);
}

// Finds the annual rate in percent. iyr carries the starting guess in and the answer out, or
// undefined on failure. The payment that coincides with one end is merged into that end's amount,
// simple cases are solved directly, and the rest by Newton steps on the logarithm of the balance.
int TvmSolve(const BcdReal* n, BcdReal* iyr, const BcdReal* pv, const BcdReal* pmt,
             const BcdReal* fv, const BcdReal* ppyr, const BcdReal* cpyr, const BcdReal* beg,
             TvmProgress progress, int oddPeriodMode) {
  const BcdReal held = *iyr;
  // Zero stands in for the rate, so an unusable guess does not make the call fail.
  int status = TvmValidate(n, &kBcdZero, pv, pmt, fv, ppyr, cpyr, nullptr);
  if (status >= 2) return Fail(iyr, status);
  const bool begSet = IsSet(beg);
  const Real payment = R(pmt);
  const bool noPayment = proba::IsZero(payment);

  // The odd first period: n whole periods after it.
  Real count = R(n), fraction = Zero();
  int mode = (oddPeriodMode == TVM_ODD_COMPOUND || oddPeriodMode == TVM_ODD_SIMPLE) ? oddPeriodMode : TVM_ODD_NONE;
  if (mode != TVM_ODD_NONE) {
    // N = 12.5 splits into 12 whole periods and an odd first period of 0.5; a whole N has no odd
    // period.
    BcdFracPart(n, &fraction.v);
    if (proba::IsZero(fraction)) {
      mode = TVM_ODD_NONE;
    } else if (mode == TVM_ODD_COMPOUND && noPayment) {
      // Compound growth over the odd period and the whole ones is growth over N periods.
      mode = TVM_ODD_NONE;
      fraction = Zero();
    } else {
      BcdIntPart(n, &count.v);
    }
  }

  // Merging one payment leaves n − 1 payments, at times 1 to n − 1, whichever timing is used: the
  // first payment belongs to PV at the beginning, the last to FV at the end. The iteration relies
  // on this shared layout.
  Real pvp = R(pv), fvp = R(fv);
  if (begSet)
    pvp = pvp + payment;
  else
    fvp = fvp + payment;

  // Cutting N to whole periods can leave 0, as for N = 0.5 with an odd period, so the test has to
  // follow the split.
  if (Negative(count) || proba::IsZero(count)) return Fail(iyr, TVM_INVALID_N);
  if (!noPayment) {
    const Real low = R(MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0999990000000000ull));  // 0.99999
    if (count <= low || count >= PowerOfTen(9)) return Fail(iyr, TVM_INVALID_N);
    // A count between 0.99999 and 1 is taken as a single period, so that the count less one is not
    // negative.
    if (count < One()) count = One();
  }

  Real r;
  if (mode == TVM_ODD_NONE && (count == One() || noPayment)) {
    // Two zero ends fit any rate. Otherwise the ends must have opposite signs, or the ratio below
    // would not be positive.
    if (proba::IsZero(pvp) && proba::IsZero(fvp)) return Fail(iyr, TVM_MANY_OR_NO);
    if (proba::IsZero(pvp) || proba::IsZero(fvp) || !DifferInSign(pvp, fvp))
      return Fail(iyr, TVM_NO_SOLUTION);
    // (−FV'/PV')^(1/n) − 1, kept to full digits near 0.
    const Real u = -(fvp / pvp);
    const Real x = proba::Ln(u) / count;
    BcdExpExpm1(&x.v, nullptr, &r.v);
  } else {
    // With both ends of one sign the cash flow changes sign twice or not at all, so several rates
    // or none may fit.
    if (!proba::IsZero(pvp) && !proba::IsZero(fvp) && !DifferInSign(pvp, fvp))
      return Fail(iyr, TVM_MANY_OR_NO);

    // Starting guess: the rate the caller holds, when it makes sense.
    r = Zero();
    const BcdReal minusHundred = MakeBcdReal(BCD_KIND_NEGATIVE, 2, BCD_ONE_MANTISSA);
    if (BcdIsFinite(&held) && BcdGreater(&held, &minusHundred)) {
      BcdReal periodic = held;
      TvmPeriodicRate(&periodic, ppyr, cpyr);
      if (R(periodic) > R(kBcdMinusOne)) r = R(periodic);
    }
    // Solving from the other end keeps the iteration away from the pole at −1.
    const bool reciprocal = !proba::IsZero(pvp) && DifferInSign(pvp, payment);
    // Reversing time swaps the ends and replaces 1 + r by its reciprocal: r = 0.25 becomes −0.2,
    // and 1.25 · 0.8 = 1. The same formula undoes it after the loop.
    if (reciprocal) {
      std::swap(pvp, fvp);
      r = -(r / (One() + r));
    }
    const Real tiny = PowerOfTen(-11);
    // A guess this large or this small, or a payment of 1000 or more, makes the iteration start
    // from 0 instead.
    if (proba::Abs(r) >= One() || proba::Abs(r) < tiny || proba::Abs(payment) >= PowerOfTen(3)) r = Zero();

    const Real countLess1 = count - One();
    const Real small = PowerOfTen(-6) * count;
    const Real hundredth = PowerOfTen(-2);
    const Real relStop = PowerOfTen(-12);
    const Real stalled = PowerOfTen(-9);
    const Real noiseFloor = PowerOfTen(-14);
    // Infinity keeps the first step from being taken for a stall.
    Real lastStep = R(kBcdPlusInfinity);
    int nearSteps = 0;
    for (int32_t step = 0;; ++step) {
      if (step >= TVM_MAX_ITERATIONS) return Fail(iyr, TVM_NO_SOLUTION);
      if (progress && progress(step, &r.v)) return Fail(iyr, TVM_USER_ABORT);
      const Real onePlusR = One() + r;
      // The present value at the start of the first whole period, and the value it is matched to.
      Real term = pvp, target = fvp;
      // The amount after the odd period depends on the rate, so it is rebuilt on each pass. For PV
      // = 1000, fraction 0.5 and rate 0.21, compound growth gives 1100 and simple interest 1105.
      if (mode != TVM_ODD_NONE) {
        const Real rate = reciprocal ? -(r / onePlusR) : r;  // the rate in the caller's direction
        Real grown;
        if (mode == TVM_ODD_COMPOUND) {
          int s = 0;
          const Real x = fraction * Lnp1(rate, &s);
          grown = R(pv) * proba::Exp(x);
        } else {
          grown = R(pv) * (One() + rate * fraction);
        }
        // The beginning payment falls at the start of the first whole period, so it earns nothing
        // during the odd one.
        if (begSet) grown = grown + payment;
        if (reciprocal)
          target = grown;
        else
          term = grown;
      }
      Factors f1, fn;
      status = Growth(r, countLess1, false, &f1);
      if (status >= 2) return Fail(iyr, status);
      // X·(1 + r) as X + X·r: 1 + r in fifteen digits would drop the low digits of a small r.
      const Real x1 = payment * f1.s + term * f1.c;
      // a is the value at time n of the opening amount and the n − 1 inner payments; the rate is
      // right when a equals −target.
      const Real a = x1 + x1 * r;
      status = Growth(r, count, false, &fn);
      if (status >= 2) return Fail(iyr, status);
      const Real diff = count - fn.s;
      Real d;
      // This branch also takes r = 0, where s_n equals n and the quotient would be 0/0. For n = 12
      // the series starts from −12·11/2 = −66.
      if (proba::Abs(diff) < small) {
        // (n − s_n)/r loses every digit near r = 0: its series instead.
        const Real inner = One() + (count - R(kBcdConstants.three)) / R(kBcdConstants.four) * r;
        const Real outer = One() + (count - R(kBcdTwo)) / R(kBcdConstants.three) * r * inner;
        d = -(count * countLess1 / R(kBcdTwo)) * outer;
      } else {
        d = diff / r;
      }
      // This is the derivative of a with respect to ln(1 + r), with the opening amount held
      // constant. Hence q·ln(−target/a) is the Newton correction to ln(1 + r).
      const Real denominator = onePlusR * d * payment + count * a;
      if (proba::IsZero(denominator) || proba::IsZero(a)) return Fail(iyr, TVM_INFINITE_RESULT);
      const Real q = a / denominator;
      const Real u = -(target / a);
      if (!proba::IsFinite(q) || !proba::IsFinite(u)) return Fail(iyr, TVM_OVERFLOW);
      Real l;
      // A balance with the same sign as the target makes u negative, and no step can be formed.
      if (BcdLn(&u.v, &l.v) >= 2 || !proba::IsFinite(l)) return Fail(iyr, TVM_NO_SOLUTION);
      const Real x = q * l;
      Real ex, em1;
      BcdExpExpm1(&x.v, &ex.v, &em1.v);
      if (Overflowed(&ex.v)) return Fail(iyr, TVM_OVERFLOW);
      // A growth of −1 would put the next rate exactly on the pole at −1.
      if (em1 == R(kBcdMinusOne)) return Fail(iyr, TVM_UNDERFLOW);
      // For small steps the correction itself serves as the growth. At 0.01 the two differ by
      // about 0.00005, and both vanish at the solution, so the limit is the same.
      const Real g = (proba::IsZero(em1) || proba::Abs(em1) < hundredth) ? x : em1;
      const Real next = r + (g + g * r);  // (1 + r)·g + r
      if (next == r) break;
      const Real previous = r;
      const Real moved = proba::Abs(next - previous);
      r = next;
      // Near a rate of 0 the rounding noise of A keeps the last digits moving for ever: once a
      // step is below 10^-9 of the rate or 10^-14 in itself and gains nothing on the step before,
      // the rate is as good as the arithmetic allows.
      const bool stall = moved >= lastStep;
      lastStep = moved;
      if (stall && moved < noiseFloor) break;
      // A rate of 0 is a legitimate iterate but cannot be the divisor of the relative change; the
      // next pass decides.
      if (proba::IsZero(next)) continue;
      const Real change = moved / proba::Abs(next);
      if (change < relStop) break;
      // nearSteps is never reset, so the sixteen small steps need not follow one another.
      if (change < tiny && ++nearSteps >= 16) break;
      if (stall && change < stalled) break;
    }
    if (reciprocal) {
      const Real limit = R(MakeBcdReal(BCD_KIND_NEGATIVE, -1, 0x0999999999900000ull));  // −0.9999999999
      // Closer to −1 than this, the reversed rate would correspond to about 1E10 or more per
      // period.
      if (r <= limit) return Fail(iyr, TVM_OVERFLOW);
      r = -(r / (One() + r));
    }
  }

  // Periodic rate to the nominal annual rate in percent.
  const Real p = R(ppyr), c = R(cpyr);
  // Undoes TvmPeriodicRate: with P = 12, C = 2 and r about 0.0049386, (1+r)^6 − 1 is 0.03, times C
  // is 0.06, shown as 6 %.
  if (p != c) {
    int s = 0;
    const Real x = (p / c) * Lnp1(r, &s);
    BcdExpExpm1(&x.v, nullptr, &r.v);
  }
  Real percent = r * c;
  // Scaling can itself overflow to infinity, so the finite test has to come after it.
  if (proba::IsFinite(percent) && !proba::IsZero(percent)) BcdTimes100(&percent.v);
  if (!proba::IsFinite(percent)) return Fail(iyr, TVM_OVERFLOW);
  return Finish(iyr, percent);
}

// Gives the balance after k payments as a future value, so its sign is opposite to PV and callers
// negate it. Below one payment it is −PV.
int TvmBalanceAt(int32_t k, const BcdReal* iyr, const BcdReal* pv, const BcdReal* pmt,
                 const BcdReal* ppyr, const BcdReal* cpyr, const BcdReal* beg, BcdReal* out) {
  if (k < 1) {
    BcdNegateCopy(pv, out);
    return BCD_EXACT;
  }
  BcdReal periods;
  if (!IsSet(beg)) {
    IntToBcd(k, &periods);
    return TvmFutureValue(&periods, iyr, pv, pmt, ppyr, cpyr, &kBcdZero, out);
  }
  // With payments at the beginning, the first is made before any interest accrues. The other k − 1
  // then each follow a period of growth, which is the end-of-period case with PV + PMT as the
  // loan.
  const Real opening = R(pv) + R(pmt);
  if (k == 1) {
    *out = (-opening).v;
    return BcdRound12(BCD_EXACT, out, 0);
  }
  IntToBcd(k - 1, &periods);
  return TvmFutureValue(&periods, iyr, &opening.v, pmt, ppyr, cpyr, &kBcdZero, out);
}

namespace {

// Payment numbers as 32-bit integers (saturated).
int32_t Whole(Real x) { return BcdToInt(&x.v); }

bool ValidBound(const BcdReal* x) {
  // BcdIsInteger accepts infinities, so the finite test is needed as well.
  return BcdIsFinite(x) && BcdIsInteger(x) && !BcdLess(x, &kBcdOne);
}

Real RoundDecimals(Real x, int32_t digits) {
  Real o;
  RoundToDigits(&x.v, digits, &o.v, 0);
  return o;
}

// Up to this payment number balances are replayed one payment at a time with rounding; beyond it
// the closed form replaces the loop and leaves out the rounding to digits.
constexpr int32_t AMORTIZE_STEPWISE_LIMIT = 480;

}  // namespace

// start is the number of the first payment and count how many follow from it. On success pv is
// replaced by the balance after the range, so a caller must pass a fresh copy of the loan each
// time; on failure pv is untouched and both parts are undefined.
int AmortizeRange(const BcdReal* start, const BcdReal* count, const BcdReal* n,
                  const BcdReal* iyr, BcdReal* pv, const BcdReal* pmt, const BcdReal* ppyr,
                  const BcdReal* cpyr, const BcdReal* beg, int32_t digits, BcdReal* principal,
                  BcdReal* interest) {
  Real r;
  int status = TvmValidate(n, iyr, pv, pmt, &kBcdZero, ppyr, cpyr, &r.v);
  if (status < 2 && (!ValidBound(start) || !ValidBound(count))) status = TVM_INVALID_N;
  if (status >= 2) {
    *interest = kBcdUndefined;
    return Fail(principal, status);
  }
  // Payments already made before the range, and the last payment in it, both cut at N.
  const Real total = R(n);
  // Start 13 and count 12 give made = 12 and end = 24; with N = 20 the end is cut to 20 and 8
  // payments remain. A start beyond N leaves an empty range.
  Real made = R(start) - One();
  if (made > total) made = total;
  Real end = made + R(count);
  if (end > total) end = total;
  const int32_t first = Whole(made);
  int32_t last = Whole(end);
  if (last < first) last = first;
  const Real payments = R(IntToBcdValue(last - first));

  Real before, after, pay = R(pmt);
  if (last > AMORTIZE_STEPWISE_LIMIT || digits < 0 || digits > 10) {
    // Balances in PV's sign from the money still owed.
    status = TvmBalanceAt(first, iyr, pv, pmt, ppyr, cpyr, beg, &before.v);
    if (status < 2) status = TvmBalanceAt(last, iyr, pv, pmt, ppyr, cpyr, beg, &after.v);
    if (status >= 2) {
      *interest = kBcdUndefined;
      return Fail(principal, status);
    }
    before = -before;
    after = -after;
  } else {
    // The payment is rounded before the loop, so the interest total below uses the amount actually
    // applied.
    pay = RoundDecimals(pay, digits);
    const bool begSet = IsSet(beg);
    const Real growth = One() + r;
    Real b = R(pv);
    before = b;
    for (int32_t p = 1; p <= last; ++p) {
      // The first beginning payment precedes any interest. Otherwise, at 2 digits, 1000 at 0.01
      // grows to 1010.00, and a payment of −88.85 leaves 921.15: principal −78.85, interest
      // −10.00.
      if (!(p == 1 && begSet)) b = RoundDecimals(b * growth, digits);
      b = RoundDecimals(b + pay, digits);
      if (p == first) before = b;
    }
    after = b;
  }
  Real paid = after - before;
  // A difference this small beside the loan is treated as cancellation noise: for PV = 1000
  // anything under 0.001 becomes 0, and the whole payment counts as interest. The exponent is read
  // before pv is overwritten.
  if (!proba::IsZero(paid) && !proba::IsZero(R(pv)) &&
      proba::Abs(paid) < PowerOfTen(pv->exponent - 6))
    paid = Zero();
  Real interestPart = pay * payments - paid;
  *principal = paid.v;
  BcdRound12(BCD_EXACT, principal, 0);
  *interest = interestPart.v;
  BcdRound12(BCD_EXACT, interest, 0);
  *pv = after.v;
  return BCD_EXACT;
}

// Calls row once per payment from start to end. An answer above 1 stops the table and is returned;
// 0 and 1 continue. A start after the end succeeds without any row.
int AmortizeTable(const BcdReal* start, const BcdReal* end, const BcdReal* n, const BcdReal* iyr,
                  const BcdReal* pv, const BcdReal* pmt, const BcdReal* ppyr, const BcdReal* cpyr,
                  const BcdReal* beg, int32_t digits, AmortizeRowCallback row, void* context) {
  int status = TvmValidate(n, iyr, pv, pmt, &kBcdZero, ppyr, cpyr, nullptr);
  if (status >= 2) return status;
  if (!ValidBound(start) || !ValidBound(end)) return TVM_INVALID_N;
  if (BcdGreater(start, end)) return BCD_EXACT;
  const int32_t from = BcdToInt(start), to = BcdToInt(end);
  // Each row starts again from the loan, so a row never depends on the ones drawn before it.
  BcdReal previous = *pv, principal, interest;
  // The first row needs the balance left by the payments before it, so 1 to from − 1 are run as
  // one range.
  if (from > 1) {
    const BcdReal made = IntToBcdValue(from - 1);
    status = AmortizeRange(&kBcdOne, &made, n, iyr, &previous, pmt, ppyr, cpyr, beg, digits,
                           &principal, &interest);
    if (status >= 2) return status;
  }
  for (int32_t p = from; p <= to; ++p) {
    BcdReal balance = *pv;
    const BcdReal number = IntToBcdValue(p);
    status = AmortizeRange(&number, &kBcdOne, n, iyr, &balance, pmt, ppyr, cpyr, beg, digits,
                           &principal, &interest);
    if (status >= 2) return status;
    if (row) {
      const int answer = row(context, p, &previous, &balance, &interest, &principal);
      if (answer > 1) return answer;
    }
    previous = balance;
    // The end saturates at the largest 32-bit integer, where incrementing p would overflow.
    if (p == INT32_MAX) break;
  }
  return BCD_EXACT;
}

// Reports consecutive blocks of payments, the last one possibly short: size 12 and N = 30 give
// 1–12, 13–24 and 25–30.
int AmortiseGroups(int32_t groupSize, const BcdReal* n, const BcdReal* iyr, const BcdReal* pv,
                   const BcdReal* pmt, const BcdReal* ppyr, const BcdReal* cpyr,
                   const BcdReal* beg, int32_t digits, AmortizeGroupCallback group,
                   void* context) {
  int status = TvmValidate(n, iyr, pv, pmt, &kBcdZero, ppyr, cpyr, nullptr);
  if (status >= 2) return status;
  if (groupSize < 1) return TVM_INVALID_N;
  const BcdReal size = IntToBcdValue(groupSize);
  // The 64-bit counter lets the last addition pass the 32-bit range without overflowing.
  for (int64_t first = 1; first <= INT32_MAX; first += groupSize) {
    const BcdReal firstReal = IntToBcdValue(static_cast<int32_t>(first));
    if (BcdGreater(&firstReal, n)) break;
    BcdReal balance = *pv, principal, interest;
    status = AmortizeRange(&firstReal, &size, n, iyr, &balance, pmt, ppyr, cpyr, beg, digits,
                           &principal, &interest);
    if (status >= 2) return status;
    int64_t last = first + groupSize - 1;
    BcdReal whole;
    BcdIntPart(n, &whole);
    const int64_t lastPayment = BcdToInt(&whole);
    // AmortizeRange cuts the amounts at N by itself; the payment number reported to the callback
    // has to be cut separately.
    if (last > lastPayment) last = lastPayment;
    if (group) {
      const int answer = group(context, static_cast<int32_t>(first), static_cast<int32_t>(last),
                               &balance, &principal, &interest);
      if (answer == TVM_USER_ABORT) return TVM_USER_ABORT;
      if (answer > 1) return answer;
    }
  }
  return BCD_EXACT;
}
