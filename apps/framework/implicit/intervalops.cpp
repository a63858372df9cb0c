/*
 * Evaluates operations on intervals so that the result encloses each value the operation can take.
 * An operation appends records to an output stack: none where it has no value, one for a connected
 * result, several where it splits. Lower ends are rounded down and upper ends up. Records carry a
 * partial flag, for results that may not exist over the whole input, and branch tags, which tell
 * apart the pieces of one split. Results pass through Put into AppendInterval, which also copes
 * with NaN and a full stack. The public functions that use the rounding helpers open an
 * FpModeScope first; the local helpers rely on that.
 */
#include "apps/framework/implicit/intervalops.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "apps/framework/implicit/iaconstants.h"
#include "apps/framework/implicit/iarounding.h"
#include "apps/framework/implicit/range.h"

namespace {

constexpr double INF = HUGE_VAL;

// Flags and branch tags of a result record.
struct Tags {
  uint8_t flags = 0;
  // A bit here means something only where mask has the same bit: mask names the splits passed
  // through, values the side taken at each.
  uint8_t values = 0;
  uint8_t mask = 0;
};

Tags TagsOf(const Interval& x) { return Tags{x.flags, x.branchValues, x.branchMask}; }
// The union suits operands that agree on their shared slots; where they disagree the side bit
// comes out as 1. BranchCompatible tests for that.
Tags Both(const Interval& a, const Interval& b) {
  return Tags{uint8_t(a.flags | b.flags), uint8_t(a.branchValues | b.branchValues), uint8_t(a.branchMask | b.branchMask)};
}
// Replaces the flags instead of adding to them, so callers that want to keep the old ones must
// pass them in.
Tags WithFlags(Tags t, uint8_t flags) {
  t.flags = flags;
  return t;
}
// The piece on side 0 or 1 of the slot; slots from 8 up set no bit.
Tags Side(Tags t, uint16_t slot, int side) {
  // Slot 2 sets mask bit 4 for either side, and side 1 sets 4 in values as well.
  if (slot < IA_NO_SLOT) {
    t.mask |= uint8_t(1u << slot);
    if (side) t.values |= uint8_t(1u << slot);
  }
  return t;
}

void Put(IntervalStack* out, double lo, double hi, Tags t) { AppendInterval(out, lo, hi, t.flags, t.values, t.mask); }

// A small result stack of the caller's frame for the pieces of a composed operation.
struct LocalStack {
  Interval storage[4];
  // The stack points into its own object's storage, so a copied LocalStack would still refer to
  // the original's records.
  IntervalStack stack{0, 4, storage};
};

// Library result widened by one unit outward.
double LibDown(double (*f)(double), double x) { return NextDown(Nearest(f, x)); }
// The library functions are not guaranteed to be correctly rounded; the extra unit covers an error
// below one unit in the last place.
double LibUp(double (*f)(double), double x) { return NextUp(Nearest(f, x)); }

double Ln(double x) { return std::log(x); }
double Log10(double x) { return std::log10(x); }
double Exp(double x) { return std::exp(x); }
double Atan(double x) { return std::atan(x); }
double Sin(double x) { return std::sin(x); }

// ---- multiplication and division ----

Range Product(const Interval& a, const Interval& b) { return RangeMultiply(Range{a.lo, a.hi}, Range{b.lo, b.hi}); }

// A quotient bound in which an infinite divisor end counts as giving 0.
double QuotDownOrZero(double x, double y) { return std::isinf(y) ? 0.0 : DivDown(x, y); }
double QuotUpOrZero(double x, double y) { return std::isinf(y) ? 0.0 : DivUp(x, y); }

// Chooses the end pairs by the signs of both operands, which avoids comparing four quotients and
// keeps 0/0 and INF/INF out of the bounds. A divisor touching 0 leaves one end infinite and the
// result partial; one with 0 inside splits it. A divisor of exactly 0 appends nothing.
void Divide(const Interval& a, const Interval& b, IntervalStack* out, uint16_t slot) {
  if (b.lo == 0 && b.hi == 0) return;
  const Tags both = Both(a, b);
  const Tags partial = WithFlags(both, IV_PARTIAL);
  const bool bPos = b.lo > 0, bNeg = b.hi < 0;
  const bool bTouchLow = b.lo == 0 && b.hi > 0;   // [0, h]
  const bool bTouchHigh = b.lo < 0 && b.hi == 0;  // [l, 0]
  if (a.lo >= 0) {
    if (a.lo == 0 && a.hi == 0 && (b.lo >= 0 || bTouchHigh)) {
      Put(out, 0, 0, b.lo == 0 || b.hi == 0 ? partial : both);
    } else if (bPos) {
      // INF/INF would be NaN, so the limits 0 and INF are written directly. Otherwise [2, 6] / [1,
      // 2] gives 2/2 and 6/1, that is [1, 6].
      if (a.hi == INF && b.hi == INF) Put(out, 0, INF, both);
      else Put(out, DivDown(a.lo, b.hi), DivUp(a.hi, b.lo), both);
    } else if (bTouchLow) {
      Put(out, DivDown(a.lo, b.hi), INF, partial);
    } else if (bNeg) {
      if (a.hi == INF && b.lo == -INF) Put(out, -INF, 0, both);
      else Put(out, DivDown(a.hi, b.hi), DivUp(a.lo, b.lo), both);
    } else if (bTouchHigh) {
      Put(out, -INF, b.lo == -INF ? 0.0 : DivUp(a.lo, b.lo), partial);
    } else {
      // The quotients around a zero inside the divisor leave a gap: [1, 2] / [-1, 1] gives
      // everything up to -1 on side 0 and everything from 1 on side 1.
      Put(out, -INF, QuotUpOrZero(a.lo, b.lo), Side(partial, slot, 0));
      Put(out, QuotDownOrZero(a.lo, b.hi), INF, Side(partial, slot, 1));
    }
  } else if (a.hi <= 0) {
    if (bPos) {
      Put(out, DivDown(a.lo, b.lo), b.hi == INF ? 0.0 : DivUp(a.hi, b.hi), both);
    } else if (bTouchLow) {
      Put(out, -INF, DivUp(a.hi, b.hi), partial);
    } else if (bNeg) {
      const double lo = a.hi == -INF && b.lo == -INF ? 0.0 : DivDown(a.hi, b.lo);
      Put(out, lo, a.lo == -INF ? INF : DivUp(a.lo, b.hi), both);
    } else if (bTouchHigh) {
      Put(out, b.lo == -INF ? 0.0 : DivDown(a.hi, b.lo), INF, partial);
    } else {
      Put(out, -INF, QuotUpOrZero(a.hi, b.hi), Side(partial, slot, 0));
      Put(out, QuotDownOrZero(a.hi, b.lo), INF, Side(partial, slot, 1));
    }
  } else if (bPos) {
    // With 0 inside the dividend both extremes come from the divisor end nearest 0: [-2, 6] / [1,
    // 2] is [-2, 6].
    Put(out, a.lo == -INF ? -INF : DivDown(a.lo, b.lo), a.hi == INF ? INF : DivUp(a.hi, b.lo), both);
  } else if (bNeg) {
    Put(out, a.hi == INF ? -INF : DivDown(a.hi, b.hi), a.lo == -INF ? INF : DivUp(a.lo, b.hi), both);
  } else {
    // Both operands reach 0, so no value can be ruled out and there is no gap to split at.
    Put(out, -INF, INF, partial);
  }
}

// ---- logarithms ----

void Logarithm(const Interval& x, IntervalStack* out, double (*f)(double)) {
  // No positive part means no record. Otherwise exactly one record is appended, which IaLogBase
  // relies on.
  if (x.hi <= 0) return;
  Tags t = TagsOf(x);
  double lo;
  if (x.lo <= 0) {
    lo = -INF;
    t.flags = IV_PARTIAL;
  } else {
    lo = LibDown(f, x.lo);
  }
  Put(out, lo, x.hi == INF ? INF : LibUp(f, x.hi), t);
}

// ---- sine ----

// Whether [l, h] may hold the extremum at t (a double near an irrational point): the test errs
// toward yes, which only widens the answer.
bool MayHold(double l, double h, double t) { return l <= NextUp(t) && h >= NextDown(t); }

// The sine of x taken as already shifted by the caller (shift = π/2 for the cosine); the
// infinity and width tests are made on the unshifted record.
void Sine(const Interval& x, double lo, double hi, IntervalStack* out) {
  const IaConstantBlock& c = IaConstants();
  const Tags t = TagsOf(x);
  // An interval as wide as a full period takes all values from -1 to 1. The width comes from the
  // unshifted ends, so the cosine's outward-rounded shift does not count toward it.
  if (x.lo == -INF || x.hi == INF || std::isnan(lo) || std::isnan(hi) || SubUp(x.hi, x.lo) >= c.twoPi.lo) {
    Put(out, -1, 1, t);
    return;
  }
  // k = floor(lo / 2π) with the quotient rounded down, so that k never exceeds the true floor.
  const double k = std::floor(DivDown(lo, lo > 0 ? c.twoPi.hi : c.twoPi.lo));
  // A negative k turns the order of the products round, so the smaller 2π then gives the upper
  // bound.
  const double upperFactor = k >= 0 ? c.twoPi.hi : c.twoPi.lo;
  const double lowerFactor = k >= 0 ? c.twoPi.lo : c.twoPi.hi;
  const double u = MulUp(k, upperFactor), d = MulDown(k, lowerFactor);
  // Subtracting the upper product from lo and the lower one from hi keeps the shifted interval an
  // enclosure. For [7, 8] k is 1 and the result is about [0.717, 1.717], which holds π/2, so the
  // sine is about [0.657, 1].
  const double l = SubDown(lo, u), h = SubUp(hi, d);
  // A large |lo| spreads k·2π so far that the shifted end leaves [0, 2π): nothing is known then.
  if (!(l >= 0) || l >= c.twoPi.lo || !(SubUp(h, l) < c.twoPi.lo)) {
    Put(out, -1, 1, t);
    return;
  }
  // l lies below 2π and the width is below 2π as well, so h can pass into the second period; the
  // extrema there need their own tests.
  const bool top = MayHold(l, h, c.halfPi.lo) || MayHold(l, h, c.fiveHalfPi);
  const bool bottom = MayHold(l, h, c.threeHalfPi) || MayHold(l, h, c.sevenHalfPi);
  const double sl = Nearest(Sin, l), sh = Nearest(Sin, h);
  const double rlo = bottom ? -1.0 : std::max(-1.0, std::min(NextDown(sl), NextDown(sh)));
  const double rhi = top ? 1.0 : std::min(1.0, std::max(NextUp(sl), NextUp(sh)));
  Put(out, rlo, rhi, t);
}

// ---- step functions ----

double IntegerPartOf(double v) { return v < 0 ? std::ceil(v) : std::floor(v); }

// The step functions passed in never fall, so the values at the two ends decide. Floor over [1.2,
// 2.5] gives 1 and 2 as tagged sides, while [1.2, 4.5] gives one record [1, 4] marked IV_JUMP. An
// infinite end makes the difference infinite or NaN, which fails both comparisons and lands in
// that last case.
void Step(const Interval& x, IntervalStack* out, uint16_t slot, double (*f)(double)) {
  SelectFpRounding(IA_ROUND_NEAREST);
  const double fl = f(x.lo), fh = f(x.hi);
  const double jumps = Pinned(fh - fl);
  const Tags t = TagsOf(x);
  if (jumps < 0.5) {
    Put(out, fl, fl, t);
  } else if (jumps < 1.5) {
    Put(out, fl, fl, Side(WithFlags(t, IV_PARTIAL), slot, 0));
    Put(out, fh, fh, Side(WithFlags(t, IV_PARTIAL), slot, 1));
  } else {
    Put(out, fl, fh, WithFlags(t, uint8_t(t.flags | IV_JUMP)));
  }
}

double Floor(double v) { return std::floor(v); }
double Ceil(double v) { return std::ceil(v); }

// ---- greatest common divisor ----

template <typename T>
T Euclid(T x, T y) {
  // For 12 and 18 the pairs run (18, 12), (12, 6), (6, 0) and the answer is 6. A y of 0 returns x
  // at once.
  while (y) {
    const T r = x % y;
    x = y;
    y = r;
  }
  return x;
}

// Expects non-negative whole numbers. Those below 2^64 convert exactly and use integer remainders;
// larger ones use fmod, which is exact too. An infinite or NaN y ends the loop, since no remainder
// could follow.
double GcdOfDoubles(double a, double b) {
  if (a < 0x1p32 && b < 0x1p32) return Euclid(uint32_t(a), uint32_t(b));
  if (a < 0x1p64 && b < 0x1p64) return double(Euclid(uint64_t(a), uint64_t(b)));
  SelectFpRounding(IA_ROUND_NEAREST);
  double x = a, y = b;
  while (y != 0 && std::isfinite(y)) {
    const double r = std::fmod(x, y);
    x = y;
    y = r;
  }
  return x;
}

// At most this many steps of the extended algorithm on enclosures.
constexpr int GCD_STEP_LIMIT = 2000;

Range WideGcd(const Interval& A, const Interval& B) {
  // Puts the larger operand first when the ranges do not overlap, so the first quotient is not
  // needlessly 0.
  const bool swap = A.hi < B.lo;
  const Range first = swap ? Range{B.lo, B.hi} : Range{A.lo, A.hi};
  const Range second = swap ? Range{A.lo, A.hi} : Range{B.lo, B.hi};
  Range previous = first, current = second;
  Range sPrev{1, 1}, tPrev{0, 0}, s{0, 0}, t{1, 1};
  for (int step = 0;; ++step) {
    const double q = std::floor(DivDown(previous.lo, current.hi));
    if (q == 0) break;
    // Range arithmetic can leave a remainder that is not positive; such a quotient ends it.
    if (!(q > 0) || !std::isfinite(q) || step >= GCD_STEP_LIMIT) return Range{1, std::max(previous.hi, current.hi)};
    const Range qr = RangePoint(q);
    const Range sNext = RangeSubtract(sPrev, RangeMultiply(qr, s));
    const Range tNext = RangeSubtract(tPrev, RangeMultiply(qr, t));
    // The remainder is computed from the two starting ranges through its coefficients, not from
    // the preceding remainders, so each step encloses s·first + t·second.
    const Range r = RangeAdd(RangeMultiply(sNext, first), RangeMultiply(tNext, second));
    sPrev = s;
    tPrev = t;
    s = sNext;
    t = tNext;
    previous = current;
    current = r;
  }
  if (current.lo == 0 && current.hi == 0) return previous;
  // The quotient could not be settled, so only the outer limits stay: at least 1 and at most the
  // larger upper end.
  return Range{1, std::max(previous.hi, current.hi)};
}

// |x| with both ends truncated toward 0.
Interval IntegerMagnitude(const Interval& x, Tags t) {
  double lo = x.lo, hi = x.hi;
  // Covers both signs before truncating: [-5, -2] becomes [2, 5], and [-7.5, 3] becomes [0, 7].
  if (hi <= 0) {
    lo = -x.hi;
    hi = -x.lo;
  } else if (lo < 0) {
    hi = std::max(-x.lo, x.hi);
    lo = 0;
  }
  return Interval{std::trunc(lo), std::trunc(hi), t.flags, t.values, t.mask};
}

// ---- powers ----

double PowDown(double x, double e) {
  // A base of 1 is exact for any exponent and so skips the widening that covers the error of pow.
  if (x == 1) return 1;
  SelectFpRounding(IA_ROUND_NEAREST);
  return NextDown(Pinned(std::pow(Pinned(x), Pinned(e))));
}
double PowUp(double x, double e) {
  if (x == 1) return 1;
  SelectFpRounding(IA_ROUND_NEAREST);
  return NextUp(Pinned(std::pow(Pinned(x), Pinned(e))));
}

// x^|n| by repeated squaring in one rounding direction (x > 0).
double SquaringPower(double x, uint32_t n, bool up) {
  // Multiplies in the powers named by the bits of n: for 5 these are x and x^4. With x positive,
  // rounding every product the same way keeps the result a bound on that side. The last squaring
  // is skipped, as it could overflow without being needed.
  double result = 1, base = x;
  while (n) {
    if (n & 1) result = up ? MulUp(result, base) : MulDown(result, base);
    n >>= 1;
    if (n) base = up ? MulUp(base, base) : MulDown(base, base);
  }
  return result;
}

// Rule of a base wholly at or above 0; appends nothing for 0 to a negative power.
void NonNegativePower(const Interval& x, const Interval& e, IntervalStack* out) {
  Tags t = Both(x, e);
  // A single base with a whole exponent gets tighter bounds than pow plus a unit; other cases fall
  // through to the rules on ranges.
  if (x.lo == x.hi && e.lo == e.hi && IsInteger(e.lo)) {
    const double n = e.lo;
    if (x.lo == 2) {
      // Powers of 2 are exact within the range of a double. The clamp keeps the conversion to int
      // defined without changing a result, as 2^2000 overflows and 2^-2000 underflows anyway. An
      // overflow is enclosed by [DBL_MAX, INF] and an underflow by 0 and the smallest denormal.
      const int scale = int(std::clamp(n, -2000.0, 2000.0));
      SelectFpRounding(IA_ROUND_NEAREST);
      const double p = Pinned(std::ldexp(1.0, scale));
      if (p == INF) Put(out, DBL_MAX, INF, t);
      else if (p == 0) Put(out, 0, std::numeric_limits<double>::denorm_min(), t);
      else Put(out, p, p, t);
      return;
    }
    if (x.lo > 0 && n >= -63 && n <= 63) {
      const uint32_t m = uint32_t(std::fabs(n));
      const double lower = SquaringPower(x.lo, m, false), upper = SquaringPower(x.lo, m, true);
      // The reciprocal swaps the bounds: the upper value of x^m gives the lower end of x^-m.
      if (n < 0) Put(out, DivDown(1, upper), DivUp(1, lower), t);
      else Put(out, lower, upper, t);
      return;
    }
  }
  double lo, hi;
  // From 1 up, powers rise with the exponent, so e.lo gives the lower end; its sign decides which
  // base end is smaller. [2, 3]^[-1, 2] runs from 3^-1 to 3^2.
  if (x.lo >= 1) {
    lo = PowDown(e.lo >= 0 ? x.lo : x.hi, e.lo);
    hi = PowUp(e.hi >= 0 ? x.hi : x.lo, e.hi);
  } else if (x.lo > 0 && x.hi <= 1) {
    lo = PowDown(e.hi >= 0 ? x.lo : x.hi, e.hi);
    hi = PowUp(e.lo >= 0 ? x.hi : x.lo, e.lo);
  } else if (x.lo > 0) {
    if (e.lo > 0) {
      lo = PowDown(x.lo, e.hi);
      hi = PowUp(x.hi, e.hi);
    } else if (e.hi < 0) {
      lo = PowDown(x.hi, e.lo);
      hi = PowUp(x.lo, e.lo);
    } else {
      // With the base around 1 and the exponent around 0 either corner may win: for [0.5, 2]^[-1,
      // 2] the lower end is the smaller of 0.25 and 0.5, the upper the larger of 4 and 2.
      lo = std::min(PowDown(x.lo, e.hi), PowDown(x.hi, e.lo));
      hi = std::max(PowUp(x.hi, e.hi), PowUp(x.lo, e.lo));
    }
  } else {
    // The base starts at 0 here. A positive exponent reaches 0, 0^0 counts as 1, and a base of
    // exactly 0 with only negative exponents has no value.
    const bool zero = x.hi == 0;
    if (e.hi > 0) lo = 0;
    else if (zero && e.hi < 0) return;
    else if (zero) lo = 1;
    else lo = x.hi < 1 ? PowDown(x.hi, e.hi) : PowDown(x.hi, e.lo);
    if (e.lo < 0) {
      // Powers grow without bound near 0 for negative exponents, and at 0 itself there is none,
      // hence the partial flag.
      hi = INF;
      t.flags = IV_PARTIAL;
    } else if (zero) {
      hi = e.lo == 0 ? 1.0 : 0.0;
    } else {
      hi = x.hi >= 1 ? PowUp(x.hi, e.hi) : PowUp(x.hi, e.lo);
    }
  }
  Put(out, lo, hi, t);
}

void AppendNegated(IntervalStack* out, const Interval& r, uint8_t flags) {
  Put(out, -r.hi, -r.lo, Tags{flags, r.branchValues, r.branchMask});
}

// Rule of a base wholly at or below 0 (the mirrored base raised, then by kind).
void NegativePower(const Interval& x, const Interval& e, IntervalStack* out, IaPowerKind kind) {
  // A negative base has no real power when the exponent's reduced denominator is even.
  if (kind == IaPowerKind::OddOverEven) return;
  const Interval mirrored{-x.hi, -x.lo, x.flags, x.branchValues, x.branchMask};
  LocalStack magnitude;
  NonNegativePower(mirrored, e, &magnitude.stack);
  int sign = 0;  // 1 positive, -1 negated, 2 both
  // A point exponent must be whole, and its parity gives the sign: [-3, -2]^3 has magnitude about
  // [8, 27] and becomes about [-27, -8]. An exponent that is a range, as the enclosure of 1/3 is,
  // takes its sign from kind.
  if (e.lo == e.hi) {
    if (!IsInteger(e.lo)) return;
    sign = IsOddInteger(e.lo) ? -1 : 1;
  } else {
    sign = kind == IaPowerKind::OddOverOdd ? -1 : kind == IaPowerKind::EvenOverOdd ? 1 : 2;
  }
  for (uint16_t i = 0; i < magnitude.stack.count; ++i) {
    const Interval& r = magnitude.stack.records[i];
    if (sign == 1) Put(out, r.lo, r.hi, TagsOf(r));
    else if (sign == -1) AppendNegated(out, r, r.flags);
    else {
      // The sign is unknown, so both are offered and neither is certain.
      Put(out, r.lo, r.hi, WithFlags(TagsOf(r), uint8_t(r.flags | IV_PARTIAL)));
      AppendNegated(out, r, uint8_t(r.flags | IV_PARTIAL));
    }
  }
}

// Every record of `from` into out, or their hull as one record when merge is set.
void Transfer(const IntervalStack& from, IntervalStack* out, bool merge) {
  if (from.count == 0) return;
  if (merge) {
    // The hull also covers any gap between the records, and it gathers their flags and tags.
    Interval hull = from.records[0];
    for (uint16_t i = 1; i < from.count; ++i) {
      const Interval& r = from.records[i];
      hull.lo = std::min(hull.lo, r.lo);
      hull.hi = std::max(hull.hi, r.hi);
      hull.flags |= r.flags;
      hull.branchValues |= r.branchValues;
      hull.branchMask |= r.branchMask;
    }
    Put(out, hull.lo, hull.hi, TagsOf(hull));
    return;
  }
  for (uint16_t i = 0; i < from.count; ++i) Put(out, from.records[i].lo, from.records[i].hi, TagsOf(from.records[i]));
}

// x^e where e encloses 1/n for the non-negative part and the sign rule of the index for the rest.
void RootOfParts(const Interval& n, const Interval& x, const Interval& reciprocal, IntervalStack* out, uint8_t extra) {
  if (x.hi >= 0) {
    Interval part{std::max(x.lo, 0.0), x.hi, uint8_t(x.flags | extra), x.branchValues, x.branchMask};
    // An input that also reaches the other side of 0 makes this half uncertain, so its flags are
    // replaced.
    if (x.lo < 0) part.flags = uint8_t(IV_PARTIAL | extra);
    NonNegativePower(part, reciprocal, out);
  }
  if (x.lo < 0) {
    Interval part{x.lo, std::min(x.hi, 0.0), uint8_t(x.flags | extra), x.branchValues, x.branchMask};
    if (x.hi > 0) part.flags = uint8_t(IV_PARTIAL | extra);
    const Interval mirrored{-part.hi, -part.lo, part.flags, part.branchValues, part.branchMask};
    LocalStack magnitude;
    NonNegativePower(mirrored, reciprocal, &magnitude.stack);
    for (uint16_t i = 0; i < magnitude.stack.count; ++i) {
      const Interval& r = magnitude.stack.records[i];
      // Parity is read from the index itself, since its reciprocal, such as 1/3, is only an
      // enclosure. An even index has no real root of a negative number and drops the piece. The
      // cube root of [-27, -8] has magnitude about [2, 3] and is appended as about [-3, -2].
      if (n.lo == n.hi) {
        if (IsInteger(n.lo) && !IsOddInteger(n.lo)) continue;
        if (IsOddInteger(n.lo)) AppendNegated(out, r, r.flags);
        else Put(out, r.lo, r.hi, TagsOf(r));
      } else {
        // A range of indexes may hold both parities, so both signs are appended as partial.
        Put(out, r.lo, r.hi, WithFlags(TagsOf(r), uint8_t(r.flags | IV_PARTIAL)));
        AppendNegated(out, r, uint8_t(r.flags | IV_PARTIAL));
      }
    }
  }
}

}  // namespace

