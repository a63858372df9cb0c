/*
 * Turns key presses in the plot view into cursor moves, window shifts, zooms, construction steps
 * and choosers. GeoPlotKey tries the fixed keys first, then either the shortcut table or the
 * centring key depending on s->shortcuts, then the zoom keys, then the letters, and hands what is
 * left to the base window. What Enter does hangs on shared state: pendingArgCount tells whether a
 * box zoom or a construction is waiting, and bit 0 of plotFlags tells whether a figure is being
 * moved. The two choosers opened here come back through GeoObjectChosen and GeoEraseChosen, which
 * look the state and view up again instead of keeping them.
 */
#include "apps/geometry/geoplotkeys.h"

#include <algorithm>
#include <cmath>

#include "apps/geometry/casref.h"
#include "apps/geometry/geochoosers.h"
#include "apps/geometry/geocommands.h"
#include "apps/geometry/geoconstruct.h"
#include "apps/geometry/figurestore.h"
#include "apps/geometry/geometrystate.h"
#include "apps/geometry/geonumeric.h"
#include "apps/geometry/geoplot.h"
#include "core/eventloop/windowevent.h"
#include "core/langtext.h"
#include "language/cas/casbridge.h"
#include "language/cas/casgeometry.h"
#include "ui/display/desktop.h"

