// The construction entry of the Plot view: the figure under the cursor, the candidate proposed
// there, and the preview of a construction in progress.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/geometry/casref.h"

namespace geometry {

class CGeoPlot;

// The indexes of the figures within tolerance of the world point (they become the view's
// selection); nothing while the view paints.
std::vector<int32_t> Pick(CGeoPlot* view, double x, double y, double tolerance);
// After a cursor move or tap: the selection under the cursor → 1 when handled.
int32_t PickAtCursor(CGeoPlot* view, int32_t tap);
// The temporary objects of the construction in progress.
std::vector<CasRef> BuildPreview(CGeoPlot* view);
// The picked arguments and temporary objects let go.
void ClearConstruction(CGeoPlot* view);
// The view's painting byte set → its old value.
bool GeoPainting(bool on);

}  // namespace geometry
