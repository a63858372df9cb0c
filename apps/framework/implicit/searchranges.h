// The axis ranges that the trace searches of the layered plots examine. Every step is rounded to
// 12 digits; min and max are the axis's effective range, the span its pixel span.
#pragma once

#include <cstdint>

#include "numbers/plotpixels.h"
#include "numbers/plotranges.h"

// (max − min) / n of the range.
BcdReal RangeStep(const PlotRange& range, int32_t n);
// v moved onto the axis's pixel grid (the range without the skip flag; one step fewer when the
// axis skips its first pixel), then n pixels on.
BcdReal SnapToPixelStep(const SketchAxis* axis, const BcdReal& v, int32_t n);
// A band w pixels wide centred on v.
PlotRange PixelBand(const SketchAxis* axis, const BcdReal& v, int32_t w);
// A window-wide range that starts one pixel step past v.
PlotRange RangeBeyond(const SketchAxis* axis, const BcdReal& v);
// A window-wide range that ends one pixel step before v.
PlotRange RangeBefore(const SketchAxis* axis, const BcdReal& v);
// One window width on each side of v.
PlotRange RangeAround(const SketchAxis* axis, const BcdReal& v);