// Only slots that both records have passed through can conflict. Mask 1 with value 0 against mask
// 1 with value 1 is refused, while mask 1 against mask 2 passes.
bool BranchCompatible(const Interval& a, const Interval& b) {
  const uint8_t common = a.branchMask & b.branchMask;
  return (a.branchValues & common) == (b.branchValues & common);
}

void AppendInterval(IntervalStack* out, double lo, double hi, uint8_t flags, uint8_t branchValues, uint8_t branchMask) {
  // A NaN bound says nothing about the value, so that end opens to infinity and the record remains
  // an enclosure.
  if (std::isnan(lo)) lo = -INF;
  if (std::isnan(hi)) hi = INF;
  Interval* r = IntervalStack::Reserve(out);
  if (r) {
    *r = Interval{lo, hi, flags, branchValues, branchMask};
    ++out->count;
    return;
  }
  if (out->capacity == 0) return;  // no storage at all: the owner never makes such a stack
  // With no room left, all records and the new one shrink to a single hull: [0, 1], [2, 3], [4,
  // 5], [6, 7] and then [9, 10] leave [0, 10]. Its tags are cleared because it mixes sides, and it
  // is partial.
  for (uint16_t i = 0; i < out->count; ++i) {
    lo = std::min(lo, out->records[i].lo);
    hi = std::max(hi, out->records[i].hi);
  }
  out->records[0] = Interval{lo, hi, IV_PARTIAL, 0, 0};
  out->count = 1;
}

