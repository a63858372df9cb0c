/*
 * Supplies default plot ranges, checks ranges and derives adjusted ones. The X and Y checks first
 * widen a copy of the range where their flag asks for it, then put it through one shared series of
 * tests, which yields 0 or the text number of the first failure. The derive functions move the
 * ends inward instead, and the caller's source range is only read.
 */
#include "numbers/plotranges.h"

#include "core/calcstate.h"
#include "core/programs/appinstance.h"
#include "numbers/trigcalc.h"

namespace {

// 1.00000000765 and 7.65E-497.
constexpr BcdReal kToleranceFactor = MakeBcdReal(BCD_KIND_POSITIVE, 0, 0x0100000000765000ull);
constexpr BcdReal kToleranceWidth = MakeBcdReal(BCD_KIND_POSITIVE, -497, 0x0765000000000000ull);

constexpr BcdReal kRadianX = MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0104065256650000ull);  // 10.4065256650
constexpr BcdReal kDegreeX = MakeBcdReal(BCD_KIND_POSITIVE, 2, 0x0596250000000000ull);  // 596.25
constexpr BcdReal kWideX = MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0159000000000000ull);    // 15.9
constexpr BcdReal kDefaultY = MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0109000000000000ull);  // 10.9

PlotRange Symmetric(const BcdReal& end) {
  PlotRange r{end, end};
  BcdNegateInPlace(&r.min);
  return r;
}

// d := (max − min) halved twice, then [min + sign·d, max − sign·d], rounded.
void MoveEndsByQuarter(PlotRange* result, const PlotRange* range, Subtract inward) {
  BcdReal d;
  BcdSub(&range->max, &range->min, &d);
  BcdHalf(&d, &d);
  BcdHalf(&d, &d);
  PlotRange moved;
  // With [0, 8], d is 2: inward gives [2, 6], half the width, and outward gives [-2, 10], one and
  // a half times the width.
  BcdAdd(&range->min, &d, &moved.min, inward == Subtract::Yes ? Subtract::No : Subtract::Yes);
  BcdAdd(&range->max, &d, &moved.max, inward);
  RoundRangeEnds(result, &moved);
}

// The three checks in order, with the texts of the axis.
uint32_t CheckPair(const PlotRange* pair, uint32_t notFinite, uint32_t order, uint32_t narrow) {
  if (!PairFinite(pair)) return notFinite;
  // Equal ends fail here too, so the width test below only sees min < max.
  if (!BcdLess(&pair->min, &pair->max)) return order;
  if (!IntervalWiderThanTolerance(pair)) return narrow;
  return 0;
}

}  // namespace

void RoundRangeEnds(PlotRange* out, const PlotRange* pair) {
  // Both ends are rounded into locals before out is written, so out may be the same object as
  // pair.
  BcdReal min = BcdRoundOrInfinity(&pair->min);
  BcdReal max = BcdRoundOrInfinity(&pair->max);
  out->min = min;
  out->max = max;
}

bool PairFinite(const PlotRange* pair) { return BcdIsFinite(&pair->min) && BcdIsFinite(&pair->max); }

bool IntervalWiderThanTolerance(const PlotRange* pair) {
  BcdReal t;
  // With both ends on one side of zero the tolerance is relative to the end nearer zero: for min
  // 1000, max must exceed 1000.00000765. An interval that touches or spans zero has no such end
  // and is held to an absolute width.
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
  // Without given, the range tested starts one step further left: [0, 318] has step 1 and is
  // checked as [-1, 318].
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
    MoveEndsByQuarter(&checked, y, Subtract::No);
  }
  return CheckPair(&checked, RANGE_TEXT_Y_SPLIT_BROAD, RANGE_TEXT_Y_ORDER, RANGE_TEXT_Y_NARROW);
}

// The range as passed must be finite as well, since CheckXRange may test only the widened copy.
bool XRangeValid(const PlotRange* x, int32_t given) { return PairFinite(x) && CheckXRange(x, given) == 0; }

bool YRangeValid(const PlotRange* y, int32_t splitScreen) { return PairFinite(y) && CheckYRange(y, splitScreen) == 0; }

void PlotRangeDefaults(PlotRangePair* ranges, int32_t degrees) {
  ranges->x = Symmetric(degrees ? kDegreeX : kRadianX);
  ranges->y = Symmetric(kDefaultY);
}

void PlotRangeDefaultsForAngleMode(PlotRangePair* ranges) {
  int32_t angle = gCalcState ? gCalcState->persistent.homeAngle : ANGLE_RADIANS;
  // The current app's angle setting overrides the home setting; with no calculator state, radians
  // apply.
  if (gCalcState && gCalcState->currentApp) angle = CAppInstance::AngleSetting(gCalcState->currentApp);
  PlotRangeDefaults(ranges, angle == ANGLE_DEGREES || angle == ANGLE_DMS);
}

void PlotRangeDefaultsWide(PlotRangePair* ranges) {
  ranges->x = Symmetric(kWideX);
  ranges->y = Symmetric(kDefaultY);
}

void EmptyInterval(PlotRangePair* pair) {
  // The ends are inverted so that a running minimum and maximum can start here: the first finite
  // value replaces both.
  pair->x = PlotRange{kBcdPlusInfinity, kBcdMinusInfinity};
  pair->y = pair->x;
}

bool RangesFinite(const PlotRangePair* ranges) { return PairFinite(&ranges->x) && PairFinite(&ranges->y); }

// The flag has opposite senses for the two axes, so one call adjusts exactly one of them: X when
// it is 0, Y otherwise.
void PlotRangePairDerive(PlotRangePair* result, const PlotRangePair* source, int32_t flag) {
  PlotRangeDeriveX(&result->x, &source->x, flag);
  PlotRangeDeriveY(&result->y, &source->y, flag);
}

void PlotRangeDeriveX(PlotRange* result, const PlotRange* range, int32_t flag) {
  if (flag) {
    *result = *range;
    return;
  }
  BcdReal width, step, min;
  BcdSub(&range->max, &range->min, &width);
  // 319 steps here against 318 in CheckXRange, because this range already includes the extra step:
  // [-1, 318] gives step 1 and becomes [0, 318].
  const BcdReal steps = IntToBcdValue(319);
  BcdDiv(&width, &steps, &step);
  BcdAdd(&range->min, &step, &min, Subtract::No);
  result->max = range->max;
  result->min = BcdRoundOrInfinity(&min);
}

void PlotRangeDeriveY(PlotRange* result, const PlotRange* range, int32_t flag) {
  if (!flag) {
    *result = *range;
    return;
  }
  MoveEndsByQuarter(result, range, Subtract::Yes);
}
