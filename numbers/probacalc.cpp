// Probability distributions: gamma and log-gamma, the regularised incomplete beta and gamma
// functions with their inverses, and the normal, Student t, chi-square, F, binomial and Poisson
// distributions built on them.
#include "numbers/probacalc.h"

#include "core/keyboard/keystate.h"
#include "numbers/integerfunctions.h"
#include "numbers/probacalc_arith.h"
#include "numbers/probacalc_tables.h"

using namespace proba;

namespace {

// The binomial product is kept up to this many factors; a larger min(k, n - k) always makes the
// coefficient overflow the working range, so the product would be wasted work.
constexpr int32_t kBinomialProductLimit = 100000;
// Long loops look at the break flag this often.
constexpr int32_t kBreakPollMask = 4095;

const Real kZero = R(kBcdZero);
const Real kOne = R(kBcdOne);
const Real kTwo = R(kBcdTwo);
const Real kHalf = R(kBcdHalfConstant);
const Real kThree = R(kBcdConstants.three);
// The mantissa's first nibble is 0 and the next is the digit before the point, so 0x03125... with
// exponent −2 is 3.125E−2, which is 1/32.
const Real kOneOver32 = R(MakeBcdReal(BCD_KIND_POSITIVE, -2, 0x0312500000000000ull));
const Real kThirteen = R(MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0130000000000000ull));
const Real kMinusThirteen = R(MakeBcdReal(BCD_KIND_NEGATIVE, 1, 0x0130000000000000ull));
const Real kMinusThirtyFour = R(MakeBcdReal(BCD_KIND_NEGATIVE, 1, 0x0340000000000000ull));
const Real k1024 = R(MakeBcdReal(BCD_KIND_POSITIVE, 3, 0x0102400000000000ull));
const Real k1E10 = R(MakeBcdReal(BCD_KIND_POSITIVE, 10, 0x0100000000000000ull));
const Real k1E1000 = R(MakeBcdReal(BCD_KIND_POSITIVE, 1000, 0x0100000000000000ull));
const Real k1E500Inv = R(MakeBcdReal(BCD_KIND_POSITIVE, -500, 0x0100000000000000ull));
const Real kPointTwo = R(MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0200000000000000ull));
const Real kPoint25 = R(MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0250000000000000ull));
const Real kPoint75 = R(MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0750000000000000ull));
const Real kPoint95 = R(MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0950000000000000ull));
const Real kPoint0625 = R(MakeBcdReal(BCD_KIND_POSITIVE, -2, 0x0625000000000000ull));
const Real k1E4Inv = R(MakeBcdReal(BCD_KIND_POSITIVE, -4, 0x0100000000000000ull));
const Real k1E6Inv = R(MakeBcdReal(BCD_KIND_POSITIVE, -6, 0x0100000000000000ull));
const Real k1E10Inv = R(MakeBcdReal(BCD_KIND_POSITIVE, -10, 0x0100000000000000ull));
const Real kInt32Max = R(MakeBcdReal(BCD_KIND_POSITIVE, 9, 0x0214748364700000ull));
const Real kLargestWorking = R(kBcdConstants.largestWorking);
const Real kOneTenth = R(MakeBcdReal(BCD_KIND_POSITIVE, -1, 0x0100000000000000ull));

void SetUndefined(BcdReal* out) { *out = kBcdUndefined; }
// Kind by sign, exponent 49999, 15 nines.
void SetInfinity(BcdReal* out, bool negative) { *out = negative ? kBcdMinusInfinity : kBcdPlusInfinity; }
// The signed largest-real forms of the user range (exponent 499, 12 nines, infinity kinds).
void SetUserInfinity(BcdReal* out, bool negative) {
  *out = negative ? kBcdConstants.minusInfinityUser : kBcdConstants.plusInfinityUser;
}
// Keeps the working digits and reports success. A caller with another status to return writes
// Store(...), status, so that the comma operator drops the BCD_EXACT.
int Store(Real r, BcdReal* out) {
  *out = r.v;
  return BCD_EXACT;
}
int StoreRounded(Real r, BcdReal* out) {
  *out = r.v;
  return BcdRound12(0, out, 0);
}

bool AnyUndefined(const BcdReal* a, const BcdReal* b = nullptr, const BcdReal* c = nullptr) {
  return BcdIsUndefined(a) || (b && BcdIsUndefined(b)) || (c && BcdIsUndefined(c));
}
// A finite integer, at least `least`.
bool IsIntegerAtLeast(const BcdReal* x, int32_t least) {
  // Finiteness is tested first, so an undefined or infinite x is refused before the integer test
  // and the comparison.
  if (!BcdIsFinite(x) || !BcdIsInteger(x)) return false;
  const Real l = Int(least);
  return R(x) >= l;
}
Real Poly(Real x, const BcdReal* c, int n) {
  Real r;
  BcdPolyEval(&x.v, c, n, &r.v);
  return r;
}
Real PolyMonic(Real x, const BcdReal* c, int n) {
  Real r;
  BcdPolyEvalMonic(&x.v, c, n, &r.v);
  return r;
}
// This wrapper and its neighbours drop the status of the function they call. A pole or a bad
// argument reaches the caller only as an infinite or undefined value.
Real Gamma(Real x) {
  Real r;
  BcdGamma(&x.v, &r.v);
  return r;
}
Real LnGamma(Real x) {
  Real r;
  BcdLnGamma(&x.v, &r.v);
  return r;
}
Real Floor(Real x) {
  Real r;
  BcdFloor(&x.v, &r.v);
  return r;
}
Real IncBeta(Real a, Real b, Real x) {
  Real r;
  IncompleteBeta(&a.v, &b.v, &x.v, &r.v);
  return r;
}
Real IncBetaInverse(Real a, Real b, Real y) {
  Real r;
  InverseIncompleteBeta(&a.v, &b.v, &y.v, &r.v);
  return r;
}
Real Scaled(Real v, const BcdReal& factor) { return v * R(factor); }
// Polls when the low twelve bits of i are 0, so a loop that counts from 1 or 2 looks at the flag
// first at 4096 and then at each further multiple of it.
bool BreakPolled(int32_t i) { return (i & kBreakPollMask) == 0 && BreakRequested() != 0; }

// 1/Γ(x) ≈ x·GS(x) near 0; for negative x the series is taken at -x. Returns z / that.
Real SmallGammaQuotient(Real z, Real x) {
  if (IsNegative(x)) {
    const Real t = -x;
    return z / (t * Poly(t, kGammaSN, 8));
  }
  return z / (x * Poly(x, kGammaS, 8));
}