// Folds the records into the first one, which keeps its own branch tags. A count of 0 or 1 changes
// nothing.
void IntervalHull(Interval* records, uint32_t n) {
  for (uint32_t i = 1; i < n; ++i) {
    records[0].lo = std::min(records[0].lo, records[i].lo);
    records[0].hi = std::max(records[0].hi, records[i].hi);
    records[0].flags |= records[i].flags;
  }
}

void IaNegate(const Interval& x, IntervalStack* out) { Put(out, -x.hi, -x.lo, TagsOf(x)); }

void IaAbs(const Interval& x, IntervalStack* out) {
  if (x.lo >= 0) Put(out, x.lo, x.hi, TagsOf(x));
  else if (x.hi <= 0) Put(out, -x.hi, -x.lo, TagsOf(x));
  else Put(out, 0, std::max(-x.lo, x.hi), TagsOf(x));
}

// Knows that both factors are the same number: [-3, 2] gives [0, 9], where a general product would
// give [-6, 9].
void IaSquare(const Interval& x, IntervalStack* out) {
  FpModeScope scope;
  if (x.lo >= 0) Put(out, MulDown(x.lo, x.lo), MulUp(x.hi, x.hi), TagsOf(x));
  else if (x.hi <= 0) Put(out, MulDown(x.hi, x.hi), MulUp(x.lo, x.lo), TagsOf(x));
  else {
    const double m = std::max(-x.lo, x.hi);
    Put(out, 0, MulUp(m, m), TagsOf(x));
  }
}

