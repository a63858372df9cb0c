// The Geometry app's window: the variables Xmin, Xmax, Ymin and Ymax with their width rule, the
// tick step of a range, and the fitting of the window to the Plot view's pixel area (the square
// zoom of the window system, lent the block's fields).
#pragma once

#include <cstdint>

#include "apps/geometry/geometrystate.h"
#include "language/cmds/commandentry.h"

namespace geometry {

constexpr double GEO_MIN_WIDTH = 0.001, GEO_MAX_WIDTH = 10000;

// The round step of the ticks over a range: p/5, p/2 or p for p the power of ten below it; 0 for
// a range that is zero or not finite.
double GeoTickStep(double range);
// Field 0 Xmin … 3 Ymax set to value, the other end of that axis moved so that the width stays
// between 0.001 and 10000 (a minimum above its maximum is left so). False, nothing changed, for a
// value that is not finite or a field outside 0 … 3.
bool GeoStoreWindowField(GeometryState* s, uint32_t field, double value);
// The window fitted to the Plot view's area, whether or not the view is open: mode 0 the range
// more than 1 % too narrow is widened, 1 the x range from the y range, 2 the y range from the x
// range; then both ranges in order and both tick steps.
void GeoFitWindow(GeometryState* s, int32_t mode);

// The recall and store handlers of the Plot group's rows; parameter = the field.
CalcValue* GeoWindowGet(const CommandEntry* entry, CalcValue** args, int32_t count);
CalcValue* GeoWindowSet(const CommandEntry* entry, CalcValue* value, CalcValue** args, int32_t count);

}  // namespace geometry
