// What the plot views share of an app's plot window: reading it, widening a bounds box by a
// stored data point, and the interval that surely encloses a decimal range.
#pragma once

#include <cstdint>

#include "numbers/conversions.h"
#include "numbers/packed.h"
#include "numbers/plotranges.h"

struct CAppInstance;

// The plot window's four reals replaced by the pair, for the apps that have one (the kinds that
// GetPlotRange reads); the state is marked changed and written → 1, or 0 for no plot window.
int32_t StorePlotRange(CAppInstance* instance, const PlotRangePair& ranges);
// The plot flags word (word 32 of the plot setup block) of the apps GetPlotRange reads; 0 for others.
uint32_t PlotFlagsWord(CAppInstance* instance);
// Widens the box by the point; nothing when either value is undefined.
void BoundsAddPackedPoint(PlotRangePair* box, PackedReal x, PackedReal y);
// [lower double of a, upper double of b], the rounding mode left as it was.
void IntervalFromRange(DoubleInterval* result, const BcdReal* a, const BcdReal* b);
