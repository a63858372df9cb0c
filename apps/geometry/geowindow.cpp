/*
 * Holds the plot window's bounds to their width rule and fits them to the screen through the
 * window system's square zoom. A store runs from GeoWindowSet to GeoStoreWindowField, then to
 * GeoFitWindow if the Plot view is open, and ends by reading the field back. For the fit, the
 * store's fields are copied into g_mirror, the zoom works on that copy through temporarily
 * installed links, and the results are copied back.
 */
#include "apps/geometry/geowindow.h"

#include <bit>
#include <cmath>

#include "apps/framework/appvars.h"
#include "apps/geometry/figurestore.h"
#include "core/programs/appinstance.h"
#include "language/errors.h"
#include "numbers/conversions.h"
#include "numbers/errorobject.h"
#include "numbers/valueconversions.h"
#include "ui/plotviews/squarezoom.h"

namespace geometry {

namespace {

// The store whose window the square zoom works on, and its fields as the zoom sees them.
GeometryState* g_fitting = nullptr;
GeoViewState g_mirror{};

GeoViewState* MirrorState() { return g_fitting ? &g_mirror : nullptr; }

// The zoom widened the x range: the block takes it before the library's plot range follows.
void RefreshFitted() {
  if (!g_fitting) return;
  // Only the x bounds are taken over here; the y bounds and the ticks reach the store when
  // MakeSquareZoom has returned.
  g_fitting->Xmin() = g_mirror.xMin;
  g_fitting->Xmax() = g_mirror.xMax;
  GeoSetPlotRange(g_fitting);
}

}  // namespace

double GeoTickStep(double range) {
  const double size = std::fabs(range);
  if (!std::isfinite(size) || size == 0) return 0;
  // A range of 10 has p = 10 and lies below 12, giving 2; 30 has n = 3 and gives 5; 50 has n = 5
  // and gives 10.
  const double p = std::pow(10.0, std::floor(std::log10(size)));
  if (range < 1.2 * p) return p / 5;
  const double n = std::trunc(range / p);
  return n < 4 ? p / 2 : p;
}

bool GeoStoreWindowField(GeometryState* s, uint32_t field, double value) {
  if (!s || field > GEO_YMAX || !std::isfinite(value)) return false;
  double& self = s->window[field];
  // The other end of the same axis: Xmin with Xmax, Ymin with Ymax.
  double& other = s->window[field ^ 1];
  const bool isMinimum = (field & 1) == 0;
  self = value;
  const double width = std::fabs(other - self);
  // With Xmax at 10, storing -20000 in Xmin makes a width of 20010, so Xmax becomes -10000. With
  // Xmin at 5, storing 5 in Xmax moves Xmin to 4.999.
  if (width > GEO_MAX_WIDTH)
    other = isMinimum ? self + GEO_MAX_WIDTH : self - GEO_MAX_WIDTH;
  else if (width < GEO_MIN_WIDTH)
    other = isMinimum ? self + GEO_MIN_WIDTH : self - GEO_MIN_WIDTH;
  return true;
}

void GeoFitWindow(GeometryState* s, int32_t mode) {
  if (!s) return;
  // The links and g_fitting are saved here and put back at the end, so the fit leaves the
  // installed links as it found them.
  const GeometryViewLinks previous = GetGeometryViewLinks();
  GeometryState* previousFitting = g_fitting;
  g_fitting = s;
  g_mirror = GeoViewState{s->Xmin(), s->Xmax(), s->Ymin(), s->Ymax(), s->window[GEO_XTICK], s->window[GEO_YTICK],
                          s->window[GEO_LABEL_MARGIN], uint8_t(s->axes ? 1 : 0)};
  GeometryViewLinks links;
  links.viewState = MirrorState;
  links.tickSpacing = GeoTickStep;
  links.refreshView = RefreshFitted;
  InstallGeometryViewLinks(links);
  MakeSquareZoom(mode);
  s->Xmin() = g_mirror.xMin;
  s->Xmax() = g_mirror.xMax;
  s->Ymin() = g_mirror.yMin;
  s->Ymax() = g_mirror.yMax;
  s->window[GEO_XTICK] = g_mirror.xTick;
  s->window[GEO_YTICK] = g_mirror.yTick;
  g_fitting = previousFitting;
  InstallGeometryViewLinks(previous);
}

CalcValue* GeoWindowGet(const CommandEntry* entry, CalcValue**, int32_t) {
  CAppInstance* app = AppOfEntry(entry);
  GeometryState* s = app ? StateOf(app) : nullptr;
  // A negative parameter turns into a huge unsigned number, so the one upper bound test rejects it
  // too.
  const uint32_t field = uint32_t(entry->parameter);
  if (!s || field > GEO_YMAX) return MakeError(ERROR_INVALID_INPUT);
  return DoubleToObject(std::bit_cast<uint64_t>(s->window[field]));
}

CalcValue* GeoWindowSet(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count) {
  CAppInstance* app = AppOfEntry(entry);
  BcdReal x;
  if (!value || !ObjectToBcd(value, &x)) return MakeError(ERROR_BAD_ARGUMENT_TYPE);
  int status = 0;
  const double v = BcdToDoubleChecked(&x, &status);
  if (status != 0 || !std::isfinite(v)) return MakeError(ERROR_INVALID_INPUT);
  GeometryState* s = app ? StateOf(app) : nullptr;
  if (!s || !GeoStoreWindowField(s, uint32_t(entry->parameter), v)) return MakeError(ERROR_INVALID_INPUT);
  CAppInstance::StateForWrite(app);
  // The open Plot view keeps its scales square; a closed one fits its window when it opens.
  if (s->plotView) {
    GeoFitWindow(s, SQUARE_ZOOM_X_FROM_Y);
    s->plotView->Refresh();
  }
  // Read back after the fit, so the answer is the bound now in force, which may differ from the
  // value given.
  return GeoWindowGet(entry, args, count);
}

}  // namespace geometry