void IaSqrt(const Interval& x, IntervalStack* out) {
  if (x.hi < 0) return;
  FpModeScope scope;
  Tags t = TagsOf(x);
  double lo = 0;
  if (x.lo < 0) t.flags = IV_PARTIAL;
  if (x.lo > 0) {
    SelectFpRounding(IA_ROUND_NEAREST);
    lo = Pinned(std::sqrt(Pinned(x.lo)));
    // Moves down only if the squared root exceeds the input, so exact roots stay exact: 2 is kept
    // for 4. The upper end is checked the other way round.
    if (MulUp(lo, lo) > x.lo) lo = NextDown(lo);
  }
  // Selected again because a directed multiply may lie between the two roots.
  SelectFpRounding(IA_ROUND_NEAREST);
  double hi = Pinned(std::sqrt(Pinned(x.hi)));
  if (MulDown(hi, hi) < x.hi) hi = NextUp(hi);
  Put(out, lo, hi, t);
}

// The exponential rises throughout, so each end of x gives the matching end of the result. IaAtan
// works the same way.
void IaExp(const Interval& x, IntervalStack* out) {
  FpModeScope scope;
  Put(out, LibDown(Exp, x.lo), LibUp(Exp, x.hi), TagsOf(x));
}

void IaLn(const Interval& x, IntervalStack* out) {
  FpModeScope scope;
  Logarithm(x, out, Ln);
}

