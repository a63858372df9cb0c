// The keys of the Geometry Plot view.
#pragma once

#include <cstdint>

struct WindowEvent;

namespace geometry {

class CGeoPlot;

// → 1 when the key was used.
int32_t GeoPlotKey(CGeoPlot* view, WindowEvent* event);
// Offers the candidates to move; a single one is dragged at once.
void GeoChooseObject(CGeoPlot* view, const void* candidates);

}  // namespace geometry
