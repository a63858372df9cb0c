#include "apps/geometry/geoplotkeys.h"

#include <algorithm>

#include "apps/geometry/casref.h"
#include "apps/geometry/geocommands.h"
#include "apps/geometry/geoconstruct.h"
#include "apps/geometry/figurestore.h"
#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geoplot.h"
#include "core/eventloop/windowevent.h"
#include "core/langtext.h"
#include "language/cas/casbridge.h"
#include "ui/display/desktop.h"

namespace geometry {

namespace {

constexpr uint8_t K_RIGHT = 8, K_LEFT = 7, K_DOWN = 12, K_UP = 2;
constexpr uint8_t K_ENTER = 30, K_ENTER_ALT = 29, K_ESC = 46, K_CANCEL = 4;
constexpr uint32_t TEXT_MOVE = 1879, TEXT_ZOOM_SELECT = 1881;

// The box zoom's first Enter holds a corner; the second makes the box the window.
void BoxZoomStep(CGeoPlot* view, GeometryState* s) {
  if (!view->moving) {
    view->moving = 1;
    s->anchorPixel[0] = s->cursorPixel[0];
    s->anchorPixel[1] = s->cursorPixel[1];
    if (const char16_t* text = GetLangString(TEXT_ZOOM_SELECT)) view->statusPrefix = text;
    view->Refresh();
    return;
  }
  double saved[GEO_WINDOW_DOUBLES];
  std::copy(s->window, s->window + GEO_WINDOW_DOUBLES, saved);
  double x0, y0, x1, y1;
  view->PixelToWorld(s->anchorPixel[0], s->anchorPixel[1], &x0, &y0);
  view->PixelToWorld(s->cursorPixel[0], s->cursorPixel[1], &x1, &y1);
  if (x0 == x1 || y0 == y1) return;
  s->Xmin() = std::min(x0, x1), s->Xmax() = std::max(x0, x1);
  s->Ymin() = std::min(y0, y1), s->Ymax() = std::max(y0, y1);
  view->MakeOrthonormal();
  view->moving = 0;
  GeoStartCommand(view, 0, u"", false);
  std::copy(saved, saved + GEO_WINDOW_DOUBLES, s->previousWindow);
  s->previousWindow[GEO_ZOOM_FACTOR] = -1;
  GeoSetPlotRange(s);
  view->Refresh();
}
constexpr uint8_t K_ZOOM_IN = 50, K_ZOOM_OUT = 45, K_ZOOM_IN_FINE = 101, K_ZOOM_OUT_FINE = 96;

}  // namespace

int32_t GeoPlotKey(CGeoPlot* view, WindowEvent* event) {
  GeometryState* s = CurrentState();
  if (!view || !s || !event) return 0;
  const uint8_t code = EventKeyCode(*event);
  const int32_t far = 6 * int32_t(s->pickRadius);
  const double xr = s->Xmax() - s->Xmin(), yr = s->Ymax() - s->Ymin();
  switch (code) {
    case K_RIGHT: view->keyRepeat = 0; return RunKeyAction(event, view, GeoCursorKeyStep, uintptr_t(1));
    case K_LEFT: view->keyRepeat = 0; return RunKeyAction(event, view, GeoCursorKeyStep, uintptr_t(-1));
    case K_DOWN: view->keyRepeat = 0; return RunKeyAction(event, view, GeoCursorKeyStep, uintptr_t(2));
    case K_UP: view->keyRepeat = 0; return RunKeyAction(event, view, GeoCursorKeyStep, uintptr_t(-2));
    case 59: view->MoveCursorX(far - 3); return 1;
    case 58: view->MoveCursorX(-(far + 3)); return 1;
    case 63: view->MoveCursorY(far - 3); return 1;
    case 53: view->MoveCursorY(-(far + 3)); return 1;
    case 110: view->MoveCursorX(1); return 1;
    case 109: view->MoveCursorX(-1); return 1;
    case 114: view->MoveCursorY(1); return 1;
    case 104: view->MoveCursorY(-1); return 1;
    case 155: view->ShiftWindow(0, yr / 8); return 1;
    case 165: view->ShiftWindow(0, -yr / 8); return 1;
    case 161: view->ShiftWindow(xr / 16, 0); return 1;
    case 160: view->ShiftWindow(-xr / 16, 0); return 1;
    case K_ESC: view->CancelConstruction(); return 1;
    case K_CANCEL:
      if (s->plotFlags || s->pendingArgCount || (view->moving && s->currentFigure >= 0 && view->heldDefinition)) {
        view->CancelConstruction();
        return 1;
      }
      break;
    case K_ENTER_ALT:
    case K_ENTER:
      if (s->pendingArgCount == GEO_BOX_ZOOM) {
        if (code == K_ENTER) BoxZoomStep(view, s);
        return 1;
      }
      if (s->pendingArgCount != 0) {
        PickAtCursor(view, 0, 0);
        return 1;
      }
      if (code != K_ENTER) break;
      if (view->moving) {
        // Ends the drag: the figure stays where it was put.
        view->moving = 0;
        view->heldDefinition.Reset();
        s->plotFlags &= ~1u;
        view->CancelConstruction();
        return 1;
      }
      {
        CasRef chosen(view->SelectedFigures(false, false));
        if (GeoCount(chosen.get()) >= 1) GeoChooseObject(view, chosen.get());
      }
      return 1;
    default:
      break;
  }
  switch (code) {
    case K_ZOOM_IN: view->ZoomByFactor(0.5); return 1;
    case K_ZOOM_OUT: view->ZoomByFactor(2); return 1;
    case K_ZOOM_IN_FINE: view->ZoomByFactor(0.8); return 1;
    case K_ZOOM_OUT_FINE: view->ZoomByFactor(1.25); return 1;
    default: return view->Cwindow::OnKey(event);
  }
}

// Only one candidate can be chosen yet: the first is dragged at once.
void GeoChooseObject(CGeoPlot* view, const void* candidates) {
  GeometryState* s = CurrentState();
  if (!view || !s || GeoCount(candidates) < 1) return;
  CasRef first(CasVectorElement(candidates, 0));
  if (view->StartDrag(first.get())) {
    s->plotFlags |= 1u;
    s->anchorPixel[0] = s->cursorPixel[0];
    s->anchorPixel[1] = s->cursorPixel[1];
    if (const char16_t* move = GetLangString(TEXT_MOVE)) view->statusPrefix = move;
    view->Refresh();
  }
}

}  // namespace geometry
