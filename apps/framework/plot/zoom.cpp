/*
 * Computes new windows for the plot views from the zoom factors, a preset, the previous window or
 * a drawn box, and hands them to ApplyPlotWindow. A menu pick goes from row to action number in
 * ZoomMenuAction and on to RunZoomAction, which picks the computation. The box zoom takes two
 * presses of OK: the first fixes a corner, the second turns the box into a window. The model's
 * toolArea is shared: it holds the menu's app entries after PrepareZoomMenu and the two boxes
 * after StartBoxZoom, so a row must be resolved to its action before the box zoom starts.
 */
#include "apps/framework/plot/zoom.h"
#include "apps/framework/plot/zoomfactors.h"

#include <algorithm>
#include <cstring>

#include "apps/framework/plot/analysistools.h"
#include "apps/framework/plot/plotmenu.h"
#include "apps/framework/plotsetup.h"
#include "core/calcstate.h"
#include "core/langtext.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "core/uishared/chooseitem.h"
#include "numbers/plotpixels.h"
#include "numbers/roundedops.h"
#include "ui/choosers/chooser.h"
#include "ui/choosers/chooserflags.h"
#include "ui/choosers/choosers.h"
#include "ui/choosers/listrow.h"
#include "numbers/valueconversions.h"
#include "numbers/values.h"
#include "ui/menubar/menubar.h"
#include "ui/plotviews/caption.h"
#include "ui/plotviews/curvesamplers.h"
#include "ui/plotviews/plotmodehandlers.h"
#include "ui/plotviews/plotmodelmenu.h"
#include "ui/services/uilinks.h"
#include "ui/windows/recordstream.h"