// Stirling's formula for x > 13: √(2π) x^(x - 1/2) e^(-x) (1 + R(1/x)/x). The power is taken
// whole, so the large exponent does not cost digits.
Real GammaStirling(Real x) {
  const Real w = kOne / x;
  const Real series = x > k1024 ? Poly(w, kGammaStirLarge, 5) : Poly(w, kGammaStir, 8);
  return R(kSqrt2Pi) * Pow(x, x - kHalf) * Exp(-x) * (kOne + w * series);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Polynomials

void BcdPolyEval(const BcdReal* x, const BcdReal* c, int n, BcdReal* out) {
  // Horner's scheme with the highest power first: n is the degree and c holds n + 1 coefficients.
  // With c = {2, 3, 4}, n = 2 and x = 10, r runs 2, 23, 234.
  const Real xv = R(x);
  Real r = R(c[0]);
  for (int i = 1; i <= n; ++i) r = r * xv + R(c[i]);
  *out = r.v;
}

void BcdPolyEvalMonic(const BcdReal* x, const BcdReal* c, int n, BcdReal* out) {
  // The leading coefficient 1 is implied, so c holds only n values. With c = {3, 4}, n = 2 and x =
  // 10, r runs 13, 134. A table for one evaluator gives wrong results in the other.
  const Real xv = R(x);
  Real r = xv + R(c[0]);
  for (int i = 1; i < n; ++i) r = r * xv + R(c[i]);
  *out = r.v;
}

// ---------------------------------------------------------------------------------------------
// Gamma and log-gamma

int BcdGamma(const BcdReal* xin, BcdReal* out) {
  Real x = R(xin);
  if (IsUndefined(x) || BcdIsMinusInfinity(xin)) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  // The pole at 0 and arguments too large for the number range give the same plus infinity and
  // status.
  if (IsZero(x) || x > R(kMaxGam)) {
    SetInfinity(out, false);
    return BCD_INFINITE_RESULT;
  }
  if (x > kThirteen) return Store(GammaStirling(x), out);
  if (x < kMinusThirteen) {
    // Γ(x) Γ(1 - x) = π / sin(πx) with sin(πf) = π / (Γ(f) Γ(1 - f)), f the fraction of -x:
    // Γ(x) = -(-1)^p Γ(f) Γ(1 - f) / Γ(1 - x), p the integer part of -x.
    const Real q = -x;
    const Real p = Floor(q);
    // A negative integer is a pole. Testing it here also keeps f above 0, where the Γ(f) below is
    // finite.
    if (p == q) {
      SetInfinity(out, false);
      return BCD_INFINITE_RESULT;
    }
    const Real f = q - p;
    const Real big = kOne + q;
    // Γ(1 − x) would overflow as the divisor, so the quotient is taken as 0 without computing it.
    if (big > R(kMaxGam)) return Store(kZero, out);
    Real r = Gamma(f) * Gamma(kOne - f) / Gamma(big);
    // The sign turns for an even p. For x = −13.5, q = 13.5, p = 13 and f = 0.5; p is odd, so the
    // positive quotient Γ(0.5)² / Γ(14.5) stands.
    if (BcdParity(&p.v) != -1) r = -r;
    return Store(r, out);
  }
  // From here x is within [−13, 13]. The loops move it by whole steps with Γ(x + 1) = x Γ(x) and
  // gather the factors in z. For 4.5, z becomes 3.5 and then 3.5 × 2.5 = 8.75, and the rest is
  // Γ(2.5).
  Real z = kOne;
  while (x >= kThree) {
    x -= kOne;
    z *= x;
  }
  const Real minusSmall = -kOneOver32;
  // Going up divides by x, which also carries the sign of Γ. The loop stops at −1/32 and not at 0,
  // so that a tiny x is left to the series around 0 and not divided out here.
  while (x < minusSmall) {
    z /= x;
    x += kOne;
  }
  if (x <= kOneOver32) {
    // A negative integer climbs in steps of 1 to exactly 0, so this test catches those poles as
    // well.
    if (IsZero(x)) {
      SetInfinity(out, false);
      return BCD_INFINITE_RESULT;
    }
    return Store(SmallGammaQuotient(z, x), out);
  }
  while (x < kTwo) {
    z /= x;
    x += kOne;
  }
  if (x == kTwo || x == kThree) return Store(z, out);
  // The rational approximation is in x − 2, which lies between 0 and 1 after the two shifts. An
  // exact 2 was answered before with z alone, as Γ(2) = 1: for x = 4, z = 3 × 2 = 6.
  x -= kTwo;
  return Store(z * Poly(x, kGammaP, 7) / Poly(x, kGammaQ, 8), out);
}

int BcdLnGamma(const BcdReal* xin, BcdReal* out) {
  Real x = R(xin);
  if (IsUndefined(x) || BcdIsMinusInfinity(xin)) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  // The negative integers are refused here once for the whole function. The reflection and the
  // upward loop below both rely on it, as either would otherwise meet the logarithm of an infinity
  // or a division by 0.
  if (IsZero(x) || (IsNegative(x) && BcdIsInteger(xin)) || x >= k1E1000) {
    SetInfinity(out, false);
    return BCD_INFINITE_RESULT;
  }
  if (x < kMinusThirtyFour) {
    // ln|Γ(x)| = ln π - ln(q |sin πf|) - ln Γ(q), with |sin πf| = π / (Γ(f) Γ(1 - f)).
    const Real q = -x;
    const Real f = q - Floor(q);
    return Store(LnGamma(f) + LnGamma(kOne - f) - Ln(q) - LnGamma(q), out);
  }
  if (x < kThirteen) {
    // Same shifting as in BcdGamma, but negative arguments down to −34 take it too. The sign
    // gathered in z is dropped by Abs, since the result is ln|Γ(x)|.
    Real z = kOne;
    while (x >= kThree) {
      x -= kOne;
      z *= x;
    }
    while (x < kTwo) {
      // Tested before each division, so an x that lands close to 0 on its way up ends in the
      // series and is not used as a divisor.
      if (Abs(x) <= kOneOver32) return Store(Ln(Abs(SmallGammaQuotient(z, x))), out);
      z /= x;
      x += kOne;
    }
    if (x == kTwo) return Store(Ln(Abs(z)), out);
    x -= kTwo;
    return Store(Ln(Abs(z)) + x * Poly(x, kLnGammaB, 6) / PolyMonic(x, kLnGammaC, 7), out);
  }
  // Stirling's formula for the logarithm. Above 1E10 the correction, about 1/(12x), is below 1E−11
  // while q is above 1E11, so it lies beyond the last kept digit and is skipped.
  const Real q = (x - kHalf) * Ln(x) - x + R(kLs2Pi);
  if (x > k1E10) return Store(q, out);
  const Real w = kOne / (x * x);
  return Store(q + Poly(w, kLnGammaA, 6) / x, out);
}

// ---------------------------------------------------------------------------------------------
// Incomplete beta

namespace {

// Power series for b·x <= 1 and x <= 0.95.
Real BetaPowerSeries(Real a, Real b, Real x) {
  // Sums 1/a + Σ (1 − b)(2 − b)...(n − b) xⁿ / (n! (a + n)), later multiplied by x^a / B(a, b).
  // For b = 1 the first u is 0, the loop does not run, s is 1/a and the result is x^a.
  const Real ai = kOne / a;
  Real u = (kOne - b) * x;
  Real v = u / (a + kOne);
  const Real t1 = v;
  Real t = u;
  Real n = kTwo;
  Real s = kZero;
  // The cut-off is relative to the leading term 1/a.
  const Real z = R(kMachep) * ai;
  while (Abs(v) > z) {
    u = (n - b) * x / n;
    t *= u;
    v = t / (a + n);
    s += v;
    n += kOne;
  }
  // The two leading terms are added last, after the small ones have been summed among themselves,
  // so fewer of the small terms' digits are lost.
  s = s + t1 + ai;
  u = a * Ln(x);
  if (a + b < R(kMaxGam) && Abs(u) < R(kMaxLog))
    return s * (Gamma(a + b) / (Gamma(a) * Gamma(b))) * Pow(x, a);
  // When a gamma value or x^a could leave the number range, the same product is formed from
  // logarithms, and a result below the range becomes 0.
  t = LnGamma(a + b) - LnGamma(a) - LnGamma(b) + u + Ln(s);
  return t < R(kMinLog) ? kZero : Exp(t);
}

// One step of the fraction's recurrence: p_k = p_(k-1) + p_(k-2)·xk, the same for q.
void FractionStep(Real xk, Real& pkm1, Real& pkm2, Real& qkm1, Real& qkm2, Real& pk, Real& qk) {
  pk = pkm1 + pkm2 * xk;
  qk = qkm1 + qkm2 * xk;
  pkm2 = pkm1;
  pkm1 = pk;
  qkm2 = qkm1;
  qkm1 = qk;
}

// Numerators and denominators are scaled by the same factor, so p/q is unchanged while both stay
// within range. The size is judged by the newest pair, but the four saved values are scaled, as
// the next step is built from those.
void FractionRescale(Real pk, Real qk, Real& pkm1, Real& pkm2, Real& qkm1, Real& qkm2) {
  const bool tooBig = Abs(qk) + Abs(pk) > R(kBig);
  const bool tooSmall = Abs(qk) < R(kBigInv) || Abs(pk) < R(kBigInv);
  if (tooBig) {
    pkm2 = Scaled(pkm2, kBigInv), pkm1 = Scaled(pkm1, kBigInv);
    qkm2 = Scaled(qkm2, kBigInv), qkm1 = Scaled(qkm1, kBigInv);
  }
  if (tooSmall) {
    pkm2 = Scaled(pkm2, kBig), pkm1 = Scaled(pkm1, kBig);
    qkm2 = Scaled(qkm2, kBig), qkm1 = Scaled(qkm1, kBig);
  }
}

// The two continued fractions of the incomplete beta; the second runs in z = x/(1 - x).
Real BetaFraction(Real a, Real b, Real x, bool second, int* status) {
  // k1 to k8 are the factors of the two partial numerators taken in each pass. They move by 1 or 2
  // per pass; k2 and k6 move in opposite directions, and which of them rises depends on the
  // fraction chosen.
  Real k1 = a, k2 = second ? b - kOne : a + b, k3 = a, k4 = a + kOne;
  Real k5 = kOne, k6 = second ? a + b : b - kOne, k7 = a + kOne, k8 = a + kTwo;
  const Real z = second ? x / (kOne - x) : x;
  Real pkm2 = kZero, qkm2 = kOne, pkm1 = kOne, qkm1 = kOne;
  Real ans = kOne, r = kOne, pk, qk, t;
  const Real thresh = kThree * R(kMachep);
  for (int n = 0; n < 201; ++n) {
    FractionStep(-(z * k1 * k2) / (k3 * k4), pkm1, pkm2, qkm1, qkm2, pk, qk);
    FractionStep((z * k5 * k6) / (k7 * k8), pkm1, pkm2, qkm1, qkm2, pk, qk);
    if (!IsZero(qk)) r = pk / qk;
    if (!IsZero(r)) {
      t = Abs((ans - r) / r);
      ans = r;
    } else {
      // A zero quotient gives no relative change to measure, so t is set to 1 to force another
      // pass.
      t = kOne;
    }
    if (t < thresh) return ans;
    k1 += kOne;
    k3 += kTwo;
    k4 += kTwo;
    k5 += kOne;
    k7 += kTwo;
    k8 += kTwo;
    if (second) {
      k2 -= kOne;
      k6 += kOne;
    } else {
      k2 += kOne;
      k6 -= kOne;
    }
    FractionRescale(pk, qk, pkm1, pkm2, qkm1, qkm2);
  }
  *status = BCD_INEXACT;
  // Reached only when 201 passes did not settle. The last convergent is still returned, and the
  // caller learns of it through the status.
  return ans;
}

}  // namespace

int IncompleteBeta(const BcdReal* aIn, const BcdReal* bIn, const BcdReal* xIn, BcdReal* out) {
  if (AnyUndefined(aIn, bIn, xIn) || !BcdIsFinite(aIn) || !BcdIsFinite(bIn)) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  // Both parameters must be positive and finite and x must lie in [0, 1]. The ends return x
  // itself, which keeps Ln(x) and Ln(w) below away from 0.
  Real a = R(aIn), b = R(bIn), x = R(xIn);
  if (a <= kZero || b <= kZero || x < kZero || x > kOne) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  if (IsZero(x) || x == kOne) return Store(x, out);
  int status = BCD_EXACT;
  Real t;
  bool swapped = false;
  if (b * x <= kOne && x <= kPoint95) {
    t = BetaPowerSeries(a, b, x);
  } else {
    Real w = kOne - x;
    // Beyond the mean a / (a + b) the other tail converges faster, so the code computes I_(1−x)(b,
    // a) and subtracts it from 1 at the end. w holds 1 − x of the problem being solved, so it has
    // to be exchanged along with x.
    if (x > a / (a + b)) {
      swapped = true;
      const Real s = a;
      a = b;
      b = s;
      const Real xs = x;
      x = w;
      w = xs;
    }
    // The exchange can bring the arguments within reach of the power series even though the first
    // test failed.
    if (swapped && b * x <= kOne && x <= kPoint95) {
      t = BetaPowerSeries(a, b, x);
    } else {
      const Real y = x * (a + b - kTwo) - (a - kOne);
      // The sign of y picks the fraction suited to this side of the peak. The second one runs in x
      // / (1 − x) and needs the extra division by w to share the common prefactor below.
      t = y < kZero ? BetaFraction(a, b, x, false, &status) : BetaFraction(a, b, x, true, &status) / w;
      const Real ya = a * Ln(x);
      const Real tb = b * Ln(w);
      if (a + b < R(kMaxGam) && Abs(ya) < R(kMaxLog) && Abs(tb) < R(kMaxLog)) {
        // The prefactor x^a (1 − x)^b / (a B(a, b)) turns the fraction into the probability. It is
        // multiplied out directly only when each gamma value and power is within range.
        t = Pow(w, b) * Pow(x, a) / a * t * (Gamma(a + b) / (Gamma(a) * Gamma(b)));
      } else {
        const Real yl = ya + tb + LnGamma(a + b) - LnGamma(a) - LnGamma(b) + Ln(t / a);
        t = yl < R(kMinLog) ? kZero : Exp(yl);
      }
    }
  }
  if (swapped) t = t <= R(kMachep) ? kOne - R(kMachep) : kOne - t;
  *out = t.v;
  // The result has 12 digits, and the functions that go through IncBeta work from that rounded
  // value.
  return BcdRound12(status, out, 0);
}

int InverseIncompleteBeta(const BcdReal* aIn, const BcdReal* bIn, const BcdReal* yIn, BcdReal* out) {
  if (AnyUndefined(aIn, bIn, yIn) || !BcdIsFinite(aIn) || !BcdIsFinite(bIn) || aIn->kind < 0 ||
      BcdIsZero(aIn) || bIn->kind < 0 || BcdIsZero(bIn)) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  // Solves I_x(a, b) = y0 by narrowing the bracket [x0, x1] and then trying Newton steps. yl and
  // yh are the function's values at the two ends, and each change of an end must change its value
  // too.
  const Real aa = R(aIn), bb = R(bIn), yy0 = R(yIn);
  if (yy0 <= kZero) return Store(kZero, out);
  if (yy0 >= kOne) return Store(kOne, out);
  // Declared together without initialising those set later, because the gotos below may not jump
  // over an initialised variable in the same scope. The inner braces serve the same rule.
  Real a, b, y0, d, y, x, x0 = kZero, x1 = kOne, yl = kZero, yh = kOne, lgm, yp, di, dithresh, xt;
  int i, dir;
  // rflg tells that the mirrored problem is being solved, with a and b exchanged and 1 − y0 as the
  // target. nflg tells that the Newton phase has already been used once.
  bool rflg = false, nflg = false;
  // With a parameter at or below 1 the normal approximation is not used, as its 1 / (2a − 1) has a
  // pole at 1/2. The search then starts at the mean a / (a + b).
  if (aa <= kOne || bb <= kOne) {
    dithresh = k1E6Inv;
    a = aa, b = bb, y0 = yy0;
    x = a / (a + b);
    y = IncBeta(a, b, x);
    goto ihalve;
  }
  dithresh = k1E4Inv;
  {
    // Start from the normal approximation of the quantile.
    Real q;
    const Real mu = kZero, v = kOne;
    NormalIcdf(&mu.v, &v.v, &yy0.v, &q.v);
    yp = -q;
  }
  // A target above 1/2 is mirrored so that the search aims at the smaller tail: 0.9 becomes 0.1
  // with a and b exchanged. The sign of the normal quantile has to turn with it.
  if (yy0 > kHalf) {
    rflg = true;
    a = bb, b = aa, y0 = kOne - yy0;
    yp = -yp;
  } else {
    a = aa, b = bb, y0 = yy0;
  }
  {
    const Real ia = kOne / (kTwo * a - kOne), ib = kOne / (kTwo * b - kOne);
    lgm = (yp * yp - kThree) / Int(6);
    x = kTwo / (ia + ib);
    d = yp * Sqrt(x + lgm) / x - (ib - ia) * (lgm + Int(5) / Int(6) - kTwo / (kThree * x));
    d = kTwo * d;
    // Below MINLOG e^d is 0, so x = a / (a + b e^d) is 1.
    x = d < R(kMinLog) ? kOne : a / (a + b * Exp(d));
  }
  y = IncBeta(a, b, x);
  yp = (y - y0) / y0;
  // A starting point within 20 percent of the target goes straight to Newton, without halving.
  if (Abs(yp) < kPointTwo) goto newt;

ihalve:
  // dir counts steps that moved the same end, positive for the lower and negative for the upper
  // one. di is the fraction of the bracket at which the next point is taken.
  dir = 0;
  di = kHalf;
  for (i = 0; i < 100; ++i) {
    // The first pass uses the x and y computed before the jump here, so each goto ihalve must
    // arrive with a matching pair.
    if (i != 0) {
      x = x0 + di * (x1 - x0);
      if (x == kOne) x = R(kAlmostOne);
      if (IsZero(x)) {
        di = kHalf;
        x = x0 + di * (x1 - x0);
        if (IsZero(x)) goto under;
      }
      y = IncBeta(a, b, x);
      // Two ways to be close enough for Newton: a bracket that is narrow relative to its position,
      // or a function value close to the target.
      yp = (x1 - x0) / (x1 + x0);
      if (Abs(yp) < dithresh) goto newt;
      yp = (y - y0) / y0;
      if (Abs(yp) < dithresh) goto newt;
    }
    if (y < y0) {
      x0 = x;
      yl = y;
      if (dir < 0) {
        dir = 0;
        di = kHalf;
      } else if (dir > 3) {
        // A run on one side makes the steps bolder: a di of 0.5 becomes 0.75 when dir is 2 or 3,
        // and a di of 0.75 becomes 1 − 0.25² = 0.9375 when dir is above 3. A change of side goes
        // back to plain halving.
        di = kOne - (kOne - di) * (kOne - di);
      } else if (dir > 1) {
        di = kHalf * di + kHalf;
      } else {
        di = (y0 - y) / (yh - yl);
      }
      dir += 1;
      // Near 1 the other tail is better conditioned, but only while the target is the larger
      // tail: a small target would turn into 1 - y0 and lose its digits.
      if (x0 > kPoint75 && y0 > kHalf) {
        if (rflg) {
          rflg = false;
          a = aa, b = bb, y0 = yy0;
        } else {
          rflg = true;
          a = bb, b = aa, y0 = kOne - yy0;
        }
        x = kOne - x;
        y = IncBeta(a, b, x);
        // The old bracket belongs to the unmirrored problem, so it has to be reset to the full
        // interval before restarting.
        x0 = kZero, yl = kZero, x1 = kOne, yh = kOne;
        goto ihalve;
      }
    } else {
      x1 = x;
      // In the mirrored problem an x this small means a solution next to 1. Zero is set here and
      // the closing step turns it into kAlmostOne.
      if (rflg && x1 < R(kMachep)) {
        x = kZero;
        goto done;
      }
      yh = y;
      if (dir > 0) {
        dir = 0;
        di = kHalf;
      } else if (dir < -3) {
        di = di * di;
      } else if (dir < -1) {
        di = kHalf * di;
      } else {
        di = (y - y0) / (yh - yl);
      }
      dir -= 1;
    }
  }
  if (x0 >= kOne) {
    x = R(kAlmostOne);
    goto done;
  }
  if (x <= kZero) {
  under:
    x = kZero;
  }

newt:
  // Arriving a second time means that the fine halving has finished, so its x is accepted and the
  // two phases cannot alternate for ever.
  if (nflg) goto done;
  nflg = true;
  // −ln B(a, b), the constant part of the logarithm of the density, which is the derivative Newton
  // divides by.
  lgm = LnGamma(a + b) - LnGamma(a) - LnGamma(b);
  for (i = 0; i < 8; ++i) {
    if (i != 0) y = IncBeta(a, b, x);
    // A value outside [yl, yh] contradicts the bracket, so the step restarts from the nearer end.
    // Otherwise the point becomes the new lower or upper end.
    if (y < yl) {
      x = x0;
      y = yl;
    } else if (y > yh) {
      x = x1;
      y = yh;
    } else if (y < y0) {
      x0 = x;
      yl = y;
    } else {
      x1 = x;
      yh = y;
    }
    if (x == kOne || IsZero(x)) break;
    d = (a - kOne) * Ln(x) + (b - kOne) * Ln(kOne - x) + lgm;
    // The density has underflowed and no useful step can be formed, so the present x is the
    // answer. An overflowing density instead falls back to halving.
    if (d < R(kMinLog)) goto done;
    if (d > R(kMaxLog)) break;
    d = (y - y0) / Exp(d);
    xt = x - d;
    // A step that would leave the bracket is replaced by a point between the passed end and x.
    // With x0 = 0.2, x1 = 0.6 and x = 0.4, y is 0.5 and xt is 0.2 + 0.5 × 0.5 × 0.2 = 0.25.
    if (xt <= x0) {
      y = (x - x0) / (x1 - x0);
      xt = x0 + kHalf * y * (x - x0);
      if (xt <= kZero) break;
    }
    if (xt >= x1) {
      y = (x1 - x) / (x1 - x0);
      xt = x1 - kHalf * y * (x1 - x);
      if (xt >= kOne) break;
    }
    x = xt;
    if (Abs(d / x) < k1E10Inv) goto done;
  }
  // Newton did not settle: halve again with a fine threshold.
  dithresh = k1E10Inv;
  goto ihalve;

done:
  // Undoes the mirroring. An x too small to change 1 gives kAlmostOne, so that a solution for a
  // target below 1 is not reported as exactly 1.
  if (rflg) x = x <= R(kMachep) ? R(kAlmostOne) : kOne - x;
  return Store(x, out);
}

// ---------------------------------------------------------------------------------------------
// Incomplete gamma

namespace {

// The two functions hand over to each other. Lower passes on only x > 1 with x > a, and Upper
// passes on only x < 1 or x < a, so no argument can be sent back. Changing one condition needs the
// other checked.
Real IgamUpper(Real a, Real x, int* status);

Real IgamLower(Real a, Real x, int* status) {
  if (x <= kZero || a < kZero) return kZero;
  if (!IsFinite(x)) return kOne;
  if (x > kOne && x > a) return kOne - IgamUpper(a, x, status);
  // Logarithm of the common factor x^a e^(−x) / Γ(a). If it underflows, the tail is given as 0 and
  // the status says inexact.
  const Real ax = a * Ln(x) - x - LnGamma(a);
  if (ax < R(kMinLog)) {
    *status = BCD_INEXACT;
    return kZero;
  }
  // The series takes about √a terms near the peak: poll the ON key for very large shapes.
  Real r = a, c = kOne, s = kOne;
  int32_t n = 0;
  do {
    if (BreakPolled(++n)) {
      *status = PROBA_USER_ABORT;
      return R(kBcdUndefined);
    }
    r += kOne;
    c *= x / r;
    s += c;
  } while (c / s > R(kMachep));
  return s * Exp(ax) / a;
}

Real IgamUpper(Real a, Real x, int* status) {
  if (x <= kZero || a < kZero) return kOne;
  if (!IsFinite(x)) return kZero;
  if (x < kOne || x < a) return kOne - IgamLower(a, x, status);
  const Real ax = a * Ln(x) - x - LnGamma(a);
  if (ax < R(kMinLog)) {
    *status = BCD_INEXACT;
    return kZero;
  }
  // Continued fraction for the upper tail, kept as the last two numerators and denominators. It
  // stops when two successive convergents agree to working precision.
  Real y = kOne - a;
  Real z = x + y + kOne;
  Real c = kZero;
  Real pkm2 = kOne, qkm2 = x, pkm1 = x + kOne, qkm1 = z * x;
  Real ans = pkm1 / qkm1, t;
  int32_t n = 0;
  do {
    if (BreakPolled(++n)) {
      *status = PROBA_USER_ABORT;
      return R(kBcdUndefined);
    }
    c += kOne;
    y += kOne;
    z += kTwo;
    const Real yc = y * c;
    const Real pk = pkm1 * z - pkm2 * yc;
    const Real qk = qkm1 * z - qkm2 * yc;
    if (!IsZero(qk)) {
      const Real r = pk / qk;
      t = Abs((ans - r) / r);
      ans = r;
    } else {
      // Without a usable quotient the loop has to go on, so the measured change is set to 1.
      t = kOne;
    }
    pkm2 = pkm1;
    pkm1 = pk;
    qkm2 = qkm1;
    qkm1 = qk;
    // All four saved values shrink by the same factor, which leaves pk / qk as it is and prevents
    // overflow.
    if (Abs(pk) > R(kBig)) {
      pkm2 = Scaled(pkm2, kBigInv), pkm1 = Scaled(pkm1, kBigInv);
      qkm2 = Scaled(qkm2, kBigInv), qkm1 = Scaled(qkm1, kBigInv);
    }
  } while (t > R(kMachep));
  return ans * Exp(ax);
}

}  // namespace

int IncompleteGammaLower(const BcdReal* a, const BcdReal* x, BcdReal* out) {
  if (AnyUndefined(a, x)) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  int status = BCD_EXACT;
  *out = IgamLower(R(a), R(x), &status).v;
  // After an interruption the stored value is undefined and the status is PROBA_USER_ABORT.
  return status;
}

int IncompleteGammaUpper(const BcdReal* a, const BcdReal* x, BcdReal* out) {
  if (AnyUndefined(a, x)) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  int status = BCD_EXACT;
  *out = IgamUpper(R(a), R(x), &status).v;
  return status;
}

int InverseIncompleteGammaUpper(const BcdReal* aIn, const BcdReal* pIn, BcdReal* out) {
  if (AnyUndefined(aIn, pIn) || !BcdIsFinite(aIn) || aIn->kind < 0 || BcdIsZero(aIn)) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  const Real a = R(aIn), p = R(pIn);
  // Finds the x whose lower tail P(a, x) is p. The status depends only on which half p lies in,
  // and each later return passes it on, whether or not the search settled.
  const int status = p > kHalf ? BCD_INEXACT : BCD_EXACT;
  // The ends have no finite root: the search below would widen for ever at p = 1.
  if (p <= kZero) return Store(kZero, out), status;
  if (p >= kOne) {
    SetUserInfinity(out, false);
    return status;
  }
  // The search runs on a decreasing function g of x towards g(x) = y0: Q(a, x) against 1 - p, or
  // for a lower tail -P(a, x) against -p, so that a small p keeps its digits.
  const bool lower = p <= kHalf;
  const auto g = [&](Real x) {
    int st = 0;
    return lower ? -IgamLower(a, x, &st) : IgamUpper(a, x, &st);
  };
  const Real y0 = lower ? -p : kOne - p;
  // g decreases, so the larger x0 goes with the smaller value yl, and x1 with yh. kLargestWorking
  // in x0 also marks that no upper end has been found yet.
  Real x0 = kLargestWorking, x1 = kZero, yl = lower ? -kOne : kZero, yh = lower ? kZero : kOne;
  const Real dithresh = Int(5) * R(kMachep);
  Real d = kOne / (Int(9) * a);
  Real q;
  {
    const Real mu = kZero, v = kOne;
    NormalIcdf(&mu.v, &v.v, &p.v, &q.v);  // the lower-tail quantile, -ndtri(1 - p)
  }
  // The Wilson–Hilferty approximation: the cube root of x / a is treated as normal with mean 1 −
  // 1/(9a) and variance 1/(9a).
  Real y = kOne - d + q * Sqrt(d);
  Real x = a * y * y * y;
  Real lgm = LnGamma(a);
  int i, dir;
  for (i = 0; i < 10; ++i) {
    // Newton gives way to the bracketed search as soon as a point or its value leaves the bracket,
    // or the density underflows.
    if (x > x0 || x < x1 || x <= kZero) goto ihalve;
    y = g(x);
    if (y < yl || y > yh) goto ihalve;
    if (y < y0) {
      x0 = x;
      yl = y;
    } else {
      x1 = x;
      yh = y;
    }
    d = (a - kOne) * Ln(x) - x - lgm;
    if (d < R(kMinLog) || IsUndefined(d)) goto ihalve;
    // The minus sign is the slope of g: Q(a, x) and −P(a, x) both have the negative density as
    // derivative, so one step serves both cases.
    d = -Exp(d);
    d = (y - y0) / d;
    if (Abs(d / x) < R(kMachep)) goto done;
    x = x - d;
  }

ihalve:
  d = kPoint0625;
  // No upper end yet: x grows by the factor 1 + d with d doubling, so by 1.0625, 1.125, 1.25, 1.5,
  // 2, 3 and so on, until g falls below the target.
  if (x0 == kLargestWorking) {
    if (x <= kZero || !IsFinite(x)) x = kOne;
    while (x0 == kLargestWorking && IsFinite(x)) {
      x = (kOne + d) * x;
      y = g(x);
      if (y < y0) {
        x0 = x;
        yl = y;
        break;
      }
      d = d + d;
    }
  }
  d = kHalf;
  dir = 0;
  for (i = 0; i < 400; ++i) {
    x = x1 + d * (x0 - x1);
    y = g(x);
    // lgm is no longer ln Γ(a) from here on. It holds first the relative width of the bracket and
    // then the relative error of the value.
    lgm = (x0 - x1) / (x1 + x0);
    if (Abs(lgm) < dithresh) break;
    lgm = (y - y0) / y0;
    if (Abs(lgm) < dithresh) break;
    if (x <= kZero) break;
    // A value at or above the target means that the root lies further right, since g decreases;
    // hence the lower end x1 moves.
    if (y >= y0) {
      x1 = x;
      yh = y;
      if (dir < 0) {
        dir = 0;
        d = kHalf;
      } else if (dir > 1) {
        d = kHalf * d + kHalf;
      } else {
        d = (y0 - yl) / (yh - yl);
      }
      dir += 1;
    } else {
      x0 = x;
      yl = y;
      if (dir > 0) {
        dir = 0;
        d = kHalf;
      } else if (dir < -1) {
        d = kHalf * d;
      } else {
        d = (y0 - yl) / (yh - yl);
      }
      dir -= 1;
    }
  }

done:
  *out = x.v;
  return status;
}

int GammaDensity(const BcdReal* aIn, const BcdReal* bIn, const BcdReal* xIn, BcdReal* out) {
  if (AnyUndefined(aIn, bIn, xIn)) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  const Real a = R(aIn), b = R(bIn), x = R(xIn);
  if (a <= kZero || b <= kZero || x < kZero) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  // At 0 the logarithm below cannot be used, and the limit depends on the shape: infinite for a <
  // 1, b for a = 1, and 0 above. With a = 1 and b = 1/2 the density is 0.5.
  if (IsZero(x)) {
    if (a < kOne) {
      SetUserInfinity(out, false);
      return BCD_INFINITE_RESULT;
    }
    return Store(a == kOne ? b : kZero, out);
  }
  // b^a x^(a−1) e^(−bx) / Γ(a), so b is a rate and not a scale. The sum of logarithms avoids
  // overflow in the separate powers.
  return Store(Exp(a * Ln(b) - LnGamma(a) + (a - kOne) * Ln(x) - b * x), out);
}

// ---------------------------------------------------------------------------------------------
// Normal

int NormalPdf(const BcdReal* xIn, const BcdReal* muIn, const BcdReal* sigmaIn, BcdReal* out) {
  // out is left unwritten on this return, so a caller must look at the status first. The third
  // argument is a standard deviation, while NormalCdf and NormalIcdf take a variance.
  if (BcdIsUndefined(sigmaIn) || !BcdIsFinite(muIn) || R(sigmaIn) <= kZero) return BCD_INVALID_INPUT;
  if (!BcdIsFinite(sigmaIn)) return Store(kZero, out);
  if (BcdIsUndefined(xIn)) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  const Real sigma = R(sigmaIn);
  const Real s2 = sigma * sigma;
  const Real factor = kOne / Sqrt(s2 * kTwo * R(kPi12));
  const Real dx = R(xIn) - R(muIn);
  return Store(Exp(-(dx * dx / (kTwo * s2))) * factor, out);
}

// Gives the upper tail, the probability above y, from the mean, the variance and y. With mean 0, a
// positive y gives a value below 1/2.
int NormalCdf(const BcdReal* muIn, const BcdReal* vIn, const BcdReal* yIn, BcdReal* out) {
  if (AnyUndefined(muIn, vIn, yIn)) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  const Real mu = R(muIn), v = R(vIn), y = R(yIn);
  if (v < kZero) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  // Without spread the whole mass sits at μ: everything is above a smaller y and nothing above a
  // larger one. At y = μ itself the step has no value.
  if (IsZero(v)) {
    if (y == mu) {
      SetUndefined(out);
      return BCD_INVALID_INPUT;
    }
    return Store(y < mu ? kOne : kZero, out);
  }
  if (!IsFinite(v)) {
    if (IsFinite(mu) && IsFinite(y)) return Store(kHalf, out);
    SetUndefined(out);
    return BCD_EXACT;
  }
  if (!IsFinite(mu) || !IsFinite(y)) {
    // The limit of the standardised point (y - μ)/√v; two infinities of one sign have none.
    if (!IsFinite(mu) && !IsFinite(y) && mu.v.kind == y.v.kind) {
      SetUndefined(out);
      return BCD_EXACT;
    }
    const bool plus = IsFinite(y) ? IsNegative(mu) : !IsNegative(y);
    return Store(plus ? kZero : kOne, out);
  }
  const Real dy = y - mu;
  const Real s = dy / Sqrt(v);
  if (IsZero(s)) return Store(kHalf, out);
  const Real as = Abs(s);
  const Real s2 = s * s;
  // s²/2 straight from (y - μ)² / 2v: far in the tail the exponent is large, and the root and the
  // square of s would each cost it a digit.
  const Real phi = Exp(-(dy * dy / (kTwo * v))) * R(kInvSqrt2Pi);
  const bool positive = !IsNegative(s);
  // For positive s the series result is subtracted from 1/2, which costs digits as the tail
  // shrinks: at 2.32 only about 0.01 is left. That side therefore changes to the fraction earlier
  // than the negative one, where the parts add.
  const Real seriesLimit = positive ? R(MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0232000000000000ull))
                                    : R(MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0350000000000000ull));
  Real result;
  if (as < seriesLimit) {
    // Sums φ(s) (|s| + |s|³/3 + |s|⁵/15 + ...). The terms are positive and shrink, so the loop
    // ends once a term no longer changes the sum.
    Real term = phi * as, sum = term, k = kOne;
    for (;;) {
      k += kTwo;
      term = term / k * s2;
      const Real next = sum + term;
      if (next == sum) break;
      sum = next;
    }
    result = positive ? kHalf - sum : sum + kHalf;
  } else {
    // Forward convergents of φ/(|s| + 1/(|s| + 2/(|s| + ...))).
    Real pm2 = kZero, pm1 = phi, qm2 = kOne, qm1 = as;
    // The two previous values start at the limit of an underflowed tail, so a φ of 0 stops the
    // loop at once.
    Real before2 = positive ? kZero : kOne, before1 = before2;
    Real n = kZero;
    for (int iter = 0; iter < 100000; ++iter) {
      n += kOne;
      const Real p = n * pm2 + as * pm1;
      const Real q = n * qm2 + as * qm1;
      pm2 = pm1, pm1 = p, qm2 = qm1, qm1 = q;
      Real value = p / q;
      if (!positive) value = kOne - value;
      result = value;
      // Comparing with both previous values also ends a run in which the last digit flips between
      // two neighbours.
      if (value == before1 || value == before2) break;
      before2 = before1;
      before1 = value;
    }
  }
  return StoreRounded(result, out);
}

