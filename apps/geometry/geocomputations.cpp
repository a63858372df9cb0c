#include "apps/geometry/geocomputations.h"

#include <cmath>
#include <limits>

#include "language/cas/casgeometry.h"

namespace geometry {

uint16_t GeoColour(int32_t index) {
  static constexpr uint16_t COLOURS[7] = {0, 0x7C00, 0x0200, 0x7FE0, 0x001F, 0x741D, 0x03FF};
  return index >= 1 && index <= 6 ? COLOURS[index] : 0;
}

int32_t RoundHalfUp(double x) {
  const double t = std::trunc(x + 0.5);
  // Out of the integer's range (or not a number) the pixel is far off any screen.
  if (!(t > double(std::numeric_limits<int32_t>::min()) && t < double(std::numeric_limits<int32_t>::max())))
    return t > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  return int32_t(t);
}

void* MakePoint(double x, double y, double tolerance, bool direct) { return CasGeoMakePoint(x, y, tolerance, direct); }

void* PlotAttributesOf(const void* arguments) { return CasGeoPlotAttributes(arguments); }

char16_t* GenText(const void* value) { return CasGeoText(value); }

}  // namespace geometry