void IaLog10(const Interval& x, IntervalStack* out) {
  FpModeScope scope;
  Logarithm(x, out, Log10);
}

void IaAtan(const Interval& x, IntervalStack* out) {
  FpModeScope scope;
  Put(out, LibDown(Atan, x.lo), LibUp(Atan, x.hi), TagsOf(x));
}

void IaSin(const Interval& x, IntervalStack* out) {
  FpModeScope scope;
  Sine(x, x.lo, x.hi, out);
}

void IaCos(const Interval& x, IntervalStack* out) {
  FpModeScope scope;
  const IaConstantBlock& c = IaConstants();
  // cos x = sin(x + π/2). Adding the low half π below and the high one above keeps the shifted
  // ends an enclosure.
  Sine(x, AddDown(x.lo, c.halfPi.lo), AddUp(x.hi, c.halfPi.hi), out);
}

void IaFloor(const Interval& x, IntervalStack* out, uint16_t slot) {
  FpModeScope scope;
  Step(x, out, slot, Floor);
}

void IaCeiling(const Interval& x, IntervalStack* out, uint16_t slot) {
  FpModeScope scope;
  Step(x, out, slot, Ceil);
}

// Cuts toward 0, so [-0.5, 0.5] remains one record of value 0, where IaFloor would split it into
// -1 and 0.
void IaIntegerPart(const Interval& x, IntervalStack* out, uint16_t slot) {
  FpModeScope scope;
  Step(x, out, slot, IntegerPartOf);
}