namespace geometry {

namespace {

constexpr uint8_t K_RIGHT = 8, K_LEFT = 7, K_DOWN = 12, K_UP = 2;
constexpr uint8_t K_ENTER = 30, K_ENTER_ALT = 29, K_ESC = 46, K_CANCEL = 4;
constexpr uint32_t TEXT_MOVE = 1879, TEXT_ZOOM_SELECT = 1881;
constexpr double GEO_LEAST_RANGE = 0.001;

// The box zoom's first Enter holds a corner; the second makes the box the window.
void BoxZoomStep(CGeoPlot* view, GeometryState* s) {
  // During a box zoom, moving doubles as the mark that the first corner is held: 0 means this
  // Enter sets the anchor, nonzero means it closes the box.
  if (!view->moving) {
    view->moving = 1;
    s->anchorPixel[0] = s->cursorPixel[0];
    s->anchorPixel[1] = s->cursorPixel[1];
    if (const char16_t* text = GetLangString(TEXT_ZOOM_SELECT)) view->statusPrefix = text;
    view->Refresh();
    return;
  }
  // The old window is put aside because the ranges below overwrite it; it becomes previousWindow
  // once the new one is in place.
  double saved[GEO_WINDOW_DOUBLES];
  std::copy(s->window, s->window + GEO_WINDOW_DOUBLES, saved);
  double x0, y0, x1, y1;
  // Both corners are converted before either range is written, so that they are measured on the
  // same window.
  view->PixelToWorld(s->anchorPixel[0], s->anchorPixel[1], &x0, &y0);
  view->PixelToWorld(s->cursorPixel[0], s->cursorPixel[1], &x1, &y1);
  // A corner on the anchor's row or column: the range held at its least width about its centre.
  auto range = [](double a, double b, double* lo, double* hi) {
    *lo = std::min(a, b), *hi = std::max(a, b);
    // Two corners at x = 2 give lo = hi = 2, which becomes 1.9995 to 2.0005; a range of no width
    // would leave nothing to scale by.
    if (*hi - *lo < GEO_LEAST_RANGE) {
      const double c = (*lo + *hi) / 2;
      *lo = c - GEO_LEAST_RANGE / 2, *hi = c + GEO_LEAST_RANGE / 2;
    }
  };
  range(x0, x1, &s->Xmin(), &s->Xmax());
  range(y0, y1, &s->Ymin(), &s->Ymax());
  view->MakeOrthonormal();
  view->moving = 0;
  GeoStartCommand(view, 0, u"", false);
  std::copy(saved, saved + GEO_WINDOW_DOUBLES, s->previousWindow);
  // This must follow the copy, which would otherwise put the saved factor back in this slot.
  s->previousWindow[GEO_ZOOM_FACTOR] = -1;
  GeoSetPlotRange(s);
  view->Refresh();
}
constexpr uint8_t K_ZOOM_IN = 50, K_ZOOM_OUT = 45, K_ZOOM_IN_FINE = 101, K_ZOOM_OUT_FINE = 96;
constexpr uint8_t K_TYPE = 48, K_BOX = 22, K_CLEAR = 55, K_DELETE = 19, K_CENTRE = 35;
constexpr uint32_t TEXT_CHOOSE_OBJECT = 1849, TEXT_ERASE = 1859;

// True while a construction waits for its arguments. The box zoom keeps its own mark in the same
// field but takes pixels, not figures, so it is left out and callers test for it separately.
bool Pending(const GeometryState* s) { return s->pendingArgCount != 0 && s->pendingArgCount != GEO_BOX_ZOOM; }

// The shortcut keys' constructions.
struct Shortcut {
  uint8_t key;
  const char* command;
  int32_t count;
  const char16_t* prompt;
  // Null for the point, which a single argument completes; the triangle and the intersection
  // borrow the segment's.
  const char* preview;
};
// Key 35 stands here for the triangle and is also K_CENTRE. The two do not clash, because
// GeoPlotKey reads this table only with shortcuts on and centres only with them off.
constexpr Shortcut SHORTCUTS[] = {
    {31, "point", 1, u"Point", nullptr},
    {34, "segment", 2, u"Point1,Point2", "segment"},
    {26, "line", 2, u"Point1,Point2", "line"},
    {16, "circle", 2, u"Center,Point", "circle"},
    {35, "triangle", 3, u"Point1,Point2,Point3", "segment"},
    {23, "single_inter", 2, u"Object1,Object2", "segment"},
};
constexpr uint8_t K_EMPTY_TRACES = 18, K_AXES = 14, K_UNDO = 37;

// The shortcut keys → 1 when the key is one.
int32_t ShortcutKey(CGeoPlot* view, GeometryState* s, uint8_t code) {
  for (const Shortcut& k : SHORTCUTS) {
    if (k.key != code) continue;
    GeoStartCommand(view, k.preview, k.command, k.count, k.prompt, false);
    view->Refresh();
    return 1;
  }
  switch (code) {
    case K_EMPTY_TRACES: {
      // The traces become an empty list, not null; release gives up the local hold so that the
      // list lives on in the state.
      CasRef empty(CasGeoList(0, nullptr, false));
      ReplaceField(s->traces, empty.release());
      view->Refresh();
      return 1;
    }
    case K_AXES:
      s->axes = s->axes ? 0 : 1;
      view->Refresh();
      return 1;
    case K_UNDO:
      GeoUndo(s, 1);
      view->Refresh();
      return 1;
    default:
      return 0;
  }
}

void EraseChosen(const void* value, int32_t index) { GeoEraseChosen(value, index); }

// The follow-up to a deletion, reached in two ways: as the callback given to GeoDeleteFigure, or
// called directly when that function reports the deletion as done. Both the figure and the numeric
// calculations are recomputed, since either may have used what was deleted.
void Deleted(GeometryState* s, int32_t) {
  GeoRecompute(s);
  GeoNumRecompute(s);
  if (CGeoPlot* view = OpenedGeoPlot()) view->Refresh();
}

// Where the cursor goes for a figure's value: a point's own place, else the first point of its
// first piece as drawn.
bool FigurePixel(CGeoPlot* view, const void* value, double* x, double* y) {
  double wx, wy;
  if (CasGeoPointCoordinates(value, &wx, &wy)) {
    double px, py;
    view->Densities(&px, &py);
    view->WorldToPixel(wx, wy, px, py, x, y);
    return true;
  }
  struct First {
    bool found = false;
    double x = 0, y = 0;
  } first;
  CasGeoWalk(value, 0, [](const CasGeoPiece& piece, void* context) {
    auto* f = static_cast<First*>(context);
    // The callback returns nothing and so cannot end the walk; found makes it pass over the later
    // pieces. A piece with fewer than two numbers has no complete point to read.
    if (f->found || piece.xy.size() < 2) return;
    f->found = true;
    f->x = piece.xy[0], f->y = piece.xy[1];
  }, &first);
  // With nothing drawn there is no place to go; LetterKey then leaves the cursor alone and still
  // selects the figure.
  if (!first.found) return false;
  double px, py;
  view->Densities(&px, &py);
  view->WorldToPixel(first.x, first.y, px, py, x, y);
  return true;
}

// The letter keys: the figure G + letter selected with the cursor on it.
int32_t LetterKey(CGeoPlot* view, GeometryState* s, uint8_t code) {
  const char letter = GeoLetterOfKey(code);
  if (!letter) return 0;
  const char name[3] = {'G', letter, 0};
  const int32_t index = CasGeoFindAssignment(s->definitions, name);
  // The key counts as used even when no figure has that name, so it does not go on to the base
  // window. Only a code without a letter does that.
  if (index < 0) return 1;
  CasRef value(CasVectorElement(s->values, index));
  double x, y;
  if (value && FigurePixel(view, value.get(), &x, &y)) {
    // A figure may lie outside the window, so the cursor stops at the nearest edge: x = -12.4
    // rounds to -12 and is held at 0.
    s->cursorPixel[0] = std::clamp(int32_t(std::lround(x)), 0, view->PlotWidth() - 1);
    s->cursorPixel[1] = std::clamp(int32_t(std::lround(y)), 0, view->PlotHeight() - 1);
  }
  // Replaces the whole selection with this one index, whatever was selected before.
  view->selection.assign(1, index);
  view->Refresh();
  return 1;
}

}  // namespace

char GeoLetterOfKey(uint8_t code) {
  // The range check keeps the index inside the 30 characters below. Code 116 gives A, 121 lands on
  // a dot and gives 0, and 122 gives F.
  if (code < 116 || code > 145) return 0;
  static constexpr char LETTERS[] = "ABCDE.FGHIJKLMNO.PQRST.UVWX.YZ";
  const char c = LETTERS[code - 116];
  return c == '.' ? 0 : c;
}

int32_t GeoPlotKey(CGeoPlot* view, WindowEvent* event) {
  GeometryState* s = CurrentState();
  if (!view || !s || !event) return 0;
  const uint8_t code = EventKeyCode(*event);
  const int32_t far = 6 * int32_t(s->pickRadius);
  // Shifts are fractions of the visible span, so they look alike at different zooms: with x from
  // -8 to 8 a sideways shift is 16 / 16 = 1 unit, while a vertical one is an eighth of the height.
  const double xr = s->Xmax() - s->Xmin(), yr = s->Ymax() - s->Ymin();
  switch (code) {
    case K_TYPE:
      // With a construction pending the key is used up even when shortcuts are off and no entry
      // line opens; otherwise it goes on to the later tests.
      if (!Pending(s)) break;
      if (s->shortcuts) GeoOpenEntryLine(u"");
      return 1;
    case K_BOX:
      if (!s->shortcuts) break;
      GeoStartCommand(view, GEO_BOX_ZOOM, u"", false);
      view->Refresh();
      return 1;
    // The direction travels as one integer, 1 and -1 along x, 2 and -2 along y, the negative ones
    // wrapped into uintptr_t. keyRepeat is cleared first so that a new press does not carry on an
    // earlier count.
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
      // Unlike K_ESC, this key is taken only when there is something to cancel: a set flag, a
      // pending command, or a held figure on the move. Otherwise it falls through to the remaining
      // handlers.
      if (s->plotFlags || s->pendingArgCount || (view->moving && s->currentFigure >= 0 && view->heldDefinition)) {
        view->CancelConstruction();
        return 1;
      }
      break;
    case K_ENTER:
      // The box zoom needs its own branch: Pending is false for it, and Enter would otherwise end
      // a move or open the object chooser.
      if (s->pendingArgCount == GEO_BOX_ZOOM) {
        BoxZoomStep(view, s);
      } else if (Pending(s)) {
        PickAtCursor(view, 0, 0);
      } else if (s->plotFlags & 1u) {
        // Ends the move: the figure stays where it was put.
        view->moving = 0;
        view->heldDefinition.Reset();
        GeoStartCommand(view, 0, u"", false);
        s->plotFlags &= ~1u;
        view->Refresh();
      } else {
        GeoChooseObject(view);
      }
      return 1;
    case K_ENTER_ALT:
      if (!Pending(s)) break;
      PickAtCursor(view, 0, 0);
      return 1;
    case K_CLEAR: view->ConfirmClearAll(); return 1;
    case K_DELETE:
      // Takes back two entries at a time, and the size test keeps the subtraction from wrapping
      // below zero. The previews and the step are then cut to match: 4 picked, 3 temporary and
      // step 4 become 2, 2 and 2.
      if (Pending(s) && view->pickedArgs.size() > 1) {
        view->pickedArgs.resize(view->pickedArgs.size() - 2);
        view->tempObjects.resize(std::min(view->tempObjects.size(), view->pickedArgs.size()));
        view->step = std::min<int32_t>(view->step, int32_t(view->pickedArgs.size()));
        view->Refresh();
      } else {
        CasRef selected(view->SelectedFigures(true, true));
        // The selection is offered when it holds a figure, else a copy of all definitions; in both
        // cases list owns what it holds.
        CasRef list(GeoCount(selected.get()) > 0 ? selected.release() : CasGeoCopy(s->definitions));
        GeoChooseFromList(GeoListChooserData(EraseChosen, list.get(), TEXT_ERASE), -1, -1);
      }
      return 1;
    default:
      break;
  }
  if (s->shortcuts) {
    if (ShortcutKey(view, s, code)) return 1;
  } else if (code == K_CENTRE) {
    view->CentreOnCursor();
    GeoSetPlotRange(s);
    view->Refresh();
    return 1;
  }
  switch (code) {
    // The factors are inverse pairs, 0.5 × 2 = 1 and 0.8 × 1.25 = 1, so one step in and one step
    // out return to the same scale.
    case K_ZOOM_IN: view->ZoomByFactor(0.5); return 1;
    case K_ZOOM_OUT: view->ZoomByFactor(2); return 1;
    case K_ZOOM_IN_FINE: view->ZoomByFactor(0.8); return 1;
    case K_ZOOM_OUT_FINE: view->ZoomByFactor(1.25); return 1;
    default: break;
  }
  if (LetterKey(view, s, code)) return 1;
  // The qualified call skips virtual dispatch, so an override in the view is not entered again
  // with the same event.
  return view->Cwindow::OnKey(event);
}

void GeoEraseChosen(const void* chosen, int32_t index) {
  GeometryState* s = CurrentState();
  if (!s || index < 0 || !chosen) return;
  // The index counts within the list that was offered, which may have been the selection alone, so
  // the figure is found again by comparing its definition.
  for (int32_t i = 0, n = GeoCount(s->definitions); i < n; ++i) {
    CasRef d(CasVectorElement(s->definitions, i));
    if (!CasGeoEqual(d.get(), chosen)) continue;
    int32_t at = i;
    if (GeoDeleteFigure(s, &at, Deleted)) Deleted(s, at);
    // The loop stops here because the deletion may have changed the list that n was counted from.
    return;
  }
}

void GeoChooseObject(CGeoPlot* view) {
  GeometryState* s = CurrentState();
  if (!view || !s || OpenedGeoPlot() != view) return;
  // An existing selection is offered as it is. Otherwise Pick runs for the figures near the
  // cursor; its returned value is dropped at the end of the block, and the candidates are read
  // through SelectedFigures.
  if (view->selection.empty()) {
    double x, y;
    view->PixelToWorld(s->cursorPixel[0], s->cursorPixel[1], &x, &y);
    // Below the plot's rows or on the caption lines anything is near enough.
    const int32_t captions = view->PlotHeight() - 2 * view->FontHeight();
    const bool near = s->cursorPixel[1] < std::min(192, captions);
    CasRef picked(Pick(view, x, y, near ? view->PickTolerance() : 1e300, nullptr, nullptr, false));
  }
  CasRef candidates(view->SelectedFigures(false, false));
  GeoChooseFromList(GeoListChooserData(GeoObjectChosen, candidates.get(), TEXT_CHOOSE_OBJECT), -1, -1);
}

void GeoObjectChosen(const void* chosen, int32_t index) {
  GeometryState* s = CurrentState();
  CGeoPlot* view = OpenedGeoPlot();
  if (!s || !view || index < 0 || !chosen) return;
  void* out = nullptr;
  if (CasGeoEvaluate(chosen, 1, true, &out) != 0) return;
  CasRef value(out);
  double x, y;
  const bool point = CasGeoPointCoordinates(value.get(), &x, &y);
  (void)x, (void)y;
  const bool slider = CasGeoIsSlider(value.get());
  // Other figures are turned down before anything is cancelled, so choosing one leaves the current
  // state as it was.
  if (!point && !slider) return;
  view->CancelConstruction();
  if (!view->StartDrag(chosen)) return;
  // Set only once the drag has started, since this bit makes the next Enter end a move.
  s->plotFlags |= 1u;
  if (slider && view->sliderRow != 0) {
    // The cursor on the slider's scale at its value.
    CasRef definition(CasVectorElement(s->definitions, s->currentFigure));
    CasRef e(CasGeoPart(definition.get(), 0));
    CasRef parameter(CasGeoPart(e.get(), 1));
    double a = 0, b = 1, v = 0, im = 0;
    CasRef evaluated;
    void* pv = nullptr;
    if (CasGeoEvaluate(parameter.get(), 1, true, &pv) == 0) evaluated.Reset(pv);
    if (evaluated && CasGeoComplexOf(evaluated.get(), &v, &im) && CasGeoIntervalOf(view->dragCarrierValue.get(), &a, &b) &&
        b != a) {
      // The share of the interval, counted in steps: v = 5 on 0 to 10 with a resolution of 0.01
      // gives 0.5 / 0.01 = 50 pixels right of GEO_SLIDER_LEFT. The test b != a above keeps the
      // division from being by zero.
      const double t = (v - a) / (b - a) / view->dragResolution;
      s->cursorPixel[0] = std::clamp(GEO_SLIDER_LEFT + int32_t(std::lround(t)), GEO_SLIDER_LEFT, GEO_SLIDER_RIGHT);
    }
    const int32_t h = view->FontHeight();
    // With a font height of 12 and row 2 this gives 13 × 2 + 12 - 5 = 33. It is set even when the
    // value could not be worked out.
    s->cursorPixel[1] = (h + 1) * view->sliderRow + h - 5;
  }
  // Taken after the slider has placed the cursor, so that the drag starts with anchor and cursor
  // together.
  s->anchorPixel[0] = s->cursorPixel[0];
  s->anchorPixel[1] = s->cursorPixel[1];
  if (const char16_t* move = GetLangString(TEXT_MOVE)) view->statusPrefix = move;
  view->Refresh();
}

}  // namespace geometry