namespace {

// The standard normal quantile for 0 < p < 1.
Real StandardQuantile(Real p) {
  // Works on the smaller tail for p beyond 1 − e^(−2), about 0.865, and remembers the side in
  // negative. The middle branch returns before that flag is used, as there y carries the sign.
  Real q = p;
  bool negative = true;
  if (q > R(kOneMinusExpM2)) {
    q = kOne - q;
    negative = false;
  }
  if (q > R(kExpM2)) {
    const Real y = q - kHalf;
    const Real y2 = y * y;
    return (y + y * (y2 * Poly(y2, kNdtriP0, 7) / PolyMonic(y2, kNdtriQ0, 7))) * R(kSqrt2Pi);
  }
  // q is at most e^(−2) here, so x is at least 2. The three coefficient sets cover x below 8,
  // below 32 and beyond.
  const Real x = Sqrt(-(kTwo * Ln(q)));
  const Real x0 = x - Ln(x) / x;
  const Real w = kOne / x;
  Real x1;
  if (x < Int(8))
    x1 = w * Poly(w, kNdtriP1, 9) / PolyMonic(w, kNdtriQ1, 9);
  else if (x < Int(32))
    x1 = w * Poly(w, kNdtriP2, 7) / PolyMonic(w, kNdtriQ2, 7);
  else
    x1 = w * Poly(w, kNdtriP3, 7) / PolyMonic(w, kNdtriQ3, 7);
  const Real z = x0 - x1;
  return negative ? -z : z;
}

}  // namespace

