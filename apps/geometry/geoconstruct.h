// The construction entry of the Plot view: the figure under the cursor, the candidate proposed
// there, the arguments picked with Enter, the preview of a construction in progress and the
// figures it makes once complete.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/geometry/casref.h"

namespace geometry {

class CGeoPlot;

// The figures within tolerance of the world point become the view's selection; the result is the
// name of the one chosen (a point before other figures, then the nearest, ties by index; a circle
// or closed polygon first for the area and perimeter measures), with its index and value, else the
// point itself. The undefined value while the view paints.
void* Pick(CGeoPlot* view, double x, double y, double tolerance, int32_t* outIndex, void** outValue, bool prefer);
// Preview (a cursor move or tap): the candidate at the cursor proposed as the argument asked for.
// Enter (previewFlag 0): the candidate accepted; the last argument completes the construction.
// Without redraw the view is marked for repainting. → 1 when handled.
int32_t PickAtCursor(CGeoPlot* view, int32_t previewFlag, int32_t redraw);
// What is drawn of the construction in progress (values), and the pending command unevaluated.
std::vector<CasRef> BuildPreview(CGeoPlot* view, CasRef* pending);
// count (1 to 4) new points at random places of the window, three decimals each.
void AddRandomPoints(CGeoPlot* view, int32_t count);
// The source of uniform numbers in [0, 1) the random points use (null: the program's own).
using GeoRandomSource = double (*)();
void GeoSetRandomSource(GeoRandomSource source);
// The picked arguments, temporary objects and candidates let go.
void ClearConstruction(CGeoPlot* view);
// The view's painting byte set → its old value.
bool GeoPainting(bool on);

}  // namespace geometry