namespace Grapher {

static_assert(sizeof(BoxZoomState) == 40);

namespace {

using rounded::Add;
using rounded::Div;
using rounded::Mul;
using rounded::Sub;

constexpr uint32_t TEXT_SELECT_CORNER = 1093, TEXT_SELECT_OPPOSITE = 1094;
// Indexed by action 0-8. For example 0x0B is ZOOM_IN with X and Y, 0x11 is ZOOM_OUT with X alone,
// and 0x22 is ZOOM_SQUARE with Y and no factor. Entry 1 only keeps the index aligned, since action
// 1 starts the box zoom.
constexpr uint32_t kModes[9] = {ZOOM_CENTER_ON, 0, 0x0B, 0x13, 0x09, 0x11, 0x0A, 0x12, 0x22};
constexpr uint32_t kTexts[ZOOM_ACTION_COUNT] = {727, 728, 729, 730, 731, 732, 733, 734,
                                                735, 736, 737, 738, 739, 740, 741};
constexpr uint32_t ROW_PLAIN = 5, ROW_DRAWN = 1;

CPlotModel* Model() { return gCalcState ? gCalcState->plotModel : nullptr; }

BcdReal Int(int32_t n) { return IntToBcdValue(n); }

BcdReal SetupReal(uint32_t word) {
  if (!gCalcState || !gCalcState->currentApp) return Int(1);
  return StateReal(CAppInstance::State(gCalcState->currentApp), word);
}

// Rounded to 12 digits; a magnitude that reaches 9.99999999999E499 (where the rounded operations
// clamp an overflow) becomes the infinity of its sign. Applied to the products too, so that an
// overflow on the way is not lost.
BcdReal Rounded(const BcdReal& x) {
  BcdReal r = BcdRoundOrInfinity(&x);
  if (BcdIsFinite(&r) && r.exponent >= BCD_USER_EXPONENT_MAX && r.mantissa >= BCD_NINES_12) {
    r.kind = r.kind > 0 ? BCD_KIND_PLUS_INFINITY : BCD_KIND_MINUS_INFINITY;
    r.exponent = BCD_USER_EXPONENT_MAX;
    r.mantissa = BCD_NINES_12;
  }
  return r;
}

BcdReal Width(const SketchAxis& axis) { return Sub(axis.maximum, axis.minimum); }

// The centre value of an axis: the trace value on the pixel grid, the cursor's, or the middle's.
BcdReal Centre(const SketchAxis* axis, bool centreOn, const BcdReal& trace, int32_t cursorPixel, int32_t middle) {
  BcdReal m;
  if (centreOn && !BcdIsUndefined(&trace))
    SnapToPixel(&m, axis, &trace);
  else
    m = PixelToValue(axis, centreOn ? cursorPixel : middle);
  return Rounded(m);
}

// The zoom menu's app entries: their count and action table from PrepareZoomMenu's record.
uint16_t AppEntryCount(const CPlotModel* model) {
  uint16_t n = 0;
  std::memcpy(&n, model->toolArea, sizeof n);
  return n;
}
const uint32_t* AppEntryActions(const CPlotModel* model) {
  const uint32_t* actions = nullptr;
  std::memcpy(&actions, model->toolArea + 8, sizeof actions);
  return actions;
}

int32_t ApplyPreset(CPlotModel* model, int32_t action) {
  CSketch* main = model->mainSketch;
  if (!main) return 1;
  PlotRangePair w;
  PlotRange x, y;
  // Both axes start from the current window, so action 12, which sets only X, leaves Y as it was.
  CurrentWindow(&main->xAxis, &x);
  CurrentWindow(&main->yAxis, &y);
  w.x = x;
  w.y = y;
  if (action == 11) {
    PlotRangeDefaultsWide(&w);  // x ±15.9, y ±10.9
  } else if (action == 12) {
    w.x = {Int(-159), Int(159)};
  } else {
    PlotRangeDefaultsForAngleMode(&w);  // x by the angle mode, y ±10.9
  }
  return model->ApplyPlotWindow(w, 0);
}

// ---- Box zoom ----

BoxZoomState* Boxes(CPlotModel* model) { return reinterpret_cast<BoxZoomState*>(model->toolArea); }

// The corners may come in any order, and both belong to the box: x1 = 10 and x2 = 4 give x = 4 and
// width 7. Equal corners still give width 1, so an empty box is recognised by its corners and not
// by its width.
WindowGeometry Normalised(const ZoomBox& b) {
  const int32_t x1 = std::min(b.x1, b.x2), x2 = std::max(b.x1, b.x2);
  const int32_t y1 = std::min(b.y1, b.y2), y2 = std::max(b.y1, b.y2);
  return WindowGeometry{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

bool gOkOffered = false;
void OfferOk(bool offered) {
  gOkOffered = offered;
  if (Cmenu* bar = MenuBar()) bar->MarkForRedraw();
}

ZoomBox* BoxOf(CPlotModel* model, CSketch* window) {
  return window == model->secondSketch ? &Boxes(model)->second : &Boxes(model)->main;
}

// The old rectangle is taken before the moving corner is overwritten, because MoveBox needs both.
// Until the first corner is fixed (phase 1) the corner only follows the cursor and no box is
// moved. Only the main window's box decides whether OK is offered, and it needs an extent in both
// directions.
void BoxCursorMoved(CSketch* window, SketchPoint target) {
  CPlotModel* model = window->model;
  ZoomBox* box = BoxOf(model, window);
  const WindowGeometry from = Normalised(*box);
  box->x2 = target.x;
  box->y2 = target.y;
  if (box->phase != 1) return;
  window->MoveBox(from, Normalised(*box));
  if (window == model->mainSketch) OfferOk(box->x1 != box->x2 && box->y1 != box->y2);
}

void BoxRepainted(CSketch* window) { window->ShowBox(1, BoxOf(window->model, window)); }
void BoxBeforeScroll(CSketch* window) { window->ShowBox(0, BoxOf(window->model, window)); }
void BoxAfterScroll(CSketch* window, SketchPoint delta, bool) {
  ZoomBox* box = BoxOf(window->model, window);
  box->x1 += delta.x;
  box->x2 += delta.x;
  box->y1 += delta.y;
  box->y2 += delta.y;
  window->ShowBox(1, box);
}

void FirstCorner(CPlotModel* model) {
  for (CSketch* w : {model->mainSketch, model->secondSketch}) {
    if (!w) continue;
    ZoomBox* box = BoxOf(model, w);
    box->phase = 1;
    box->x1 = box->x2 = w->cursor.x;
    box->y1 = box->y2 = w->cursor.y;
    w->ShowBox(1, box);
  }
  if (model->caption) {
    model->caption->SetMessage(TEXT_SELECT_OPPOSITE);
    model->caption->MarkForRedraw();
  }
  OfferOk(false);
}

// Serves both directions: when writing, the copy goes out and nothing else happens. When reading,
// the tool is started afresh, and only a record with a fixed first corner goes on to the second
// stage. The boxes FirstCorner drew at the cursor are taken down before the stored corners replace
// them.
void BoxState(CPlotModel* model, RecordStream* stream) {
  BoxZoomState state = *Boxes(model);
  RecordStream::Transfer(stream, sizeof state, &state);
  if (stream->mode != STREAM_READ || RecordStreamFailed(*stream)) return;
  StartBoxZoom(model);
  if (state.main.phase != 1) return;
  FirstCorner(model);
  model->ShowBoxOnWindows(0);
  // A damaged record cannot put a corner outside its window.
  for (CSketch* w : {model->mainSketch, model->secondSketch}) {
    ZoomBox* box = w == model->secondSketch ? &state.second : &state.main;
    if (!w) continue;
    box->phase = 1;
    box->x1 = std::clamp(box->x1, 0, w->width - 1);
    box->x2 = std::clamp(box->x2, 0, w->width - 1);
    box->y1 = std::clamp(box->y1, 0, w->height - 1);
    box->y2 = std::clamp(box->y2, 0, w->height - 1);
  }
  *Boxes(model) = state;
  for (CSketch* w : {model->mainSketch, model->secondSketch})
    if (w) w->ShowBox(1, BoxOf(model, w));
  OfferOk(state.main.x1 != state.main.x2 && state.main.y1 != state.main.y2);
}

// The mode is told by the address of its handler in kPlotModeHandlers; in other modes OK does
// nothing here.
void PressOk() {
  CPlotModel* m = Model();
  if (!m) return;
  if (m->modeHandler == &kPlotModeHandlers[MODE_BOX_ZOOM])
    BoxZoomOk(m);
  else if (m->modeHandler == &kPlotModeHandlers[MODE_AREA])
    SignedAreaOk(m);
}

// ---- The zoom menu chooser ----

// Rows 2-7 draw the factor(s) they use after their text, as list rows with a value.
int32_t DrawFactorRow(const TChooseItem*, CChoose2* chooser, int32_t x, int32_t y, int32_t width, int32_t height,
                      uint32_t paintFlags, int32_t index) {
  CPlotModel* m = Model();
  const int32_t action = m ? ZoomMenuAction(m, index) : -1;
  if (action < 2 || action > 7) return 0;
  const BcdReal xz = SetupReal(PLOT_XZOOM), yz = SetupReal(PLOT_YZOOM);
  CalcValue* first = action <= 3 ? BcdToObject(&xz, 0, 1) : nullptr;
  // A row with one factor passes it as the second value and leaves the first null: actions 4 and 5
  // show X, 6 and 7 show Y, while 2 and 3 show X and then Y.
  CalcValue* second = BcdToObject(action <= 3 || action >= 6 ? &yz : &xz, 0, 1);
  for (CalcValue* v : {first, second})
    if (v) ValueAddRef(v);
  ListRow row;
  InitListRow(&row, chooser, chooser->description, index, first, second);
  DrawListRow(&row, x, y, width, height, paintFlags);
  for (CalcValue* v : {first, second})
    if (v) ValueRelease(v);
  return 1;
}
const ChooseItemOps kFactorRowOps = [] {
  ChooseItemOps ops;
  ops.draw = DrawFactorRow;
  return ops;
}();

// ZoomRow returns a pointer to its entry, so the entries need static storage; one per action lets
// several rows be in use at once.
TChooseItem gZoomRows[ZOOM_ACTION_COUNT];

TChooseItem* ZoomRow(CChoose2*, int32_t index) {
  CPlotModel* m = Model();
  const int32_t action = m ? ZoomMenuAction(m, index) : -1;
  TChooseItem& e = gZoomRows[action >= 0 && action < ZOOM_ACTION_COUNT ? action : 0];
  e.item = ITEM_STRING | (action >= 0 && action < ZOOM_ACTION_COUNT ? kTexts[action] : 0) << ITEM_TEXT_ID_SHIFT;
  e.ops = action >= 2 && action <= 7 ? &kFactorRowOps : nullptr;
  return &e;
}
const TChooseItem kZoomChooser = [] {
  TChooseItem e;
  e.item = ITEM_LIST;
  e.getEntry = ZoomRow;
  e.getCount = [](CChoose2*, const TChooseItem*) -> int32_t {
    CPlotModel* m = Model();
    return m ? ZoomMenuItemCount(m) : 0;
  };
  return e;
}();
// A pick closes the chooser before its action: the chooser is gone when this answers.
int32_t ZoomChosen(CChoose2* chooser, int32_t code, intptr_t) {
  return RunZoomMenuAction(chooser, code, chooser->Selection()) == CHOOSE_PICK ? 0 : 1;
}
Cwindow* OpenZoomMenu(CPlotModel* model, int32_t row) {
  // The record must be filled before the chooser asks for its rows, since both their count and
  // their actions are read from it.
  PrepareZoomMenu(model);
  return CreateMenuChooser(&kZoomChooser, 0, ZoomChosen, row == PLOT_SUBFORM_NO_ROW ? 0 : row, nullptr, 0);
}

int32_t DirectZoom(CPlotModel* model, CSketch*, uint32_t mode) { return ZoomBy(model, mode); }

}  // namespace

const PlotSubForm kZoomSubForm{ZOOM_SUBFORM, nullptr, OpenZoomMenu};

// Each axis is rebuilt around a centre value m with a range r, shared out by the pixels on either
// side of the middle one. In an unsplit window 320 wide, W is 319, cx 160 and span 318, so X runs
// from m - r * 159 / 318 to m + r * 159 / 318. With r = 31.8 and a factor of 4, zooming in gives r
// = 7.95, which is m - 3.975 to m + 3.975.
void ComputeZoom(CSketch* w, ZoomWindowRecord* out, uint32_t mode) {
  CPlotModel* model = w->model;
  if (CPlotModel::PlotFlags() & PLOT_FLAG_RECENTER) mode |= ZOOM_CENTER_ON;
  const bool centreOn = (mode & ZOOM_CENTER_ON) != 0;
  const bool split = w->HasFlag(SKETCH_SPLIT) != 0;
  // b is the pixel that carries the X minimum: 1 in a whole window, 0 in a split one. Y has no
  // such offset.
  const BcdReal W = Int(w->width - 1), H = Int(w->height - 1), b = Int(split ? 0 : 1);
  const BcdReal span = Sub(W, b);
  *out = ZoomWindowRecord{};
  PlotRange current;
  CurrentWindow(&w->xAxis, &current);
  out->window.x = current;
  CurrentWindow(&w->yAxis, &current);
  out->window.y = current;
  const BcdReal traceX = model ? model->traceX : kBcdUndefined;
  const BcdReal traceY = model ? model->traceY : kBcdUndefined;
  // Centring alone also enters here: r then stays the present width and the window only shifts.
  if (mode & (ZOOM_X | ZOOM_CENTER_ON)) {
    const int32_t cx = w->width >> 1;
    const BcdReal m = Centre(&w->xAxis, centreOn, traceX, w->cursor.x, cx);
    BcdReal r = Width(w->xAxis);
    if (mode & ZOOM_X) {
      const BcdReal factor = SetupReal(PLOT_XZOOM);
      if (mode & ZOOM_IN) r = Div(r, factor);
      if (mode & ZOOM_OUT) r = Rounded(Mul(r, factor));
    }
    out->window.x.min = Rounded(Sub(m, Div(Rounded(Mul(r, Sub(Int(cx), b))), span)));
    out->window.x.max = Rounded(Add(m, Div(Rounded(Mul(r, Sub(W, Int(cx)))), span)));
  }
  if (mode & (ZOOM_Y | ZOOM_CENTER_ON)) {
    const int32_t cy = w->height >> 1;
    const BcdReal m = Centre(&w->yAxis, centreOn, traceY, w->cursor.y, cy);
    BcdReal r = Width(w->yAxis);
    if (mode & ZOOM_SQUARE) {
      // Gives Y the same value per pixel as X: with an X width of 31.8, span 318 and H 218 the Y
      // range is 21.8. A split window gets half of that.
      r = Div(Mul(Width(w->xAxis), H), span);
      if (split) r = Div(r, Int(2));
    }
    if (mode & ZOOM_Y) {
      const BcdReal factor = SetupReal(PLOT_YZOOM);
      if (mode & ZOOM_IN) r = Div(r, factor);
      if (mode & ZOOM_OUT) r = Rounded(Mul(r, factor));
    }
    out->window.y.min = Rounded(Sub(m, Div(Rounded(Mul(r, Int(cy))), H)));
    out->window.y.max = Rounded(Add(m, Div(Rounded(Mul(r, Sub(H, Int(cy)))), H)));
  }
}

int32_t ZoomBy(CPlotModel* model, uint32_t mode) {
  if (!model || !model->mainSketch) return 1;
  ZoomWindowRecord record;
  ComputeZoom(model->mainSketch, &record, mode);
  return model->ApplyPlotWindow(record.window, 0);
}

int32_t UndoZoom(CPlotModel* model) {
  if (!gCalcState || BcdIsUndefined(&gCalcState->previousWindow.x.min)) return 0;
  // A copy is passed, so the window being applied is not read from the calculator state during the
  // change.
  const PlotRangePair previous = gCalcState->previousWindow;
  return model->ApplyPlotWindow(previous, 0);
}

int32_t ZoomMenuItemCount(const CPlotModel* model) {
  return 11 + AppEntryCount(model) + ZoomMenuTrailingEntries(model);
}

// Relies on the record of PrepareZoomMenu. Rows 0-10 are their own action; with two app entries,
// rows 11 and 12 take actions[0] and actions[1], and a trailing row 13 gives the undo, 14. A row
// out of range gives -1.
int32_t ZoomMenuAction(const CPlotModel* model, int32_t row) {
  if (row < 0 || row >= ZoomMenuItemCount(model)) return -1;
  if (row <= 10) return row;
  const int32_t i = row - 11;
  const uint32_t* actions = AppEntryActions(model);
  if (i < AppEntryCount(model) && actions) return int32_t(actions[i]);
  return 14;
}

uint32_t ZoomMenuItem(const CPlotModel* model, int32_t row) {
  const int32_t action = ZoomMenuAction(model, row);
  if (action < 0 || action >= ZOOM_ACTION_COUNT) return 0;
  return kTexts[action] * 8 + (action >= 2 && action <= 7 ? ROW_DRAWN : ROW_PLAIN);
}

int32_t RunZoomMenuAction(CChoose2* chooser, int32_t event, int32_t row) {
  if (event != CHOOSE_PICK) return event;
  CPlotModel* model = Model();
  // The action is looked up before it runs, because starting the box zoom overwrites the toolArea
  // that the lookup reads.
  const int32_t action = model ? ZoomMenuAction(model, row) : -1;
  if (chooser) CloseChoosers(chooser);
  if (model && action >= 0) RunZoomAction(model, action);
  return event;
}

// Action 9 opens view 13, the Zoom Factors form, and flashes an error when the model does not open
// it. Actions 0 and 2-8 index kModes; numbers outside 0-14 do nothing.
void RunZoomAction(CPlotModel* model, int32_t action) {
  if (action == 1) {
    StartBoxZoom(model);
  } else if (action == 9) {
    if (!model->OpenModelView(13)) FlashUiError();
  } else if (action == 10) {
    model->AutoscaleAction();
  } else if (action >= 11 && action <= 13) {
    ApplyPreset(model, action);
  } else if (action == 14) {
    UndoZoom(model);
  } else if (action >= 0 && action <= 8) {
    ZoomBy(model, kModes[action]);
  }
}

// Starts in the stage before the first corner and overwrites toolArea, so the menu's app entries
// are gone until PrepareZoomMenu runs again. OK is offered at once because pressing it is what
// fixes the first corner.
void StartBoxZoom(CPlotModel* model) {
  model->modeHandler = &kPlotModeHandlers[MODE_BOX_ZOOM];
  *Boxes(model) = BoxZoomState{};
  for (CSketch* w : {model->mainSketch, model->secondSketch})
    if (w) {
      ZoomBox* box = BoxOf(model, w);
      box->x1 = box->x2 = w->cursor.x;
      box->y1 = box->y2 = w->cursor.y;
    }
  ShowBillboard(model, GetLangString(TEXT_SELECT_CORNER));
  OfferOk(true);
}

bool BoxZoomOffersOk() { return gOkOffered; }

void BoxZoomOk(CPlotModel* model) {
  ZoomBox& main = Boxes(model)->main;
  if (main.phase != 1) {
    FirstCorner(model);
    return;
  }
  CSketch* w = model->mainSketch;
  if (!w) return;
  // A box without extent in one direction would give a window with equal limits, so it is refused
  // and the tool stays active.
  if (main.x1 == main.x2 || main.y1 == main.y2) {
    FlashUiError();
    return;
  }
  if (model->secondSketch) {
    w->ShowBox(0, &main);
    model->secondSketch->HideBox(&Boxes(model)->second);
  } else {
    w->ShowBox(0, &main);
    w->HideBox(&main);
  }
  const WindowGeometry r = Normalised(main);
  PlotRangePair visible;
  visible.x.min = Rounded(PixelToValue(&w->xAxis, r.x));
  visible.x.max = Rounded(PixelToValue(&w->xAxis, r.x + r.width - 1));
  // Pixel rows grow downwards, so the box's bottom row gives the Y minimum. Corners (40, 30) and
  // (100, 90) give height 61; the minimum is read at row 90 and the maximum at row 30.
  visible.y.min = Rounded(PixelToValue(&w->yAxis, r.y + r.height - 1));
  visible.y.max = Rounded(PixelToValue(&w->yAxis, r.y));
  PlotRangePair stored;
  PlotRangePairDerive(&stored, &visible, model->IsSplit() ? 1 : 0);
  model->ExitTool();
  model->ApplyPlotWindow(stored, 1);
}

void InstallPlotZoom() {
  InstallPlotZoomBy(DirectZoom);
  InstallZoomFactorsView(&kZoomFactorsView);
  // Starts from the operations installed so far and replaces only those set here, so the others
  // stay in force.
  PlotToolOperations operations = PlotTools();
  operations.boxCursorMoved = BoxCursorMoved;
  operations.boxRepainted = BoxRepainted;
  operations.boxBeforeScroll = BoxBeforeScroll;
  operations.boxAfterScroll = BoxAfterScroll;
  operations.boxState = BoxState;
  operations.okOffered = BoxZoomOffersOk;
  operations.pressOk = PressOk;
  InstallPlotToolOperations(operations);
}

}  // namespace Grapher
