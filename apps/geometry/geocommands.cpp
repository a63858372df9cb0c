#include "apps/geometry/geocommands.h"

#include "apps/geometry/geoconstruct.h"
#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geoplot.h"
#include "core/langtext.h"

namespace geometry {

namespace {
constexpr uint32_t TEXT_MOVE = 1879, TEXT_POINTER = 1880;
}

// Only the count-0 start: no construction can be started yet.
void GeoStartCommand(CGeoPlot* view, int32_t count, const char16_t*, bool firstTime) {
  GeometryState* s = CurrentState();
  if (!view || !s || count != 0) return;
  if (s->directPoints == 0) s->directPoints = 1;
  const char16_t* prefix = GetLangString(view->moving ? TEXT_MOVE : TEXT_POINTER);
  view->statusPrefix = prefix ? prefix : u"";
  view->selection.clear();
  if (s->pendingArgCount >= -1) {
    view->moving = 0;
    s->plotFlags &= ~2u;
    s->constructionMark = -1;
    s->pendingArgCount = 0;
    ClearConstruction(view);
  }
  view->prompts.clear();
  if (!view->moving) view->CursorChanged(firstTime ? 1 : 0);
}

}  // namespace geometry
