#include "apps/geometry/geoconstruct.h"

#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geoplot.h"
#include "language/cas/casgeometry.h"

namespace geometry {

namespace {
bool g_painting = false;
}

bool GeoPainting(bool on) {
  const bool old = g_painting;
  g_painting = on;
  return old;
}

std::vector<int32_t> Pick(CGeoPlot* view, double x, double y, double tolerance) {
  GeometryState* s = CurrentState();
  if (!view || !s || g_painting) return {};
  view->selection = CasGeoNearest(s->values, x, y, tolerance);
  return view->selection;
}

// While no construction can be started there is no candidate to propose: the cursor's selection only.
int32_t PickAtCursor(CGeoPlot* view, int32_t) {
  GeometryState* s = CurrentState();
  if (!view || !s || s->pendingArgCount == 255) return 0;
  double x, y;
  view->PixelToWorld(s->cursorPixel[0], s->cursorPixel[1], &x, &y);
  Pick(view, x, y, view->PickTolerance());
  return 1;
}

std::vector<CasRef> BuildPreview(CGeoPlot*) { return {}; }

void ClearConstruction(CGeoPlot* view) {
  if (view) view->step = 0;
}

}  // namespace geometry
