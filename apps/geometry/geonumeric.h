// The Geometry Numeric view's calculations as the store keeps them: `numCalcs` holds pairs laid out
// flat (expression, tick flag), `numValues` one result per pair.
#pragma once

#include "apps/geometry/geometrystate.h"

namespace geometry {

// When numCalcs is a list: numValues becomes one value per pair, the evaluation of its expression
// at level 1 (the integer 0 for one that fails).
void GeoNumRecompute(GeometryState* s);

}  // namespace geometry