// The quantile of the lower tail, while NormalCdf gives the upper one. Feeding the result for p
// back into NormalCdf with the same mean and variance yields 1 − p.
int NormalIcdf(const BcdReal* muIn, const BcdReal* vIn, const BcdReal* pIn, BcdReal* out) {
  if (AnyUndefined(muIn, vIn, pIn)) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  const Real mu = R(muIn), v = R(vIn), p = R(pIn);
  if (v < kZero) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  if (IsZero(v)) {
    SetUndefined(out);
    return BCD_EXACT;
  }
  if (!IsFinite(v)) {
    if (IsFinite(mu) && IsFinite(p)) return Store(kHalf, out);
    SetUndefined(out);
    return BCD_EXACT;
  }
  if (!IsFinite(p) || p < kZero || p > kOne) return BCD_INVALID_INPUT;
  // An infinite mean moves every quantile with it.
  if (!IsFinite(mu)) return Store(mu, out);
  if (IsZero(p)) {
    SetUserInfinity(out, true);
    return BCD_EXACT;
  }
  if (p == kOne) {
    SetUserInfinity(out, false);
    return BCD_EXACT;
  }
  // v is a variance, hence the root. The result is rounded to 12 digits, which is enough for the
  // inverse beta and gamma functions that use it as a starting point.
  return StoreRounded(StandardQuantile(p) * Sqrt(v) + mu, out);
}

