/*
 * Gives a unit the same length on both screen axes by recomputing one range of the geometry view
 * from the other about its centre. The view and its helper functions come through a shared link
 * table, so InstallGeometryViewLinks has to run first; without a view MakeSquareZoom returns with
 * nothing changed.
 */
#include "ui/plotviews/squarezoom.h"

#include <utility>

#include "core/calcstate.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"

namespace {

constexpr int32_t SCREEN_WIDTH = 320;
constexpr uint32_t LABEL_TEXT_COLOUR = 305, LABEL_BACKGROUND = 307;
constexpr uint32_t LABEL_LIMIT = 127;

GeometryViewLinks g_geometryLinks;

void WidenX(GeoViewState* v, double a, double b) {
  const double cx = (v->xMin + v->xMax) / 2, w = (b / a) * (v->yMax - v->yMin);
  v->xMin = cx - w / 2;
  v->xMax = cx + w / 2;
  if (g_geometryLinks.refreshView) g_geometryLinks.refreshView();
}

void WidenY(GeoViewState* v, double k) {
  const double cy = (v->yMin + v->yMax) / 2;
  v->yMin = cy - k / 2;
  v->yMax = cy + k / 2;
}

}  // namespace

const GeometryViewLinks& GetGeometryViewLinks() { return g_geometryLinks; }

void InstallGeometryViewLinks(const GeometryViewLinks& links) { g_geometryLinks = links; }

const TextStyle& SquareZoomLabelStyle() {
  static const TextStyle style =
      PackTextStyle(GetDefaultFontSize(), TEXT_WIDTH_TO_EDGE, 1, DesktopThemeColour(LABEL_TEXT_COLOUR), 0,
                    DesktopThemeColour(LABEL_BACKGROUND), 0, 1, 0, 0, LABEL_LIMIT, 0, 0, 0, 0, 0, 0);
  return style;
}

void MakeSquareZoom(int32_t mode) {
  GeoViewState* v = g_geometryLinks.viewState ? g_geometryLinks.viewState() : nullptr;
  if (!v) return;
  const int32_t hl = StyleFontHeight(SquareZoomLabelStyle().attributes);
  const int32_t plotHeight = gCalcState ? gCalcState->plotHeight : 219;
  const int32_t screenWidth = gDesktop ? gDesktop->Width() : SCREEN_WIDTH;
  const double a = double(plotHeight - (v->labelsShown ? hl : 0) - 1);
  const double b = double(screenWidth - (v->labelsShown ? int32_t(hl * v->labelWidthFactor) : 0) - 1);
  // k is the y range that would match dx. With 219 rows, 320 columns and labels hidden, a is 218
  // and b is 319, so a 20 by 20 view has k near 13.67. As 1.01 * k is below 20, automatic mode
  // sets the x range to 319 / 218 * 20, about 29.27.
  const double dx = v->xMax - v->xMin, dy = v->yMax - v->yMin, k = (a / b) * dx;
  if (mode == SQUARE_ZOOM_AUTO) {
    if (1.01 * k < dy)
      mode = SQUARE_ZOOM_X_FROM_Y;
    else if (dy < 0.99 * k)
      mode = SQUARE_ZOOM_Y_FROM_X;
  }
  if (mode == SQUARE_ZOOM_X_FROM_Y)
    WidenX(v, a, b);
  else if (mode == SQUARE_ZOOM_Y_FROM_X)
    WidenY(v, k);
  // Ordering comes before the tick spacings, which would otherwise be asked for a negative width.
  if (v->xMax < v->xMin) std::swap(v->xMin, v->xMax);
  if (v->yMax < v->yMin) std::swap(v->yMin, v->yMax);
  if (g_geometryLinks.tickSpacing) {
    v->xTick = g_geometryLinks.tickSpacing(v->xMax - v->xMin);
    v->yTick = g_geometryLinks.tickSpacing(v->yMax - v->yMin);
  }
}
