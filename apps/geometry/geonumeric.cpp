/*
 * Evaluates the Numeric view's stored expressions into a new result list, which replaces the old
 * one at the end.
 */
#include "apps/geometry/geonumeric.h"

#include "apps/geometry/casref.h"
#include "apps/geometry/figurestore.h"
#include "language/cas/casgeometry.h"

namespace geometry {

void GeoNumRecompute(GeometryState* s) {
  if (!CasGeoIsList(s->numCalcs)) return;
  const int32_t pairs = GeoCount(s->numCalcs) / 2;
  CasRef values(CasGeoZeros(pairs));
  for (int32_t i = 0; i < pairs; ++i) {
    CasRef expression(CasVectorElement(s->numCalcs, 2 * i));
    void* out = nullptr;
    // A failure leaves the zero already in slot i, so later results stay aligned with their pairs.
    if (CasGeoEvaluate(expression.get(), 1, false, &out) != 0) continue;
    CasRef value(out);
    CasVectorSet(values.get(), i, value.get());
  }
  ReplaceField(s->numValues, values.release());
}

}  // namespace geometry