// ---------------------------------------------------------------------------------------------
// Student t

int StudentPdf(const BcdReal* nuIn, const BcdReal* xIn, BcdReal* out) {
  if (BcdIsUndefined(nuIn) || R(nuIn) <= kZero) return BCD_INVALID_INPUT;
  // From 1000 degrees of freedom on, and for infinitely many, the normal density stands in for
  // Student's.
  if (nuIn->exponent >= 3 || !BcdIsFinite(nuIn)) {
    const Real mu = kZero, sigma = kOne;
    return NormalPdf(xIn, &mu.v, &sigma.v, out);
  }
  const Real nu = R(nuIn), x = R(xIn);
  const Real u = x * x / nu + kOne;
  // The gamma arguments are raised by 1 and the factors in front make up for it. For ν = 1 and x =
  // 0, r is 0.7071 × Γ(2) / Γ(1.5) = 0.7979, and dividing by √(2π) gives 0.3183 = 1/π.
  Real r = Sqrt(nu / kTwo) / ((nu + kOne) / kTwo);
  r = Gamma((nu + kThree) / kTwo) * r;
  r = r / Gamma((nu + kTwo) / kTwo);
  return Store(r * Pow(u, -(nu / kTwo)) / Sqrt(R(kTwoPi) * u), out);
}