void IaSign(const Interval& x, IntervalStack* out, uint16_t slot) {
  const Tags t = TagsOf(x), split = WithFlags(t, IV_PARTIAL);
  if (x.hi < 0) Put(out, -1, -1, t);
  else if (x.lo > 0) Put(out, 1, 1, t);
  else if (x.lo == 0 && x.hi == 0) Put(out, 0, 0, t);
  else if (x.lo == 0) {
    Put(out, 0, 0, Side(split, slot, 0));
    Put(out, 1, 1, Side(split, slot, 1));
  } else {
    // Three values share a slot that can name only two sides: 0 and 1 both take side 0, and -1
    // takes side 1. For [-2, 0] the value 1 is left out.
    Put(out, 0, 0, Side(split, slot, 0));
    Put(out, -1, -1, Side(split, slot, 1));
    if (x.hi > 0) Put(out, 1, 1, Side(split, slot, 0));
  }
}

void IaAdd(const Interval& a, const Interval& b, IntervalStack* out) {
  const Range r = RangeAdd(Range{a.lo, a.hi}, Range{b.lo, b.hi});
  Put(out, r.lo, r.hi, Both(a, b));
}

void IaSubtract(const Interval& a, const Interval& b, IntervalStack* out) {
  const Range r = RangeSubtract(Range{a.lo, a.hi}, Range{b.lo, b.hi});
  Put(out, r.lo, r.hi, Both(a, b));
}

void IaMultiply(const Interval& a, const Interval& b, IntervalStack* out) {
  const Range r = Product(a, b);
  Put(out, r.lo, r.hi, Both(a, b));
}

void IaDivide(const Interval& a, const Interval& b, IntervalStack* out, uint16_t slot) {
  FpModeScope scope;
  Divide(a, b, out, slot);
}

// The minimum never falls when an operand rises, so like ends combine: [1, 5] and [2, 3] give [1,
// 3]. IaMax uses the same rule.
void IaMin(const Interval& a, const Interval& b, IntervalStack* out) {
  Put(out, std::min(a.lo, b.lo), std::min(a.hi, b.hi), Both(a, b));
}

void IaMax(const Interval& a, const Interval& b, IntervalStack* out) {
  Put(out, std::max(a.lo, b.lo), std::max(a.hi, b.hi), Both(a, b));
}

