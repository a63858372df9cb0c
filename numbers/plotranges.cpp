#include "numbers/plotranges.h"

namespace {

// 1.00000000765 and 7.65E-497.
constexpr BcdReal kToleranceFactor = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0100000000765000ull);
constexpr BcdReal kToleranceWidth = MakeBcdReal(BCD_KIND_POSITIVE, -497, 0x0765000000000000ull);

// The three checks in order, with the texts of the axis.
uint32_t CheckPair(const PlotRange* pair, uint32_t notFinite, uint32_t order, uint32_t narrow) {
  if (!PairFinite(pair)) return notFinite;
  if (!BcdLess(&pair->min, &pair->max)) return order;
  if (!IntervalWiderThanTolerance(pair)) return narrow;
  return 0;
}

}  // namespace

void RoundRangeEnds(PlotRange* out, const PlotRange* pair) {
  BcdReal min = BcdRoundOrInfinity(&pair->min);
  BcdReal max = BcdRoundOrInfinity(&pair->max);
  out->min = min;
  out->max = max;
}

bool PairFinite(const PlotRange* pair) { return BcdIsFinite(&pair->min) && BcdIsFinite(&pair->max); }

bool IntervalWiderThanTolerance(const PlotRange* pair) {
  BcdReal t;
  if (BcdGreater(&pair->min, &kBcdZero)) {
    BcdMul(&pair->min, &kToleranceFactor, &t);
    return BcdLess(&t, &pair->max);
  }
  if (BcdLess(&pair->max, &kBcdZero)) {
    BcdMul(&pair->max, &kToleranceFactor, &t);
    return BcdLess(&pair->min, &t);
  }
  BcdSub(&pair->max, &pair->min, &t);
  return BcdGreater(&t, &kToleranceWidth);
}

uint32_t CheckXRange(const PlotRange* x, int32_t given) {
  PlotRange checked = *x;
  if (!given) {
    BcdReal width, step;
    BcdSub(&x->max, &x->min, &width);
    BcdReal pixels = IntToBcdValue(318);
    BcdDiv(&width, &pixels, &step);
    BcdSub(&x->min, &step, &checked.min);
    checked.min = BcdRoundOrInfinity(&checked.min);
  }
  return CheckPair(&checked, RANGE_TEXT_X_RESOLUTION, RANGE_TEXT_X_ORDER, RANGE_TEXT_X_NARROW);
}

uint32_t CheckYRange(const PlotRange* y, int32_t splitScreen) {
  PlotRange checked = *y;
  if (splitScreen) {
    BcdReal d;
    BcdSub(&y->max, &y->min, &d);
    BcdHalf(&d, &d);
    BcdHalf(&d, &d);
    BcdSub(&y->min, &d, &checked.min);
    BcdAdd(&y->max, &d, &checked.max, Subtract::No);
    RoundRangeEnds(&checked, &checked);
  }
  return CheckPair(&checked, RANGE_TEXT_Y_SPLIT_BROAD, RANGE_TEXT_Y_ORDER, RANGE_TEXT_Y_NARROW);
}

bool XRangeValid(const PlotRange* x, int32_t given) { return PairFinite(x) && CheckXRange(x, given) == 0; }

bool YRangeValid(const PlotRange* y, int32_t splitScreen) { return PairFinite(y) && CheckYRange(y, splitScreen) == 0; }