int StudentCdf(const BcdReal* nuIn, const BcdReal* tIn, BcdReal* out) {
  if (AnyUndefined(nuIn, tIn) || R(nuIn) < kOne) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  const Real nu = R(nuIn), t = R(tIn);
  if (IsZero(t)) return Store(kHalf, out);
  const Real t2 = t * t;
  if (t2 < nu) {
    // Near the centre w = ν/(ν + t²) is close to 1 and 1 - w would keep few digits; the mirrored
    // beta I_u(1/2, ν/2) with u = t²/(ν + t²) = 1 - w gives the distance from 1/2 directly.
    const Real h = IncBeta(kHalf, nu / kTwo, t2 / (nu + t2)) / kTwo;
    return StoreRounded(IsNegative(t) ? kHalf - h : kHalf + h, out);
  }
  const Real w = nu / (nu + t2);
  // Half of I_w(ν/2, 1/2) is the tail beyond |t|. For ν = 1 and t = 1, w is 0.5 and z is 0.25, so
  // the lower tail is 0.75.
  const Real z = IncBeta(nu / kTwo, kHalf, w) / kTwo;
  return StoreRounded(IsNegative(t) ? z : kOne - z, out);
}

int StudentIcdf(const BcdReal* nuIn, const BcdReal* pIn, BcdReal* out) {
  if (AnyUndefined(nuIn, pIn) || R(nuIn) < kOne || R(pIn) < kZero || R(pIn) > kOne) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  const Real nu = R(nuIn), p = R(pIn);
  if (p == kHalf) return Store(kZero, out);
  // Inverts the centre formula of StudentCdf: z = t² / (ν + t²), so t² = νz / (1 − z). The range
  // stops at 0.25 and 0.75, beyond which the smaller tail is the better target.
  if (p > kPoint25 && p < kPoint75) {
    const Real z = IncBetaInverse(kHalf, nu / kTwo, Abs(kOne - kTwo * p));
    const Real t = Sqrt(nu * z / (kOne - z));
    return Store(p < kHalf ? -t : t, out);
  }
  const bool negative = p < kHalf;
  const Real q = negative ? p : kOne - p;
  const Real z = IncBetaInverse(nu / kTwo, kHalf, kTwo * q);
  // Here z = ν / (ν + t²). For ν = 1 and p = 0.75, q is 0.25, the beta target is 0.5, z is 0.5 and
  // t is √(2 − 1) = 1.
  const Real t = Sqrt(nu / z - nu);
  return Store(negative ? -t : t, out);
}

