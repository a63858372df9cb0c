// The checks a plot window's ranges must pass before a plot starts or a new window is applied:
// both ends finite, the minimum below the maximum, and the pair wider than the number engine can
// still tell apart at the ends' magnitude.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"

// A minimum and a maximum.
struct PlotRange {
  BcdReal min;
  BcdReal max;
};
static_assert(sizeof(PlotRange) == 32);

// A plot window's ranges: X, then Y.
struct PlotRangePair {
  PlotRange x;
  PlotRange y;
};
static_assert(sizeof(PlotRangePair) == 64);

// UI texts of the range checks.
constexpr uint32_t RANGE_TEXT_X_RESOLUTION = 751;   // "Insufficient numerical resolution"
constexpr uint32_t RANGE_TEXT_X_ORDER = 1142;       // "X rng minimum must be less than X rng maximum"
constexpr uint32_t RANGE_TEXT_X_NARROW = 1143;      // "X rng is too narrow"
constexpr uint32_t RANGE_TEXT_Y_ORDER = 1144;       // "Y rng minimum must be less than Y rng maximum"
constexpr uint32_t RANGE_TEXT_Y_NARROW = 1145;      // "Y rng is too narrow"
constexpr uint32_t RANGE_TEXT_Y_SPLIT_BROAD = 1692; // "Y rng is too broad for a split-screen view"

// Each end rounded to 12 digits; an end of magnitude 9.999999999995E499 or more becomes the
// infinity of its sign.
void RoundRangeEnds(PlotRange* out, const PlotRange* pair);
bool PairFinite(const PlotRange* pair);
// [a, b]: for a > 0, a × 1.00000000765 < b; for b < 0, a < b × 1.00000000765; across 0,
// b − a > 7.65E-497.
bool IntervalWiderThanTolerance(const PlotRange* pair);
// 0 or the UI text of the first failed check. given 0: the minimum is first lowered by one pixel
// step of the full window, min − (max − min) / 318 (rounded as RoundRangeEnds).
uint32_t CheckXRange(const PlotRange* x, int32_t given);
// splitScreen: the range is first widened by a quarter of its width at each end (rounded).
uint32_t CheckYRange(const PlotRange* y, int32_t splitScreen);
bool XRangeValid(const PlotRange* x, int32_t given);
bool YRangeValid(const PlotRange* y, int32_t splitScreen);

// ---- Default windows ----
// Function plot: X ±10.4065256650 (radians) or ±596.25 (degrees), Y ±10.9.
void PlotRangeDefaults(PlotRangePair* ranges, int32_t degrees);
// PlotRangeDefaults for the angle mode in force (the current app's, else Home's); degrees for the
// degree and degree-minute-second modes.
void PlotRangeDefaultsForAngleMode(PlotRangePair* ranges);
// X ±15.9, Y ±10.9.
void PlotRangeDefaultsWide(PlotRangePair* ranges);
// Both ranges [+infinity, −infinity]: the start of a running minimum and maximum.
void EmptyInterval(PlotRangePair* pair);
bool RangesFinite(const PlotRangePair* ranges);

// ---- Stored and shown windows ----
// X by PlotRangeDeriveX and Y by PlotRangeDeriveY, both with the same flag.
void PlotRangePairDerive(PlotRangePair* result, const PlotRangePair* source, int32_t flag);
// flag set: a copy. Clear: min + (max − min) / 319 (rounded as RoundRangeEnds), max kept — what
// CheckXRange's lowering by a 318th of the width undoes.
void PlotRangeDeriveX(PlotRange* result, const PlotRange* range, int32_t flag);
// flag clear: a copy. Set: the middle half (a quarter of the width in from each end, rounded).
void PlotRangeDeriveY(PlotRange* result, const PlotRange* range, int32_t flag);
