// What the plot views share of an app's plot window: reading it, widening a bounds box by a
// stored data point, and the interval that surely encloses a decimal range.
#pragma once

#include <cstdint>

#include "numbers/conversions.h"
#include "numbers/packed.h"
#include "numbers/plotranges.h"

// Widens the box by the point; nothing when either value is undefined.
void BoundsAddPackedPoint(PlotRangePair* box, PackedReal x, PackedReal y);
// [lower double of a, upper double of b], the rounding mode left as it was.
void IntervalFromRange(DoubleInterval* result, const BcdReal* a, const BcdReal* b);
