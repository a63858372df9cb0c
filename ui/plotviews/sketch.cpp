/*
 * Ties a plot window to its plot model: two axes turn values into pixels and back, and a cursor is
 * held both as a pixel and, in the model, as a traced value. Cursor moves pass through
 * SetCursorPixel, which may scroll the picture, clamps the result and, when asked to notify, packs
 * it into the calculator's trace word for RestoreCursor to read. A new range goes through
 * SetRange, which rebuilds the axes and then places the cursor again. A scroll either shifts
 * pixels and pans the axes or, for a move of a whole window or more, builds a new range. The
 * model's main sketch also writes its range back to the current application, after a scroll or
 * range change and on destruction.
 */
#include "ui/plotviews/sketch.h"

#include <cstdlib>
#include <cstring>

#include "core/calcstate.h"
#include "core/plotwindow.h"
#include "core/programs/appinstance.h"
#include "core/textwriter.h"
#include "numbers/bcdcheck.h"
#include "ui/display/desktop.h"
#include "ui/fonts/fontengine.h"
#include "ui/forms/dialog.h"
#include "ui/services/uilinks.h"
#include "ui/plotviews/caption.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/windows/recordstream.h"

namespace Grapher {

namespace {

// A null model counts as having no style bits, so the label of a frame-buffer sketch can be sized
// without a model.
uint32_t StyleOf(CPlotModel* model) { return model ? model->StyleFlags() : 0; }

// Compares representation, not numeric value: one number held with two different exponents counts
// as different. For the destructor that merely costs an extra store.
bool SameReal(const BcdReal& a, const BcdReal& b) {
  return a.kind == b.kind && a.exponent == b.exponent && a.mantissa == b.mantissa;
}

bool SameWindow(const PlotRangePair& a, const PlotRangePair& b) {
  return SameReal(a.x.min, b.x.min) && SameReal(a.x.max, b.x.max) && SameReal(a.y.min, b.y.min) &&
         SameReal(a.y.max, b.y.max);
}

// Both ends are inclusive, hence the width - 1 and height - 1 at the calls.
int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

// 0 before, 1 inside, 2 beyond.
int32_t PositionClass(int32_t v, int32_t last) { return v < 0 ? 0 : v > last ? 2 : 1; }

// The main plot window of the current model follows its activation: the caption it asked for,
// the plot view's input hook, and the model told either way.
int32_t OnSketchActivation(Cwindow* window, int32_t gaining) {
  // The downcast relies on this hook being installed by the CSketch constructor.
  auto* sketch = static_cast<CSketch*>(window);
  CPlotModel* model = gCalcState ? gCalcState->plotModel : nullptr;
  // A sketch that is not the current model's main one changes nothing here, yet still answers 1.
  if (!model || model != sketch->model || model->mainSketch != sketch) return 1;
  if (gaining) {
    if (model->caption && (model->caption->flags & WINDOW_REDRAW)) model->caption->update();
    gCalcState->plotInputHook = PlotViewInputHook;
  }
  model->OnViewEvent(gaining ? 1 : 0);
  return 1;
}

// A value that cannot be formatted becomes "?", which keeps the comma-separated fields of the dump
// in their places.
void WriteReal(Utf16TextWriter* sink, const BcdReal& value) {
  char16_t text[40];
  sink->AppendString(CalcState::FormatReal(gCalcState, &value, text, 40) ? text : u"?");
}

}  // namespace

CSketch::CSketch(const SketchRect& placement, CPlotModel* plotModel)
    : Cwindow(placement, placement.windowFlags), model(plotModel) {
  cursor = {width >> 1, height >> 1};
  InitAxes();
  focusHook = OnSketchActivation;
}

CSketch::~CSketch() {
  // A hook that someone else has put in place since construction is left alone.
  if (focusHook == OnSketchActivation) focusHook = nullptr;
  // IsMainWindow reads the model, so the model must outlive its sketch, and mainSketch must still
  // point here for the range to be written back.
  if (IsMainWindow() && gCalcState && gCalcState->currentApp) {
    PlotRangePair stored{}, current;
    CAppInstance::GetPlotRange(gCalcState->currentApp, &stored.x.min, &stored.x.max, &stored.y.min, &stored.y.max);
    BothWindows(&current);
    if (!SameWindow(stored, current)) StorePlotRange(gCalcState->currentApp, current);
  }
}

bool CSketch::IsMainWindow() const { return model && model->mainSketch == this; }

void CSketch::InitAxes() {
  PlotRangePair window{};
  if (gCalcState && gCalcState->currentApp)
    CAppInstance::GetPlotRange(gCalcState->currentApp, &window.x.min, &window.x.max, &window.y.min, &window.y.max);
  InitAxes(window);
}

void CSketch::InitAxes(const PlotRangePair& window) {
  // The right half of a split gets two extra columns on the left and three on the right: with a
  // width of 100 its x axis runs from pixel -2 to 102 instead of 0 to 99. ABCScroll repeats the -2
  // when it recentres, so the two must change together.
  const bool right = (flags & SKETCH_SPLIT_RIGHT) != 0, split = (flags & SKETCH_SPLIT) != 0;
  InitSketchAxis(&xAxis, window.x.min, window.x.max, right ? -2 : 0, width - 1 + (right ? 3 : 0),
                 split ? 0 : SKETCH_AXIS_SKIP_FIRST_PIXEL);
  InitSketchAxis(&yAxis, window.y.min, window.y.max, 0, height - 1,
                 SKETCH_AXIS_VERTICAL | (split ? SKETCH_AXIS_DOUBLED : 0));
}

void CSketch::BothWindows(PlotRangePair* out) const {
  CurrentWindow(&xAxis, &out->x);
  CurrentWindow(&yAxis, &out->y);
}

void CSketch::PointPixels(const BcdReal& x, const BcdReal& y, int32_t* column, int32_t* row) const {
  *column = ValueToPixel(&xAxis, x);
  *row = ValueToPixel(&yAxis, y);
}

// Packs the x code low and the y code high, the layout that PointX and PointY take apart.
uint32_t CSketch::PointCodes(const BcdReal& x, const BcdReal& y) const {
  return uint32_t(ValueToCode(&xAxis, x)) | uint32_t(ValueToCode(&yAxis, y)) << 16;
}

// Each coordinate is settled separately: a kept one stays at the stored pixel, while the other is
// worked out from the traced value if that is defined. The result is not clamped and may lie
// outside the window.
SketchPoint CSketch::CursorPixel() const {
  SketchPoint p = cursor;
  if (!(flags & SKETCH_CURSOR_COLUMN_KEPT) && !BcdIsUndefined(&model->traceX)) p.x = ValueToPixel(&xAxis, model->traceX);
  if (!(flags & SKETCH_CURSOR_ROW_KEPT) && !BcdIsUndefined(&model->traceY)) p.y = ValueToPixel(&yAxis, model->traceY);
  return p;
}

void CSketch::SetCursorPixel(SketchPoint from, int32_t x, int32_t y, int32_t notify) {
  SketchPoint target{x, y};
  // Any difference between from and the target is offered to ScrollBy; when it returns false the
  // cursor goes back to from. Passing the same point twice therefore skips scrolling altogether.
  if ((target.x != from.x || target.y != from.y) &&
      !ScrollBy(SketchPoint{target.x - from.x, target.y - from.y}, target))
    target = from;
  cursor = {Clamp(target.x, 0, width - 1), Clamp(target.y, 0, height - 1)};
  // Numbers the nine zones in and around the window row by row, from the target before clamping: 4
  // is inside. In a 100 by 60 window the target (-5, 20) gives 0 + 3 × 1 = 3, and (50, 70) gives 1
  // + 3 × 2 = 7.
  int32_t byPosition = PositionClass(target.x, width - 1) + 3 * PositionClass(target.y, height - 1);
  if (notify) {
    if (IsMainWindow() && !(flags & SKETCH_RESTORING_CURSOR) && gCalcState) {
      uint32_t& word = gCalcState->traceWord;
      // The old split bit, column and row are cleared before the new ones go in, and the masks
      // keep each field out of its neighbours. The split bit records which pixel scale the
      // position belongs to, for RestoreCursor to convert.
      word = (word & ~(TRACE_SAVED_SPLIT | TRACE_COLUMN_MASK | TRACE_ROW_MASK)) |
             ((flags & SKETCH_SPLIT) ? TRACE_SAVED_SPLIT : 0) |
             ((uint32_t(cursor.x) << TRACE_COLUMN_SHIFT) & TRACE_COLUMN_MASK) |
             ((uint32_t(cursor.y) << TRACE_ROW_SHIFT) & TRACE_ROW_MASK);
    }
    // A coordinate counts as kept if clamping left it unchanged and the model has a traced value
    // for it. One pushed back to the edge is not kept, so CursorPixel recomputes it from the
    // traced value.
    SetFlags(SKETCH_CURSOR_COLUMN_KEPT, cursor.x == target.x && !BcdIsUndefined(&model->traceX));
    SetFlags(SKETCH_CURSOR_ROW_KEPT, cursor.y == target.y && !BcdIsUndefined(&model->traceY));
  }
  const PlotModeHandler* handler = model->CurrentModeHandler();
  int32_t shape = handler->cursorShape ? handler->cursorShape(this, byPosition) : byPosition;
  // The handler receives the unclamped target, while PlaceCursor gets the clamped cursor.
  if (handler->cursorMoved) handler->cursorMoved(this, target);
  PlaceCursor(cursor, shape);
}

int32_t CSketch::CursorMoveTo(int32_t x, int32_t y, int32_t notify) {
  x = Clamp(x, 0, width - 1);
  y = Clamp(y, 0, height - 1);
  const SketchPoint before = cursor;
  // The model gets the values first, because SetCursorPixel looks at traceX and traceY when it
  // sets the kept flags.
  model->SetTracePointValues(PixelToValue(&xAxis, x), PixelToValue(&yAxis, y), this, notify);
  // A move from the clamped point itself: placing the cursor inside never scrolls the picture.
  SetCursorPixel(SketchPoint{x, y}, x, y, notify);
  return before.x != cursor.x || before.y != cursor.y ? 1 : 0;
}

void CSketch::RestoreCursor() {
  // Without a calculator state the word says that no row was saved, and the cursor stays where it
  // is.
  const uint32_t word = gCalcState ? gCalcState->traceWord : (TRACE_ROW_NONE << TRACE_ROW_SHIFT);
  SketchPoint point = cursor;
  int32_t row = int32_t((word & TRACE_ROW_MASK) >> TRACE_ROW_SHIFT);
  if (row != int32_t(TRACE_ROW_NONE)) {
    int32_t column = int32_t((word & TRACE_COLUMN_MASK) >> TRACE_COLUMN_SHIFT);
    const bool savedSplit = (word & TRACE_SAVED_SPLIT) != 0, split = (flags & SKETCH_SPLIT) != 0;
    // Converts between full-screen and split pixels. A split row 60 becomes 2 × 60 - 109 = 11, and
    // 11 goes back to (11 + 109) / 2 = 60. Halving drops the odd pixel, so column 45 returns as
    // 44. A split row below 55 comes out negative and is clamped later by CursorMoveTo.
    if (savedSplit && !split) {
      column *= 2;
      row = 2 * row - 109;
    } else if (!savedSplit && split) {
      column /= 2;
      row = (row + 109) / 2;
    }
    point = {column, row};
    if (!(flags & SKETCH_REINIT_AXES)) ClampPoint(&point);
  }
  // While tracing, notify is 0, so SetCursorPixel leaves the saved position and the kept flags
  // untouched.
  CursorMoveTo(point.x, point.y, (word & TRACE_ON) ? 0 : 1);
}

void CSketch::ClampPoint(SketchPoint* point) {
  // With anything in the model's list the point passes through unchanged.
  if (model->list.count != 0) return;
  point->x = Clamp(point->x, 0, width - 1);
  point->y = Clamp(point->y, 0, height - 1);
}

void CSketch::XRange(PlotRange* out) { model->SetupXRange(out); }
void CSketch::XStep(BcdReal* out) { model->SetupXStep(out); }

int32_t CSketch::GetTitle(char16_t* buffer, int32_t capacity) {
  if (!buffer || capacity < 1) return 1;
  Utf16TextWriter sink;
  sink.Init(buffer, capacity);
  model->PlotStateText(&sink);
  return 1;
}

int32_t CSketch::GetHelpTopic() { return model->PlotHelpTopic(); }

void CSketch::Paint() {
  Cwindow* focus = gDesktop ? gDesktop->GetFocus(0) : nullptr;
  // A dialog holding the focus suppresses the whole paint, overlay and plot alike.
  if (focus && focus != this && dynamic_cast<Cdialog*>(focus)) return;
  if (focus && focus == model->mainSketch && !IsPictureValid()) {
    if (model->WantsOverlay()) DrawOverlay(1);
    if (model->CrosshairAnimated()) ShowCrosshair(1);
    ShowCursor();
    model->RestartAnimation();
  }
  if (gDesktop) gDesktop->DropCaret();
  PaintPlot();
}

int32_t CSketch::OnText(WindowEvent* event) {
  if (gDesktop) gDesktop->DropCaret();
  BeforeInput(nullptr);
  Cwindow* entry = model->OpenModelView(14);
  if (!entry) {
    FlashUiError();
    return 1;
  }
  // The event that opened the entry view is handed on to it, so the first typed text is not lost.
  entry->OnText(event);
  return 1;
}

void CSketch::DrawCrosshair(uint32_t pattern) {
  const bool row = (flags & SKETCH_CURSOR_ROW_KEPT) != 0, column = (flags & SKETCH_CURSOR_COLUMN_KEPT) != 0;
  if (row) FillPattern(-4999, cursor.y, 9999, 1, pattern);
  if (!column) return;
  // The column is drawn in two pieces around the cursor's row, because the row line has already
  // covered the crossing pixel. With a pattern that inverts, a second fill would cancel the first
  // there.
  if (row) {
    FillPattern(cursor.x, cursor.y - 4999, 1, 4999, pattern);
    FillPattern(cursor.x, cursor.y + 1, 1, 4999, pattern);
  } else {
    FillPattern(cursor.x, -4999, 1, 9999, pattern);
  }
}

void CSketch::SetRange(const PlotWindowRecord& record) {
  // Stays set until the end of the method; while it is set, RestoreCursor skips ClampPoint.
  flags |= SKETCH_REINIT_AXES;
  const bool main = IsMainWindow();
  if (main && gCalcState) {
    if (record.flags & RANGE_FORGET_PREVIOUS) {
      gCalcState->previousWindow = PlotRangePair{};
    } else {
      // The stored form, which "Undo Zoom" applies again as it stands.
      BothWindows(&gCalcState->previousWindow);
    }
    if (gCalcState->currentApp) StorePlotRange(gCalcState->currentApp, record.window);
  }
  bool remembered = false;
  BcdReal keptX{}, keptY{};
  // While tracing without a defined traced point, the cursor pixel is the only record of the
  // position. It has to be turned into values before InitAxes replaces the axes, and back into
  // pixels afterwards.
  if (gCalcState && (gCalcState->traceWord & TRACE_ON) &&
      (BcdIsUndefined(&model->traceX) || BcdIsUndefined(&model->traceY))) {
    keptX = PixelToValue(&xAxis, cursor.x);
    keptY = PixelToValue(&yAxis, cursor.y);
    remembered = true;
  }
  InitAxes(record.window);
  MarkForRedraw();
  if (remembered) {
    int32_t column, row;
    PointPixels(keptX, keptY, &column, &row);
    SetCursorPixel(cursor, column, row, 1);
  }
  if (!main) {
    SketchPoint p = CursorPixel();
    SetCursorPixel(cursor, p.x, p.y, 0);
  } else {
    StartTrace(record.flags);
    if (gCalcState && (gCalcState->traceWord & TRACE_ON)) {
      TraceToCurrentX();
    } else {
      // The centre is the fallback: the cursor goes to the traced point if that is defined, lies
      // inside the window and the record does not ask for the centre.
      SketchPoint target{width >> 1, height >> 1};
      if (!(record.flags & RANGE_CURSOR_TO_CENTRE) && !BcdIsUndefined(&model->traceX) &&
          !BcdIsUndefined(&model->traceY)) {
        int32_t column, row;
        PointPixels(model->traceX, model->traceY, &column, &row);
        if (column >= 0 && column < width && row >= 0 && row < height) target = {column, row};
      }
      CursorMoveTo(target.x, target.y, 1);
    }
  }
  flags &= ~SKETCH_REINIT_AXES;
}

void CSketch::UpdateTrace() {
  if (!gCalcState) return;
  // The shift turns list entries into items: a count of 6 with a shift of 1 gives 3.
  const uint32_t items = uint32_t(model->list.count) >> model->list.PairShift();
  // The unsigned comparison also catches a negative index, and an empty list always takes this
  // branch, which turns tracing off.
  if (uint32_t(gCalcState->tracedCurve) >= items) {
    gCalcState->tracedCurve = 0;
    gCalcState->traceWord |= TRACE_ROW_MASK;
    gCalcState->lastTracedX = BcdReal{};
    if (items >= 1)
      gCalcState->traceWord |= TRACE_ON;
    else
      gCalcState->traceWord &= ~TRACE_ON;
  }
  // Also reached after the reset above, which clears lastTracedX so that tracing restarts at the
  // left end of the model's x range.
  if (BcdIsUndefined(&gCalcState->lastTracedX)) {
    PlotRange range;
    XRange(&range);
    gCalcState->lastTracedX = range.min;
  }
}

void CSketch::TraceToPoint(TapPoint* record) {
  TracePoint(record);
  if (BcdIsUndefined(&record->y)) FlashUiError();
  // The split-screen table follows the point once it has a cursor of its own.
}

// Finds no point: both coordinates come back undefined, which TraceToPoint answers with the error
// flash.
void CSketch::TracePoint(TapPoint* record) {
  record->x = BcdReal{};
  record->y = BcdReal{};
}

int32_t CSketch::SelectCurve(int32_t step) {
  if (model->StepItem(step)) {
    MoveTrace(0);
    return 1;
  }
  FlashUiError();
  return 0;
}

void CSketch::JumpToXMin() {
  PlotRange range;
  XRange(&range);
  // The target comes from the model's x range, not from the window's edge, so it can lie off
  // screen and make SetCursorPixel-style scrolling necessary; the row is unchanged.
  MoveCursorTo(SketchPoint{ValueToPixel(&xAxis, range.min), cursor.y});
}

void CSketch::JumpToXMax() {
  PlotRange range;
  XRange(&range);
  MoveCursorTo(SketchPoint{ValueToPixel(&xAxis, range.max), cursor.y});
}

int32_t CSketch::SelectCurveWithTable(int32_t step) {
  if (model->StepItem(step)) return 1;  // the table re-reads its columns once it has them
  FlashUiError();
  return 0;
}

// The slack of 80 lets short drags wander: up to dy = 10 any dx keeps the lock, while dy = 20
// needs a dx of at least 80.
bool CSketch::KeepsHorizontalLock(const DragDelta& drag) {
  return std::abs(drag.dx) >= 8 * std::abs(drag.dy) - 80;
}

bool CSketch::KeepsVerticalLock(const DragDelta& drag) {
  return std::abs(drag.dy) >= 8 * std::abs(drag.dx) - 80;
}

void CSketch::OnLongPress(SketchPoint point) {
  (void)point;
  FlashUiError();
}

namespace {

// The numbers must be well formed, and flags and limit must match the axis already built for this
// window. A zero scale is refused because it would map all values to one position.
bool AxisReadable(const SketchAxis& read, const SketchAxis& own) {
  for (const BcdReal* r : {&read.scale, &read.offset, &read.minimum, &read.maximum})
    if (!BcdIsWellFormed(r)) return false;
  return read.flags == own.flags && read.limit == own.limit && !BcdIsZero(&read.scale);
}

}  // namespace

void CSketch::SaveState(RecordStream* stream) {
  // Transfer overwrites the axes in place when reading, so the good ones are copied first.
  const SketchAxis ownX = xAxis, ownY = yAxis;
  RecordStream::Transfer(stream, sizeof(SketchAxis), &xAxis);
  RecordStream::Transfer(stream, sizeof(SketchAxis), &yAxis);
  RecordStream::TransferWord(stream, &cursor.x);
  RecordStream::TransferWord(stream, &cursor.y);
  if (stream->mode != STREAM_READ) return;
  // A damaged record (or one of another window) gives the axes of the plot setup back, and the
  // cursor stays inside the window.
  if (!AxisReadable(xAxis, ownX) || !AxisReadable(yAxis, ownY)) {
    // Both axes are restored even if just one is damaged, so x and y never come from different
    // sources.
    xAxis = ownX;
    yAxis = ownY;
  }
  cursor = {Clamp(cursor.x, 0, width - 1), Clamp(cursor.y, 0, height - 1)};
}

void CSketch::DebugDump(Utf16TextWriter* sink) {
  PlotRange x, y;
  EffectiveRange(&xAxis, SketchAxisSkip(&xAxis), &x);
  EffectiveRange(&yAxis, SketchAxisSkip(&yAxis), &y);
  sink->AppendString(u"cart:");
  WriteReal(sink, x.min);
  sink->AppendChar(u',');
  WriteReal(sink, x.max);
  sink->AppendChar(u',');
  WriteReal(sink, y.min);
  sink->AppendChar(u',');
  WriteReal(sink, y.max);
  sink->AppendString(u" curs:");
  sink->WriteInt(cursor.x);
  sink->AppendChar(u',');
  sink->WriteInt(cursor.y);
}

// ---- Scrolling ----

CSketch::ABCScroll::CPlotCover::CPlotCover(CSketch* sketch, int32_t dx, int32_t dy)
    : Cwindow(sketch, dx, dy, sketch->width, sketch->height) {}

CSketch::ABCScroll::ABCScroll(CSketch* sketch, SketchPoint move, SketchPoint to)
    : window(sketch), delta(move), target(to) {
  // A shift of a full width or height leaves no old pixels to reuse. At width 100, a move of 99
  // still keeps one column, while 100 needs a new range.
  fullX = std::abs(delta.x) >= window->width;
  fullY = std::abs(delta.y) >= window->height;
  full = fullX || fullY;
  forced = window->TracesByColumn();
  if (full) {
    const int32_t split = (window->flags & SKETCH_SPLIT) ? 1 : 0;
    PlotRangePair visible;
    // Both axes are shifted even if only one is full, since the other must still follow its part
    // of the move.
    RangeShifted(&window->xAxis, delta.x, &visible.x);
    RangeShifted(&window->yAxis, delta.y, &visible.y);
    if (fullX) {
      const int32_t first = (window->flags & SKETCH_SPLIT_RIGHT) ? -2 : 0;
      RecentreRange(&window->xAxis, target.x - first, window->model->traceX, &visible.x);
    }
    // Rows count downwards while y values grow upwards, so the target row is taken from the axis
    // span.
    if (fullY)
      RecentreRange(&window->yAxis, SketchAxisSpan(&window->yAxis) - target.y, window->model->traceY, &visible.y);
    PlotRangePairDerive(&newWindow, &visible, split);
    // Only a recentred axis is checked. A failure makes Run return false before it has touched the
    // pixels or the axes.
    if (fullX && CheckXRange(&newWindow.x, split) != 0) valid = false;
    if (fullY && CheckYRange(&newWindow.y, split) != 0) valid = false;
  }
  if (valid) decorationFlags = window->model->DecorationFlags();
}

bool CSketch::ABCScroll::Run() {
  if (!valid) return false;
  if (full) {
    window->InitAxes(newWindow);
  } else {
    MovePixels(delta.x, delta.y);
    // The pan adds up over successive scrolls and must match the pixels just moved, or newly drawn
    // strips would not line up with the old picture.
    window->xAxis.pan += delta.x;
    window->yAxis.pan += delta.y;
  }
  // Built at the shifted position with the sketch's own size, the cover has to exist for as long
  // as DrawStrips works with it.
  auto* cover = new CPlotCover(window, delta.x, delta.y);
  DrawStrips(cover);
  delete cover;
  if (window->IsMainWindow() && gCalcState && gCalcState->currentApp) {
    // Written in the stored form, so that Xmin..Ymax do not creep by a pixel each scroll.
    PlotRangePair current;
    window->BothWindows(&current);
    StorePlotRange(gCalcState->currentApp, current);
  }
  return true;
}

// ---- The frame-buffer base ----

int32_t SketchLabelHeight(uint32_t styleFlags) {
  // Two pixels are added to the line height, so a line of 10 gives a label of 12.
  return GetLineHeight((styleFlags & PLOT_STYLE_SMALL_LABELS) ? 0 : 2) + 2;
}

// The label takes its height from the style flags at construction; the constructor parameter is
// used, so a null model is accepted here by StyleOf.
ABCFramebufferSketch::ABCFramebufferSketch(const SketchRect& placement, CPlotModel* plotModel)
    : CSketch(placement, plotModel), marker(this), label(SKETCH_LABEL_WIDTH, SketchLabelHeight(StyleOf(plotModel))) {}

}  // namespace Grapher
