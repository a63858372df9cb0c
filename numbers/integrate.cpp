// Numeric integration. With x = a + (h/4)·(t − 1)²·(t + 2) on each half of [a, b] the integrand
// is weighted by 1.5·(1 − t²), which vanishes at the ends: end-point singularities such as 1/√x
// are never evaluated and lose their weight.
#include "numbers/integrate.h"

#include <cstdint>

#include "numbers/conversions.h"

namespace {

constexpr int kLevels = 15;

BcdReal Int(int64_t n) {
  BcdReal x;
  Int64ToBcd(n, &x);
  return x;
}
BcdReal Add(const BcdReal& a, const BcdReal& b) { return BcdAddValue(&a, &b); }
BcdReal Sub(const BcdReal& a, const BcdReal& b) { return BcdSubValue(&a, &b); }
BcdReal Mul(const BcdReal& a, const BcdReal& b) { return BcdMulValue(&a, &b); }
BcdReal Div(const BcdReal& a, const BcdReal& b) { return BcdDivValue(&a, &b); }
BcdReal Rounded(BcdReal x) {
  BcdRound12(0, &x, 0);
  return x;
}
BcdReal Half(const BcdReal& x) { return BcdHalfValue(&x); }
BcdReal Abs(BcdReal x) {
  BcdAbs(&x);
  return x;
}

// [E + (sum/N − E − E/N²)/2]·(1 + 1/D): one level's update of a running estimate.
BcdReal NextLevel(const BcdReal& e, const BcdReal& sum, const BcdReal& n, const BcdReal& n2,
                  const BcdReal& factor) {
  const BcdReal inner = Sub(Sub(Div(sum, n), e), Div(e, n2));
  const BcdReal halfInner = BcdHalfValue(&inner);
  return Mul(Add(e, halfInner), factor);
}

}  // namespace

int NumericIntegrate(IntegrandFn f, void* context, const BcdReal* tolerance, const BcdReal* a, const BcdReal* b,
                     BcdReal* result, BcdReal* errorEstimate) {
  const BcdReal lo = *a, hi = *b;
  if (BcdSameValue(&lo, &hi)) {
    *result = kBcdZero;
    if (errorEstimate) *errorEstimate = kBcdZero;
    return BCD_EXACT;
  }
  const BcdReal minTolerance = MakeBcdReal(BCD_KIND_POSITIVE, -12, BCD_ONE_MANTISSA);
  BcdReal tol = *tolerance;
  if (!BcdIsFinite(&tol) || BcdIsZero(&tol) || tol.kind < 0 || tol.exponent < -12) {
    tol = minTolerance;  // a tolerance that is no bound at all means the finest one
  } else if (BcdGreater(&tol, &kBcdOne)) {
    tol = kBcdOne;
  }

  const BcdReal h = Sub(hi, lo);
  const BcdReal quarter = Div(h, kBcdConstants.four);
  const BcdReal oneAndHalf = kBcdConstants.oneAndHalf;

  BcdReal m;
  const BcdReal mid = Rounded(Half(Add(lo, hi)));
  f(&mid, context, &m);
  if (!BcdIsFinite(&m)) {
    *result = kBcdUndefined;
    if (errorEstimate) *errorEstimate = kBcdUndefined;
    return BCD_INFINITE_RESULT;
  }
  BcdReal S = Rounded(m);           // the estimate as a 12-digit value …
  BcdReal R[16];                    // … plus remainders below it, one per extrapolation column
  for (BcdReal& x : R) x = kBcdZero;
  BcdReal A = Abs(m);               // the estimate of ∫|f|
  BcdReal r = kBcdZero;
  bool converged = false;

  for (int i = 1; i <= kLevels && !converged; ++i) {
    const int64_t N = int64_t{1} << i;
    const BcdReal n = Int(N), n2 = Int(N * N), n3 = Int(N * N * N);
    BcdReal T = kBcdZero, U = kBcdZero;
    for (int64_t j = 1; j < N; j += 2) {
      // Offset of node j/N from each end, exact in 64 bits before the one division.
      const BcdReal ratio = Div(Int((N - j) * (N - j) * (j + 2 * N)), n3);
      const BcdReal offset = Rounded(Mul(quarter, ratio));
      const BcdReal x1 = Rounded(Add(lo, offset)), x2 = Rounded(Sub(hi, offset));
      BcdReal f1, f2;
      f(&x1, context, &f1);
      if (BcdIsFinite(&f1)) f(&x2, context, &f2);
      if (!BcdIsFinite(&f1) || !BcdIsFinite(&f2)) {
        *result = kBcdUndefined;
        if (errorEstimate) *errorEstimate = kBcdUndefined;
        return BCD_INFINITE_RESULT;
      }
      const BcdReal w = Div(Mul(oneAndHalf, Int(N * N - j * j)), n2);
      T = Add(T, Mul(w, Add(f1, f2)));
      U = Add(U, Mul(w, Add(Abs(f1), Abs(f2))));
    }
    const int64_t D = (int64_t{1} << (2 * (i + 1))) - 1;
    const BcdReal factor = Add(kBcdOne, Div(kBcdOne, Int(D)));
    const BcdReal previous = Add(S, R[0]);
    const BcdReal E = NextLevel(previous, T, n, n2, factor);
    A = NextLevel(A, U, n, n2, factor);
    const BcdReal sNew = Rounded(E);
    r = Sub(E, sNew);
    const BcdReal d = Sub(sNew, S);
    S = sNew;

    // Richardson columns; remainders of the previous level are relative to the old S, hence d.
    const BcdReal tolA = Mul(tol, A);
    int counter = 2;
    for (int k = 0; k <= i - 2; ++k) {
      --counter;
      const BcdReal c = Int((int64_t{1} << (2 * (k + 1))) - 1);
      const BcdReal e = Sub(R[k + 1], R[k]);
      const BcdReal t = Sub(Add(r, d), R[k]);
      if (BcdCompareMagnitude(&tolA, &t)) {
        const BcdReal ratio = Div(Mul(c, e), t);
        counter = BcdLess(&ratio, &kBcdTwo) ? 2 : 1;
      }
      R[k] = r;
      r = Add(r, Div(t, c));
      if (counter == 0) {
        converged = true;
        break;
      }
    }
    if (!converged) R[i] = r;
  }

  BcdReal out = Mul(h, Add(S, r));
  const int status = BcdRound12(0, &out, 0);
  *result = out;
  if (errorEstimate) {
    if (!converged && !BcdIsZero(&A)) BcdNegateInPlace(&A);
    BcdReal err = Mul(Mul(Abs(h), A), tol);
    BcdRound12(0, &err, 0);
    *errorEstimate = err;
  }
  return status;
}
