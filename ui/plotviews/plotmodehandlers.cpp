/*
 * Routes keys, taps and long presses on a plot window to the handler table of the active mode, and
 * builds those tables. A table set in the model wins; otherwise the trace flag and the model's
 * table choose one of three defaults. Keys that the active table declines go on to the default
 * one. The tool handlers do much of their work through one shared set of installed operations,
 * each tested before it is called, so a tool operation that is not installed is passed over.
 */
#include "ui/plotviews/plotmodehandlers.h"

#include "core/calcstate.h"
#include "ui/services/uilinks.h"
#include "ui/windows/keycodes.h"
#include "ui/windows/recordstream.h"

namespace Grapher {

namespace {

PlotToolOperations gTools;

constexpr int32_t ENTER_KEY = 30, VIEWS_KEY = 9;

bool IsEndKey(int32_t code) { return code == KEY_ESCAPE || code == KEY_ON; }
bool IsArrow(int32_t code) { return code == KEY_UP || code == KEY_LEFT || code == KEY_RIGHT || code == KEY_DOWN; }
// What the default handlers count as handled of a digit-direction answer.
bool Took(int32_t answer) { return answer != PAN_NOT_A_PAN_KEY && answer != PAN_MOVER_ARMED; }

bool Tracing() { return gCalcState && (gCalcState->traceWord & TRACE_ON); }

int32_t TraceShape(CSketch* window, int32_t byPosition) {
  // Without a defined trace x there is no traced point to mark, so the shape already chosen by
  // position stands.
  return BcdIsUndefined(&window->model->traceX) ? byPosition : CURSOR_SHAPE_TRACE;
}

// ---- Tables 0 to 2 ----

int32_t FreeKeys(CSketch* w, PlotKeyRecord* k) { return w->FreeCursorKeys(k); }
int32_t TraceKeys(CSketch* w, PlotKeyRecord* k) { return w->OnTraceKey(k); }
int32_t TableKeys(CSketch* w, PlotKeyRecord* k) { return w->TableTraceKeys(k); }
void FreeTap(CSketch* w, TapPoint* p) { w->MoveCursorTo(SketchPoint{p->column, p->row}); }
void TraceTap(CSketch* w, TapPoint* p) { w->TraceToX(p); }
void TableTap(CSketch* w, TapPoint* p) { w->TraceToPoint(p); }

// ---- 3: slope ----

int32_t SlopeKeys(CSketch* w, PlotKeyRecord* k) {
  // Other keys are declined, so RunModeKeys passes them to the default table and they work as they
  // do without the tool.
  if (!IsEndKey(k->code)) return 0;
  w->model->ExitTool();
  return 1;
}

void SlopeState(CPlotModel* model, RecordStream* stream) {
  // Nothing is read from or written to the stream here: a read restarts the slope tool on the
  // model, and a write stores nothing.
  if (stream->mode == STREAM_READ && gTools.restartSlope) gTools.restartSlope(model);
}

// ---- 4: signed area ----

void RemarkChanged(CPlotModel* model, int32_t answer) {
  // Only the two "changed" answers name a window; for other answers the pointer stays null and no
  // remark is made.
  CSketch* changed = answer == PAN_MAIN_CHANGED ? model->mainSketch : answer == PAN_SECOND_CHANGED ? model->secondSketch : nullptr;
  if (changed && gTools.areaRemark) gTools.areaRemark(changed);
}

int32_t AreaKeys(CSketch* w, PlotKeyRecord* k) {
  CPlotModel* model = w->model;
  if (IsEndKey(k->code)) {
    // The shading goes with a full redraw of both windows.
    for (CSketch* window : {model->mainSketch, model->secondSketch})
      if (window) window->MarkForRedraw();
    model->ExitTool();
    return 1;
  }
  // Enter is reported as handled even when no pressOk is installed, so it never falls through to
  // the default table.
  if (k->code == ENTER_KEY) {
    if (gTools.pressOk) gTools.pressOk();
    return 1;
  }
  // These codes must not reach DigitDirectionKeys; returning 0 hands them to the default table, so
  // that KEY_LEFT, for example, gets to OnTraceKey while a graph is traced without a table.
  switch (k->code) {
    case KEY_HELP: case KEY_LEFT: case KEY_RIGHT: case VIEWS_KEY: case 58: case 59: case 109: case 110:
      return 0;
    default:
      break;
  }
  const int32_t answer = w->DigitDirectionKeys(k);
  RemarkChanged(model, answer);
  return Took(answer) ? 1 : 0;
}

void AreaMoved(CSketch* w, SketchPoint target) {
  if (gTools.areaCursorMoved) gTools.areaCursorMoved(w, target);
}
void AreaShade(CSketch* w) {
  if (gTools.areaShade) gTools.areaShade(w);
}
void AreaBeforeScroll(CSketch* w, SketchPoint, bool) { AreaShade(w); }
void AreaAfterScroll(CSketch* w, SketchPoint delta, bool full) {
  if (gTools.areaAfterScroll) gTools.areaAfterScroll(w, delta, full);
}
void AreaState(CPlotModel* model, RecordStream* stream) {
  if (gTools.areaState) gTools.areaState(model, stream);
}

// ---- 5: box zoom ----

int32_t BoxKeys(CSketch* w, PlotKeyRecord* k) {
  // The model is offered these two keys first and the digit-direction keys second; if neither
  // takes the key, it goes on to the default table.
  if (k->code == KEY_HELP || k->code == VIEWS_KEY) {
    if (w->model->ModelKeys(k->event)) return 1;
    return Took(w->DigitDirectionKeys(k)) ? 1 : 0;
  }
  // This tool is left through CancelTool, where the slope and area tools use ExitTool.
  if (IsEndKey(k->code)) {
    w->model->CancelTool();
    return 1;
  }
  if (k->code == ENTER_KEY) {
    // A missing okOffered counts as OK not being offered. Enter then flashes an error, but it is
    // still handled and goes no further.
    if (gTools.okOffered && gTools.okOffered()) {
      if (gTools.pressOk) gTools.pressOk();
    } else {
      FlashUiError();
    }
    return 1;
  }
  // Called directly and not through the default table, so the free cursor gets the key first even
  // while tracing is on.
  return w->FreeCursorKeys(k);
}

void BoxMoved(CSketch* w, SketchPoint target) {
  if (gTools.boxCursorMoved) gTools.boxCursorMoved(w, target);
}
void BoxRepainted(CSketch* w) {
  if (gTools.boxRepainted) gTools.boxRepainted(w);
}
void BoxBeforeScroll(CSketch* w, SketchPoint, bool) {
  if (gTools.boxBeforeScroll) gTools.boxBeforeScroll(w);
}
void BoxAfterScroll(CSketch* w, SketchPoint delta, bool full) {
  if (gTools.boxAfterScroll) gTools.boxAfterScroll(w, delta, full);
}
void BoxState(CPlotModel* model, RecordStream* stream) {
  if (gTools.boxState) gTools.boxState(model, stream);
}

// ---- 6: analysis result ----

void EndResult(CPlotModel* model) {
  // An installed endResult replaces the plain ExitTool and does not run in addition to it.
  if (gTools.endResult)
    gTools.endResult(model);
  else
    model->ExitTool();
}

int32_t ResultKeys(CSketch* w, PlotKeyRecord* k) {
  CPlotModel* model = w->model;
  if (IsEndKey(k->code) || k->code == ENTER_KEY) {
    EndResult(model);
    return 1;
  }
  const int32_t answer = w->DigitDirectionKeys(k);
  // When the key changed one of the windows, the last traced x is set again before that window
  // traces to the current x, and only then is the table reread. The reread also happens when the
  // window pointer or the calculator state is null.
  if (answer == PAN_MAIN_CHANGED || answer == PAN_SECOND_CHANGED) {
    CSketch* changed = answer == PAN_MAIN_CHANGED ? model->mainSketch : model->secondSketch;
    if (changed && gCalcState) {
      model->SetLastTracedX(gCalcState->lastTracedX, 0);
      changed->TraceToCurrentX();
    }
    if (gTools.tableReread) gTools.tableReread(model);
  }
  if (Took(answer)) return 1;
  // The model sees only keys that are no pan keys at all; an armed mover skips it and goes
  // straight to the arrow test.
  if (answer == PAN_NOT_A_PAN_KEY && model->ModelKeys(k->event)) return 1;
  // An arrow that nothing took ends the display; the default table then moves with it.
  if (IsArrow(k->code)) EndResult(model);
  // Zero is returned even after EndResult, which is what lets the arrow that ended the display
  // also act in the default table.
  return 0;
}

void ResultTap(CSketch* w, TapPoint*) { EndResult(w->model); }
void ResultState(CPlotModel* model, RecordStream* stream) {
  if (gTools.resultState) gTools.resultState(model, stream);
}

// ---- 7: definition pop-up ----

bool PopupEditing(CPlotModel* model) { return gTools.popupEditing && gTools.popupEditing(model); }

void PopupTap(CSketch* w, TapPoint*) {
  // The flash does not stop the tap: the pop-up is closed and the view menu shown even during an
  // edit.
  if (PopupEditing(w->model)) FlashUiError();
  if (gTools.closePopup) gTools.closePopup(w->model);
  w->model->ShowViewMenu();
}
// A long press is refused only while the pop-up is being edited; with no popupEditing installed it
// is allowed.
bool PopupLongPress(CSketch* w) { return !PopupEditing(w->model); }
void PopupEnd(CPlotModel* model) {
  if (gTools.releasePopup) gTools.releasePopup(model);
}

PlotModeHandler Table(uint8_t index) {
  PlotModeHandler h;
  h.index = index;
  return h;
}

// Fills in only the members that a mode handles itself and leaves the others as PlotModeHandler
// initialises them. The dispatchers below test a member before calling it, so a mode can do
// without a keys, tap or longPress function.
PlotModeHandler MakeHandler(uint8_t index) {
  PlotModeHandler h = Table(index);
  switch (index) {
    case MODE_FREE_CURSOR:
      h.keys = FreeKeys;
      h.tap = FreeTap;
      break;
    case MODE_TRACE:
      h.cursorShape = TraceShape;
      h.keys = TraceKeys;
      h.tap = TraceTap;
      break;
    case MODE_TRACE_TABLE:
      h.cursorShape = TraceShape;
      h.keys = TableKeys;
      h.tap = TableTap;
      break;
    case MODE_SLOPE:
      h.cursorShape = TraceShape;
      h.keys = SlopeKeys;
      h.streamState = SlopeState;
      break;
    case MODE_AREA:
      h.keys = AreaKeys;
      h.cursorMoved = AreaMoved;
      h.repainted = AreaShade;
      h.beforeScroll = AreaBeforeScroll;
      h.afterScroll = AreaAfterScroll;
      h.streamState = AreaState;
      break;
    case MODE_BOX_ZOOM:
      h.keys = BoxKeys;
      h.cursorMoved = BoxMoved;
      h.repainted = BoxRepainted;
      h.beforeScroll = BoxBeforeScroll;
      h.afterScroll = BoxAfterScroll;
      h.streamState = BoxState;
      break;
    case MODE_RESULT:
      h.keys = ResultKeys;
      h.tap = ResultTap;
      h.streamState = ResultState;
      break;
    case MODE_DEFINITION_POPUP:
      h.tap = PopupTap;
      h.longPress = PopupLongPress;
      h.endTool = PopupEnd;
      break;
    default:
      break;
  }
  return h;
}

}  // namespace

// Each entry must stand at the position of its own index, because DefaultModeHandler picks entries
// by their MODE_ constants.
const PlotModeHandler kPlotModeHandlers[PLOT_MODE_COUNT] = {
    MakeHandler(0), MakeHandler(1), MakeHandler(2), MakeHandler(3),
    MakeHandler(4), MakeHandler(5), MakeHandler(6), MakeHandler(7),
};

// The tables hold functions that read gTools when they run, so a new set takes effect at once
// without rebuilding them. The whole set is replaced, including operations installed earlier.
void InstallPlotToolOperations(const PlotToolOperations& operations) { gTools = operations; }
const PlotToolOperations& PlotTools() { return gTools; }

const PlotModeHandler* DefaultModeHandler(const CSketch* window) {
  if (!Tracing()) return &kPlotModeHandlers[MODE_FREE_CURSOR];
  // A window without a model counts as having no table and gets the plain trace handler.
  return &kPlotModeHandlers[window->model && window->model->table ? MODE_TRACE_TABLE : MODE_TRACE];
}

const PlotModeHandler* ActiveModeHandler(const CSketch* window) {
  // A null modeHandler means that no tool is active, and the default table then serves as the
  // active one.
  const PlotModeHandler* h = window->model ? window->model->modeHandler : nullptr;
  return h ? h : DefaultModeHandler(window);
}

int32_t RunModeKeys(CSketch* window, PlotKeyRecord* key) {
  const PlotModeHandler* h = ActiveModeHandler(window);
  // Chosen before the active handler runs, so a handler that ends its tool and returns 0, as
  // ResultKeys does for an untaken arrow, does not change where the key goes next.
  const PlotModeHandler* fallback = DefaultModeHandler(window);
  // The comparison keeps a default table from being run twice for the same key when no tool is
  // active.
  if (h != fallback && h->keys && h->keys(window, key)) return 1;
  return fallback->keys ? fallback->keys(window, key) : 0;
}

void RunModeTap(CSketch* window, TapPoint* point) {
  const PlotModeHandler* h = ActiveModeHandler(window);
  // A tap handler returns nothing and so cannot decline: the default is used only when the active
  // table has no tap of its own, as opposed to keys, which can pass through both.
  if (!h->tap) h = DefaultModeHandler(window);
  if (h->tap) h->tap(window, point);
}

bool ModeAllowsLongPress(CSketch* window) {
  const PlotModeHandler* h = ActiveModeHandler(window);
  // A mode without a longPress function allows the press.
  return !h->longPress || h->longPress(window);
}

}  // namespace Grapher
