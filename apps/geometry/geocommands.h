// Starting a construction in the Plot view (and, with count 0, ending one).
#pragma once

#include <cstdint>

namespace geometry {

class CGeoPlot;

// Count 0: no construction; the status line's prefix "Pointer", or "Move" while a figure is held.
void GeoStartCommand(CGeoPlot* view, int32_t count, const char16_t* prompt, bool firstTime);

}  // namespace geometry