void IaMod(const Interval& a, const Interval& b, IntervalStack* out, uint16_t slot) {
  FpModeScope scope;
  if (b.lo <= 0 && b.hi >= 0) {
    if (b.lo == 0 && b.hi == 0) return;
    Tags t = Both(a, b);
    // A divisor range that holds 0 gives no usable quotient, so the remainder is only bounded by
    // the divisor's own ends.
    Put(out, b.lo, b.hi, Side(WithFlags(t, uint8_t(t.flags | IV_PARTIAL)), slot, 0));
    return;
  }
  LocalStack quotient, floors;
  // The divisor excludes 0 here, so the quotient is one piece and needs no slot. Each floor f then
  // gives a - b·f: for [5, 7] mod 3 the floors 1 and 2 give [2, 4] and [-1, 1], clipped to [2, 3]
  // and [0, 1].
  Divide(a, b, &quotient.stack, IA_NO_SLOT);
  for (uint16_t i = 0; i < quotient.stack.count; ++i) Step(quotient.stack.records[i], &floors.stack, slot, Floor);
  for (uint16_t i = 0; i < floors.stack.count; ++i) {
    const Interval& f = floors.stack.records[i];
    const Range bf = Product(b, f);
    double lo = SubDown(a.lo, bf.hi), hi = SubUp(a.hi, bf.lo);
    if (std::isnan(lo)) lo = -INF;
    if (std::isnan(hi)) hi = INF;
    // The remainder takes the sign of the divisor, which fixes the clip range on one side of 0.
    const double clipLow = b.lo > 0 ? 0.0 : b.lo, clipHigh = b.lo > 0 ? b.hi : 0.0;
    lo = std::max(lo, clipLow);
    hi = std::min(hi, clipHigh);
    if (lo > hi) {  // an enclosure never misses the clip range; kept whole should rounding say so
      lo = clipLow;
      hi = clipHigh;
    }
    Tags t = Both(a, b);
    t.flags |= f.flags;
    t.values |= f.branchValues;
    t.mask |= f.branchMask;
    Put(out, lo, hi, t);
  }
}

void IaGcd(const Interval& a, const Interval& b, IntervalStack* out, uint16_t slot) {
  FpModeScope scope;
  const Tags combined = Both(a, b);
  const Interval A = IntegerMagnitude(a, combined), B = IntegerMagnitude(b, combined);
  const Tags partial = WithFlags(combined, IV_PARTIAL);
  // gcd(0, m) is m, so a magnitude that may be 0 can let the whole other operand through. With [0,
  // 3] and [10, 12] the answer is [1, 3] when the first is not 0 and [10, 12] when it is.
  if (A.lo == 0 || B.lo == 0) {
    const Interval& Z = A.lo == 0 ? A : B;
    const Interval& O = A.lo == 0 ? B : A;
    if (Z.hi == 0) Put(out, O.lo, O.hi, TagsOf(O));
    else if (Z.hi >= O.lo) Put(out, O.lo == 0 ? 0.0 : 1.0, std::max(Z.hi, O.hi), combined);
    else {
      Put(out, 1, Z.hi, Side(partial, slot, 0));
      Put(out, O.lo, O.hi, Side(partial, slot, 1));
    }
    return;
  }
  // Each operand then holds at most two whole numbers, so up to four gcds are computed directly.
  if (A.lo >= 1 && B.lo >= 1 && A.hi - A.lo <= 1 && B.hi - B.lo <= 1) {
    double g[4];
    int n = 0;
    g[n++] = GcdOfDoubles(A.lo, B.lo);
    if (A.lo != A.hi) {
      g[n++] = GcdOfDoubles(A.hi, B.lo);
      g[n++] = GcdOfDoubles(A.hi, B.hi);
    }
    if (B.lo != B.hi) g[n++] = GcdOfDoubles(A.lo, B.hi);
    std::sort(g, g + n);
    n = int(std::unique(g, g + n) - g);
    if (n == 1) {
      Put(out, g[0], g[0], combined);
      return;
    }
    int at = 0;
    // Splits the sorted candidates at their widest gap. For [12, 13] and 18 they are 1 and 6,
    // which become separate sides.
    for (int i = 1; i + 1 < n; ++i)
      if (g[i + 1] - g[i] > g[at + 1] - g[at]) at = i;
    Put(out, g[0], g[at], Side(partial, slot, 0));
    Put(out, g[at + 1], g[n - 1], Side(partial, slot, 1));
    return;
  }
  const Range r = WideGcd(A, B);
  Put(out, r.lo, r.hi, combined);
}

void IaLogBase(const Interval& base, const Interval& x, IntervalStack* out) {
  // Guarantees that both logarithms below append a record, so reading records[0] is valid.
  if (x.hi <= 0 || base.hi <= 0) return;
  FpModeScope scope;
  LocalStack lnBase, lnX;
  Logarithm(base, &lnBase.stack, Ln);
  Logarithm(x, &lnX.stack, Ln);
  Divide(lnX.stack.records[0], lnBase.stack.records[0], out, IA_NO_SLOT);
}

void IaPower(const Interval& x, const Interval& e, IntervalStack* out, IaPowerKind kind) {
  FpModeScope scope;
  if (x.lo >= 0) {
    NonNegativePower(x, e, out);
    return;
  }
  if (x.hi < 0) {
    NegativePower(x, e, out, kind);
    return;
  }
  // Both sides of 0: each part on its own, merged into one record that is never certain.
  LocalStack parts;
  // With an exponent that has no value for negative bases this appends nothing, and the hull is
  // the non-negative half alone. For [-2, 3]^2 the halves reach about 4 and 9, merged to about [0,
  // 9].
  NegativePower(Interval{x.lo, 0, IV_PARTIAL, x.branchValues, x.branchMask}, e, &parts.stack, kind);
  NonNegativePower(Interval{0, x.hi, IV_PARTIAL, x.branchValues, x.branchMask}, e, &parts.stack);
  Transfer(parts.stack, out, true);
}

