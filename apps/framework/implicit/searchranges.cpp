/*
 * Computes new plot ranges and snapped coordinates for an axis in decimal arithmetic. Each
 * function reads the axis's effective range, derives the width of one step from it, and rounds
 * only the final results, so that intermediate rounding does not add up.
 */
#include "apps/framework/implicit/searchranges.h"

#include "numbers/conversions.h"
#include "numbers/roundedops.h"

using rounded::Add;
using rounded::Div;
using rounded::Mul;
using rounded::Sub;

namespace {

PlotRange Effective(const SketchAxis* axis, int32_t skip) {
  PlotRange r;
  EffectiveRange(axis, skip, &r);
  return r;
}

BcdReal Width(const PlotRange& r) { return Sub(r.max, r.min); }

BcdReal Round(BcdReal v) {
  BcdRound12(0, &v, 0);
  return v;
}

PlotRange Rounded(const BcdReal& low, const BcdReal& high) { return PlotRange{Round(low), Round(high)}; }

}  // namespace

BcdReal RangeStep(const PlotRange& range, int32_t n) { return Div(Width(range), IntToBcdValue(n)); }

// The offset n is added after v is rounded to a whole step: from −10 with step 0.2, v = 1.23 lies
// 56.15 steps in, becomes 56, and n = 1 gives 1.4.
BcdReal SnapToPixelStep(const SketchAxis* axis, const BcdReal& v, int32_t n) {
  const PlotRange r = Effective(axis, 0);
  const BcdReal step = RangeStep(r, SketchAxisSpan(axis) - SketchAxisSkip(axis));
  const BcdReal steps = Div(Sub(v, r.min), step);
  BcdReal k;
  RoundToDigits(&steps, 0, &k, 0);
  return Round(Add(r.min, Mul(Add(k, IntToBcdValue(n)), step)));
}

PlotRange PixelBand(const SketchAxis* axis, const BcdReal& v, int32_t w) {
  const PlotRange r = Effective(axis, SketchAxisSkip(axis));
  const BcdReal band = Mul(IntToBcdValue(w), RangeStep(r, SketchAxisSpan(axis)));
  const BcdReal low = Sub(v, Div(band, IntToBcdValue(2)));
  return Rounded(low, Add(low, band));
}

// Starts one step past v and keeps the width: −10 to 10 with step 0.2 and v = 10 gives 10.2 to
// 30.2.
PlotRange RangeBeyond(const SketchAxis* axis, const BcdReal& v) {
  const PlotRange r = Effective(axis, SketchAxisSkip(axis));
  const BcdReal low = Add(v, RangeStep(r, SketchAxisSpan(axis)));
  return Rounded(low, Add(low, Width(r)));
}

PlotRange RangeBefore(const SketchAxis* axis, const BcdReal& v) {
  const PlotRange r = Effective(axis, SketchAxisSkip(axis));
  const BcdReal high = Sub(v, RangeStep(r, SketchAxisSpan(axis)));
  return Rounded(Sub(high, Width(r)), high);
}

// Twice the old width, centred on v: −10 to 10 around 3 gives −17 to 23.
PlotRange RangeAround(const SketchAxis* axis, const BcdReal& v) {
  const PlotRange r = Effective(axis, SketchAxisSkip(axis));
  const BcdReal width = Width(r);
  const BcdReal low = Sub(v, width);
  return Rounded(low, Add(low, Add(width, width)));
}