// ---------------------------------------------------------------------------------------------
// Chi-square

int ChiSquarePdf(const BcdReal* nu, const BcdReal* x, BcdReal* out) {
  // A gamma density with shape ν/2 and rate 1/2. Unlike the two functions below, it accepts a ν
  // that is not an integer.
  const Real a = R(nu) / kTwo;
  return GammaDensity(&a.v, &kBcdHalfConstant, x, out);
}

int ChiSquareCdf(const BcdReal* nu, const BcdReal* x, BcdReal* out) {
  if (BcdIsUndefined(x) || !IsIntegerAtLeast(nu, 1) || R(x) <= kZero) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  const Real a = R(nu) / kTwo, h = R(x) / kTwo;
  return IncompleteGammaLower(&a.v, &h.v, out);
}

int ChiSquareIcdf(const BcdReal* nu, const BcdReal* p, BcdReal* out) {
  if (BcdIsUndefined(p) || !IsIntegerAtLeast(nu, 1) || R(p) < kZero || R(p) > kOne) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  const Real a = R(nu) / kTwo;
  const int status = InverseIncompleteGammaUpper(&a.v, p, out);
  // The inverse gamma function solves for x/2. Only a finite root is doubled, so the infinity
  // stored for p = 1 stays in its user-range form.
  if (BcdIsFinite(out)) *out = (kTwo * R(out)).v;
  return status;
}

// ---------------------------------------------------------------------------------------------
// F

namespace {
bool FisherDegreesBad(const BcdReal* df1, const BcdReal* df2) {
  return !IsIntegerAtLeast(df1, 1) || !IsIntegerAtLeast(df2, 1);
}
}  // namespace

int FisherPdf(const BcdReal* df1, const BcdReal* df2, const BcdReal* xIn, BcdReal* out) {
  if (FisherDegreesBad(df1, df2) || BcdIsUndefined(xIn) || R(xIn) <= kZero) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  const Real h1 = R(df1) / kTwo, h2 = R(df2) / kTwo, r = R(df1) / R(df2), x = R(xIn);
  // Adds logarithms because the gamma values and powers may overflow for large degrees of freedom
  // even where the density itself is moderate.
  const Real l = LnGamma(h1 + h2) - LnGamma(h1) - LnGamma(h2) + h1 * Ln(r) + (h1 - kOne) * Ln(x) -
                 (h1 + h2) * Ln(kOne + r * x);
  return StoreRounded(Exp(l), out);
}

int FisherCdf(const BcdReal* df1, const BcdReal* df2, const BcdReal* xIn, BcdReal* out) {
  if (FisherDegreesBad(df1, df2) || BcdIsUndefined(xIn) || R(xIn) <= kZero) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  const Real d1 = R(df1), d2 = R(df2);
  // With w = d2 / (d2 + d1 x) the beta is the upper tail. For d1 = d2 = 2 and x = 1, w is 0.5 and
  // I_w(1, 1) is 0.5, which leaves 0.5.
  return StoreRounded(kOne - IncBeta(d2 / kTwo, d1 / kTwo, d2 / (d2 + d1 * R(xIn))), out);
}

int FisherIcdf(const BcdReal* df1, const BcdReal* df2, const BcdReal* p, BcdReal* out) {
  if (FisherDegreesBad(df1, df2) || BcdIsUndefined(p) || R(p) < kZero || R(p) > kOne) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  const Real d1 = R(df1), d2 = R(df2);
  if (R(p) < kHalf) {
    // 1 - p would lose a small p's digits; with I_w(b, a) = 1 - I_(1-w)(a, b), u = 1 - w.
    const Real u = IncBetaInverse(d1 / kTwo, d2 / kTwo, R(p));
    // Solves u = d1 x / (d2 + d1 x) for x.
    return Store(d2 * u / (d1 * (kOne - u)), out);
  }
  const Real w = IncBetaInverse(d2 / kTwo, d1 / kTwo, kOne - R(p));
  return Store((d2 - d2 * w) / (d1 * w), out);
}

// ---------------------------------------------------------------------------------------------
// Binomial

namespace {

// ln Γ(m + 1) - (m + 1/2) ln m + m - ln √(2π): Stirling's series for large m, where the large
// terms of ln m! cancel exactly instead of being subtracted at 15 digits.
Real StirlingError(Real m) {
  // Below 16 the terms are small enough for the direct difference. For m = 1 it is 0 − 0 + 1 −
  // 0.9189 = 0.0811.
  if (m < Int(16)) return LnGamma(m + kOne) - (m + kHalf) * Ln(m) + m - R(kLs2Pi);
  const Real w = kOne / (m * m);
  // 1/12 - 1/(360 m²) + 1/(1260 m⁴) - 1/(1680 m⁶) + 1/(1188 m⁸), over m.
  Real s = kOne / Int(1188);
  s = s * w - kOne / Int(1680);
  s = s * w + kOne / Int(1260);
  s = s * w - kOne / Int(360);
  s = s * w + kOne / Int(12);
  return s / m;
}

// x ln(x/μ) + μ - x without the cancellation of its two large parts when x is close to μ.
Real DevianceTerm(Real x, Real mu) {
  const Real d = x - mu;
  // With v = (x − μ)/(x + μ), ln(x/μ) is 2(v + v³/3 + ...), and the part linear in v combines with
  // μ − x to d·v. For x = 11 and μ = 10 that is 0.047619, and the next term adds 0.000792.
  if (Abs(d) < kOneTenth * (x + mu)) {
    const Real v = d / (x + mu);
    const Real v2 = v * v;
    Real s = d * v;
    Real ej = kTwo * x * v;
    Real j = kOne;
    for (int i = 0; i < 1000; ++i) {
      ej *= v2;
      const Real next = s + ej / (kTwo * j + kOne);
      if (next == s) break;
      s = next;
      j += kOne;
    }
    return s;
  }
  return x * Ln(x / mu) + mu - x;
}

// P(K = k) for 0 < k < n from the saddle-point form
// exp(δ(n) - δ(k) - δ(n-k) - D(k, np) - D(n-k, nq)) · √(n / (2π k (n - k))).
Real BinomialSaddlePoint(Real n, Real p, Real k) {
  // Needs 0 < k < n and 0 < p < 1, or a logarithm or the root would meet 0. BinomialPdf deals with
  // those ends before it comes here.
  const Real q = kOne - p;
  const Real nk = n - k;
  const Real lc = StirlingError(n) - StirlingError(k) - StirlingError(nk) - DevianceTerm(k, n * p) -
                  DevianceTerm(nk, n * q);
  return Exp(lc) * Sqrt(n / (R(kTwoPi) * k * nk));
}

// The product r = n·Π (n + 1 - i)/i, i = 2 ... m, m = min(k, n - k) >= 2. Returns false when the
// ON key stopped it.
bool BinomialProduct(Real n, int32_t m, Real* r) {
  *r = n;
  // For n = 6 and m = 3, r runs 6, 6 × 5/2 = 15, 15 × 4/3 = 20. The first factor is n itself, so i
  // starts at 2.
  const Real np1 = n + kOne;
  for (int32_t i = 2; i <= m; ++i) {
    if (BreakPolled(i)) return false;
    // Each quotient at the full 15 digits: a 12-digit quotient would lose up to half a unit of
    // the 12th digit per factor, and those losses add up over the product.
    const Real iv = Int(i);
    *r *= (np1 - iv) / iv;
  }
  return true;
}

bool BinomialArgsBad(const BcdReal* n, const BcdReal* k) {
  return !BcdIsFinite(n) || !BcdIsFinite(k) || !BcdIsInteger(n) || !BcdIsInteger(k);
}

}  // namespace

