#include "apps/framework/implicit/range.h"

#include <algorithm>
#include <cmath>

#include "apps/framework/implicit/iarounding.h"
#include "apps/framework/plot/midpoint.h"

namespace {

// a·b rounded down with an exact zero factor giving 0.
double ProductDown(double a, double b) { return MulDown(a, b); }
// a·b rounded up as the negation of the downward product of −a and b.
double ProductUp(double a, double b) {
  const double r = -MulDown(-a, b);
  return r == 0 ? 0.0 : r;  // +0, not the −0 of the negation
}

}  // namespace

Range MakeRange(double lo, double hi) { return Range{lo, hi}; }

Range RangePoint(double x) { return Range{x, x}; }

Range RangeFromInteger(int64_t n) {
  FpModeScope scope;
  SelectFpRounding(IA_ROUND_NEAREST);
  const double d = Pinned(static_cast<double>(n));
  // Doubles at and above 2^63 lie outside int64_t: such a d is above n.
  if (d >= 0x1p63) return Range{NextDown(d), d};
  const int64_t back = static_cast<int64_t>(d);
  if (back == n) return Range{d, d};
  return back < n ? Range{d, NextUp(d)} : Range{NextDown(d), d};
}

Range RangeAdd(Range a, Range b) {
  FpModeScope scope;
  if ((a.hi == HUGE_VAL && b.lo == -HUGE_VAL) || (b.hi == HUGE_VAL && a.lo == -HUGE_VAL)) return {-HUGE_VAL, HUGE_VAL};
  return Range{AddDown(a.lo, b.lo), -AddDown(-a.hi, -b.hi)};
}

Range RangeSubtract(Range a, Range b) {
  FpModeScope scope;
  if ((a.hi == HUGE_VAL && b.hi == HUGE_VAL) || (a.lo == -HUGE_VAL && b.lo == -HUGE_VAL)) return {-HUGE_VAL, HUGE_VAL};
  return Range{SubDown(a.lo, b.hi), -AddDown(-a.hi, b.lo)};
}

Range RangeMultiply(Range a, Range b) {
  FpModeScope scope;
  const bool aPos = a.lo >= 0, aNeg = a.lo < 0 && a.hi <= 0;
  const bool bPos = b.lo >= 0, bNeg = b.lo < 0 && b.hi <= 0;
  if (aPos) {
    if (bPos) return {ProductDown(a.lo, b.lo), ProductUp(a.hi, b.hi)};
    if (bNeg) return {ProductDown(a.hi, b.lo), ProductUp(a.lo, b.hi)};
    return {ProductDown(a.hi, b.lo), ProductUp(a.hi, b.hi)};
  }
  if (aNeg) {
    if (bPos) return {ProductDown(a.lo, b.hi), ProductUp(a.hi, b.lo)};
    if (bNeg) return {ProductDown(a.hi, b.hi), ProductUp(a.lo, b.lo)};
    return {ProductDown(a.lo, b.hi), ProductUp(a.lo, b.lo)};
  }
  if (bPos) return {ProductDown(a.lo, b.hi), ProductUp(a.hi, b.hi)};
  if (bNeg) return {ProductDown(a.hi, b.lo), ProductUp(a.lo, b.lo)};
  return {std::min(ProductDown(a.lo, b.hi), ProductDown(a.hi, b.lo)),
          std::max(ProductUp(a.lo, b.lo), ProductUp(a.hi, b.hi))};
}

Range RangeDivide(Range a, Range d) {
  FpModeScope scope;
  if (d.lo <= 0 && d.hi >= 0) return {-HUGE_VAL, HUGE_VAL};
  // Both ends of the divisor, so that a divisor wider than a point still gives an enclosure. An
  // infinite end over an infinite end is left out: the other corners (0 and an infinity among
  // them) cover what it could tend to.
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (double x : {a.lo, a.hi})
    for (double y : {d.lo, d.hi}) {
      if (std::isinf(x) && std::isinf(y)) continue;
      lo = std::min(lo, DivDown(x, y));
      hi = std::max(hi, -DivDown(-x, y));
    }
  if (lo > hi) return {-HUGE_VAL, HUGE_VAL};
  return {lo, hi};
}

void RangeMidpointRadius(Range a, double scale, double* midpoint, double* radius) {
  FpModeScope scope;
  SelectFpRounding(IA_ROUND_NEAREST);
  const double m = Midpoint(a.lo, a.hi);
  const double r = std::max(-SubDown(a.lo, m), -SubDown(m, a.hi));
  *midpoint = m;
  *radius = -DivDown(-r, scale);
}