void IaNthRoot(const Interval& n, const Interval& x, IntervalStack* out) {
  FpModeScope scope;
  // An index of exactly 0 gives 1 for x = 1 and 0 between -1 and 1, with nothing when x lies
  // wholly outside. [0.5, 2] meets both cases and appends 1 and 0, each partial.
  if (n.lo == 0 && n.hi == 0) {
    if (!(x.lo <= 1 && x.hi >= -1)) return;
    const Tags t = Both(n, x);
    if (x.lo == 1) {
      Put(out, 1, 1, x.hi > 1 ? WithFlags(t, uint8_t(t.flags | IV_PARTIAL)) : t);
      return;
    }
    if (x.hi >= 1) Put(out, 1, 1, WithFlags(t, uint8_t(t.flags | IV_PARTIAL)));
    Put(out, 0, 0, x.lo <= -1 || x.hi >= 1 ? WithFlags(t, uint8_t(t.flags | IV_PARTIAL)) : t);
    return;
  }
  const Tags t = Both(n, x);
  const Interval tagged{x.lo, x.hi, t.flags, t.values, t.mask};
  if (n.lo < 0 && n.hi > 0) {
    // The two signs of the index apart; the index 0 itself has no root.
    RootOfParts(n, tagged, Interval{-INF, DivUp(1, n.lo), 0, 0, 0}, out, IV_PARTIAL);
    RootOfParts(n, tagged, Interval{DivDown(1, n.hi), INF, 0, 0, 0}, out, IV_PARTIAL);
    return;
  }
  if (n.lo == 0) {
    RootOfParts(n, tagged, Interval{DivDown(1, n.hi), INF, 0, 0, 0}, out, IV_PARTIAL);
    return;
  }
  if (n.hi == 0) {
    RootOfParts(n, tagged, Interval{-INF, DivUp(1, n.lo), 0, 0, 0}, out, IV_PARTIAL);
    return;
  }
  // Reciprocals reverse the order on one side of 0: an index in [2, 4] gives exponents in [0.25,
  // 0.5].
  RootOfParts(n, tagged, Interval{DivDown(1, n.hi), DivUp(1, n.lo), 0, 0, 0}, out, 0);
}

// The record holds the overlap, and its absence means false. Only two equal points are certain:
// [1, 3] and [2, 5] give a partial [2, 3].
void IaEqual(const Interval& a, const Interval& b, IntervalStack* out) {
  if (!(a.lo <= b.hi && b.lo <= a.hi)) return;
  Tags t = Both(a, b);
  if (!(a.lo == a.hi && b.lo == b.hi && a.lo == b.lo)) t.flags = IV_PARTIAL;
  Put(out, std::max(a.lo, b.lo), std::min(a.hi, b.hi), t);
}

// The record keeps the part of b that can lie above a: [1, 5] < [0, 3] leaves [1, 3]. It is
// partial unless all of a lies below all of b. Touching ends give no record here but do in
// IaLessEqual.
void IaLess(const Interval& a, const Interval& b, IntervalStack* out) {
  if (!(a.lo < b.hi)) return;
  Tags t = Both(a, b);
  if (!(a.hi < b.lo)) t.flags = IV_PARTIAL;
  Put(out, std::max(a.lo, b.lo), b.hi, t);
}

void IaLessEqual(const Interval& a, const Interval& b, IntervalStack* out) {
  if (!(a.lo <= b.hi)) return;
  Tags t = Both(a, b);
  if (!(a.hi <= b.lo)) t.flags = IV_PARTIAL;
  Put(out, std::max(a.lo, b.lo), b.hi, t);
}

// Each operand is a record and therefore already possible; the hull only carries a value along,
// and doubt on either side remains in the flags.
void IaAnd(const Interval& a, const Interval& b, IntervalStack* out) {
  Put(out, std::min(a.lo, b.lo), std::max(a.hi, b.hi), Both(a, b));
}

// The condition contributes only its flags and tags, so a doubtful condition makes the value
// doubtful.
void IaWhen(const Interval& condition, const Interval& value, IntervalStack* out) {
  Put(out, value.lo, value.hi, Both(condition, value));
}

// Spans from the low end of a to the high end of b: [1, 2] and [4, 5] give [1, 5]. Nothing is
// appended if a lies wholly above b.
void IaHull(const Interval& a, const Interval& b, IntervalStack* out) {
  if (a.lo <= b.hi) Put(out, a.lo, b.hi, Both(a, b));
}

// Takes the same overlap as IaEqual but leaves the operands' flags as they are.
void IaIntersect(const Interval& a, const Interval& b, IntervalStack* out) {
  if (a.lo <= b.hi && b.lo <= a.hi) Put(out, std::max(a.lo, b.lo), std::min(a.hi, b.hi), Both(a, b));
}

// Truth is the presence of a record. An empty stack yields a certain 0, a stack with any partial
// record a partial 0, and one with only certain records nothing.
void IaNot(const IntervalStack& x, IntervalStack* out) {
  if (x.count == 0) {
    Put(out, 0, 0, Tags{});
    return;
  }
  uint8_t flags = 0;
  for (uint16_t i = 0; i < x.count; ++i) flags |= x.records[i].flags;
  if (flags & IV_PARTIAL) Put(out, 0, 0, Tags{IV_PARTIAL, 0, 0});
}

// Copies the records of a and then of b, each from last to first, without joining them, so tags
// stay with their pieces while out has room.
void IaOr(const IntervalStack& a, const IntervalStack& b, IntervalStack* out) {
  for (int i = a.count - 1; i >= 0; --i) Put(out, a.records[i].lo, a.records[i].hi, TagsOf(a.records[i]));
  for (int i = b.count - 1; i >= 0; --i) Put(out, b.records[i].lo, b.records[i].hi, TagsOf(b.records[i]));
}