namespace {

// The coefficient before its rounding to the user range: the working range holds it up to
// 10^49999, where the density still needs it. Status as BinomialCoefficient.
int BinomialCoefficientWorking(const BcdReal* nIn, const BcdReal* kIn, Real* out) {
  if (BinomialArgsBad(nIn, kIn) || R(nIn) < kZero || R(kIn) < kZero || R(kIn) > R(nIn)) {
    *out = R(kBcdUndefined);
    return BCD_INVALID_INPUT;
  }
  const Real n = R(nIn), k = R(kIn), nk = n - k;
  if (k == n || IsZero(k)) return *out = kOne, BCD_EXACT;
  if (k == kOne || nk == kOne) return *out = n, BCD_EXACT;
  // C(n, k) equals C(n, n − k), so the shorter product is taken.
  const Real m = k < nk ? k : nk;
  // C(n, m) >= C(2m, m) > 10^60000 beyond the limit: the product could only overflow.
  if (m > Int(kBinomialProductLimit)) return *out = R(kBcdPlusInfinity), BCD_EXACT;
  Real r;
  if (!BinomialProduct(n, BcdToInt(&m.v), &r)) {
    *out = R(kBcdUndefined);
    return PROBA_USER_ABORT;
  }
  // The rounded quotients can leave the product just beside an integer. Adding 1/2 and cutting the
  // fraction gives the nearest one, where a plain cut could be 1 too low.
  r += kHalf;
  BcdIntPart(&r.v, &out->v);
  return BCD_EXACT;
}

}  // namespace

int BinomialCoefficient(const BcdReal* n, const BcdReal* k, BcdReal* out) {
  Real c;
  const int status = BinomialCoefficientWorking(n, k, &c);
  // A failed or interrupted computation hands on its undefined value without the rounding, which
  // would replace the status.
  if (status != BCD_EXACT) {
    *out = c.v;
    return status;
  }
  return StoreRounded(c, out);
}

int BinomialPdf(const BcdReal* nIn, const BcdReal* pIn, const BcdReal* kIn, BcdReal* out) {
  if (BinomialArgsBad(nIn, kIn) || BcdIsUndefined(pIn) || R(pIn) < kZero || R(pIn) > kOne ||
      R(nIn) <= kZero || R(nIn) < R(kIn) || R(kIn) < kZero) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  const Real n = R(nIn), p = R(pIn), k = R(kIn), nk = n - k, q = kOne - p;
  // The two ends come before the test of p, because 0 successes at p = 0 and n successes at p = 1
  // have probability 1. What remains at those p is 0.
  if (IsZero(k)) return StoreRounded(Pow(q, n), out);
  if (k == n) return StoreRounded(Pow(p, n), out);
  if (IsZero(p) || IsZero(q)) return Store(kZero, out);
  // The product while the coefficient stays well inside the working range (C(n, m) < n^m / m!
  // < 10^40000), so that p^k (1-p)^(n-k) cannot underflow where the result is visible.
  const Real m = k < nk ? k : nk;
  // exponent + 1 is an upper bound for the decimal logarithm of n: 250 has exponent 2 and gives 3.
  // For n = 1000000 it is 7, so the product is used for m up to 5714.
  const Real log10n = R(n.v.exponent + 1 > 0 ? IntToBcdValue(n.v.exponent + 1) : kBcdOne);
  if (m <= Int(kBinomialProductLimit) && m * log10n < Int(40000)) {
    Real c;
    const int status = BinomialCoefficientWorking(nIn, kIn, &c);
    if (status == PROBA_USER_ABORT) {
      SetUndefined(out);
      return status;
    }
    return StoreRounded(c * Pow(p, k) * Pow(q, nk), out);
  }
  // The saddle-point form has no loop that polls the break flag, so it is looked at once
  // beforehand.
  if (BreakRequested()) {
    SetUndefined(out);
    return PROBA_USER_ABORT;
  }
  return StoreRounded(BinomialSaddlePoint(n, p, k), out);
}

int BinomialCdf(const BcdReal* nIn, const BcdReal* pIn, const BcdReal* kIn, BcdReal* out) {
  if (BinomialArgsBad(nIn, kIn) || BcdIsUndefined(pIn) || R(pIn) < kZero || R(pIn) > kOne ||
      R(nIn) < kZero || R(nIn) < R(kIn)) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  const Real n = R(nIn), p = R(pIn), k = R(kIn);
  if (IsZero(k)) return StoreRounded(Pow(kOne - p, n), out);
  if (k == n) return Store(kOne, out);
  Real ib;
  // P(K ≤ k) = 1 − I_p(k + 1, n − k). The second parameter must be above 0, which is why k = n is
  // answered earlier. For n = 2, p = 0.5 and k = 1 the beta is 0.25 and the result 0.75.
  const Real a = k + kOne, b = n - k;
  const int status = IncompleteBeta(&a.v, &b.v, &p.v, &ib.v);
  // An inexact beta is still used, and its status goes on through the rounding. Only worse
  // statuses give an undefined result.
  if (status > BCD_INEXACT) {
    SetUndefined(out);
    return status;
  }
  *out = (kOne - ib).v;
  return BcdRound12(status, out, 0);
}

// ---------------------------------------------------------------------------------------------
// Poisson

int PoissonPdf(const BcdReal* lambdaIn, const BcdReal* kIn, BcdReal* out) {
  // k may not exceed the largest 32-bit integer, as it becomes the loop's counter.
  if (AnyUndefined(lambdaIn, kIn) || R(lambdaIn) <= kZero || R(kIn) < kZero || R(kIn) > kInt32Max) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  const Real lambda = R(lambdaIn);
  const Real minusLambda = -lambda;
  if (minusLambda < R(kMinLog)) return Store(kZero, out);
  const Real e = Exp(minusLambda);
  const int32_t k = BcdToInt(kIn);
  if (k == 0) return Store(e, out);
  // Past the mode the terms only fall: below 1E-500 the result is 0 whatever follows.
  const Real limit = k1E500Inv * Exp(lambda);
  Real t = lambda;
  for (int32_t i = 2; i <= k; ++i) {
    if (BreakPolled(i)) {
      SetUndefined(out);
      return PROBA_USER_ABORT;
    }
    const Real iv = Int(i);
    t = t * lambda / iv;
    // Up to i = λ the terms may still grow, so a small t there proves nothing. For λ = 2 and k =
    // 3, t runs 2, 2, 1.3333, and times e^(−2) it gives 0.1804.
    if (iv > lambda && t < limit) return Store(kZero, out);
  }
  return Store(e * t, out);
}

int PoissonCdf(const BcdReal* lambdaIn, const BcdReal* kIn, BcdReal* out) {
  if (AnyUndefined(lambdaIn, kIn) || R(lambdaIn) <= kZero || R(kIn) < kZero) {
    SetUndefined(out);
    return BCD_INVALID_INPUT;
  }
  const Real lambda = R(lambdaIn), k = R(kIn);
  if (IsZero(k)) {
    const Real minusLambda = -lambda;
    return Store(minusLambda < R(kMinLog) ? kZero : Exp(minusLambda), out);
  }
  int status = BCD_EXACT;
  // The sum of the first k + 1 terms is the upper gamma tail Q(k + 1, λ), taken here as 1 − P(k +
  // 1, λ). For λ = 1 and k = 1 it is 2/e = 0.7358.
  const Real lower = IgamLower(k + kOne, lambda, &status);
  if (status == PROBA_USER_ABORT) return SetUndefined(out), status;
  return Store(kOne - lower, out), status;
}

// ---------------------------------------------------------------------------------------------
// Argument checks

int CheckProbabilityArg(const BcdReal* x) {
  // The result 1 means refused. Both ends are excluded, so 0 and 1 themselves are refused as well.
  if (BcdIsUndefined(x)) return 1;
  return R(x) <= kZero || R(x) >= kOne ? 1 : 0;
}

int CheckCountArg(const BcdReal* x, int strict) {
  // A nonzero strict raises the least accepted integer from 1 to 2. As above, 0 means accepted.
  return IsIntegerAtLeast(x, strict ? 2 : 1) ? 0 : 1;
}
