#include "apps/framework/implicit/searchranges.h"

#include "numbers/conversions.h"

namespace {

PlotRange Effective(const SketchAxis* axis, int32_t skip) {
  PlotRange r;
  EffectiveRange(axis, skip, &r);
  return r;
}

BcdReal Width(const PlotRange& r) {
  BcdReal w;
  BcdSubRound(&r.max, &r.min, &w);
  return w;
}

BcdReal Add(const BcdReal& a, const BcdReal& b) {
  BcdReal out;
  BcdAddRound(&a, &b, &out);
  return out;
}

BcdReal Sub(const BcdReal& a, const BcdReal& b) {
  BcdReal out;
  BcdSubRound(&a, &b, &out);
  return out;
}

BcdReal Mul(const BcdReal& a, const BcdReal& b) {
  BcdReal out;
  BcdMulRound(&a, &b, &out);
  return out;
}

BcdReal Round(BcdReal v) {
  BcdRound12(0, &v, 0);
  return v;
}

PlotRange Rounded(const BcdReal& low, const BcdReal& high) { return PlotRange{Round(low), Round(high)}; }

}  // namespace

BcdReal RangeStep(const PlotRange& range, int32_t n) {
  const BcdReal width = Width(range);
  const BcdReal count = IntToBcdValue(n);
  BcdReal step;
  BcdDivRound(&width, &count, &step);
  return step;
}

BcdReal SnapToPixelStep(const SketchAxis* axis, const BcdReal& v, int32_t n) {
  const PlotRange r = Effective(axis, 0);
  const BcdReal step = RangeStep(r, SketchAxisSpan(axis) - SketchAxisSkip(axis));
  const BcdReal moved = Sub(v, r.min);
  BcdReal steps, k;
  BcdDivRound(&moved, &step, &steps);
  RoundToDigits(&steps, 0, &k, 0);
  const BcdReal pixels = IntToBcdValue(n);
  return Round(Add(r.min, Mul(Add(k, pixels), step)));
}

PlotRange PixelBand(const SketchAxis* axis, const BcdReal& v, int32_t w) {
  const PlotRange r = Effective(axis, SketchAxisSkip(axis));
  const BcdReal band = Mul(IntToBcdValue(w), RangeStep(r, SketchAxisSpan(axis)));
  const BcdReal two = IntToBcdValue(2);
  BcdReal half;
  BcdDivRound(&band, &two, &half);
  const BcdReal low = Sub(v, half);
  return Rounded(low, Add(low, band));
}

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

PlotRange RangeAround(const SketchAxis* axis, const BcdReal& v) {
  const PlotRange r = Effective(axis, SketchAxisSkip(axis));
  const BcdReal width = Width(r);
  const BcdReal low = Sub(v, width);
  return Rounded(low, Add(low, Add(width, width)));
}
