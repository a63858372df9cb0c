/*
 * Ties the plot window to the implicit engine and to the model's trace search. Changes of range,
 * restored state or a redefined relation end in a restart of the plotter, which holds borrowed
 * program pointers taken from the model. Keys, taps and long presses become a cursor position plus
 * trace values and then a search or step run by the model, since the window does no searching
 * itself. The window, the model and the global calculator state point at each other, so
 * construction and destruction must keep those links in step. Most handlers do nothing useful
 * without a model and answer 0.
 */
#include "apps/framework/implicit/implicitsketch.h"

#include <algorithm>
#include <bit>
#include <cstdlib>

#include "apps/framework/implicit/implicitmodel.h"
#include "core/calcstate.h"
#include "core/eventloop/windowevent.h"
#include "eqw/views/intersectionitems.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/plotviews/pixelblock.h"
#include "ui/services/uilinks.h"
#include "ui/windows/keycodes.h"
#include "ui/windows/recordstream.h"

namespace Grapher {

namespace {

constexpr int32_t kLastTraceCode = 114;
// The sum is compared with the key code in OnTraceKey, so the shifted codes must keep this fixed
// distance from the plain ones.
constexpr int32_t kShiftedDirection = 51;  // a shifted cursor key's code is its direction + this

int32_t HookRelationCount(const void* sketch) {
  return static_cast<const CImplicitSketch*>(sketch)->plotter.relationCount;
}

// Labels are a single digit: function number 0 shows as 1, and number 9 wraps to 0.
int32_t HookRelationDigit(const void* sketch, int32_t index) {
  const CImplicitSketch* window = static_cast<const CImplicitSketch*>(sketch);
  return (window->model->list.FunctionNumber(index) + 1) % 10;
}

void HookRedraw(void* sketch, int32_t withIntersections) {
  CImplicitSketch* window = static_cast<CImplicitSketch*>(sketch);
  if (window->Model()) window->Model()->RedrawRelations(withIntersections);
}

BcdReal Rounded(BcdReal v) {
  BcdRound12(0, &v, 0);
  return v;
}

// OnTraceKey leaves any other key to the base class, so its switch may treat its default case as
// KEY_DOWN.
bool IsCursorDirection(int32_t d) { return d == KEY_UP || d == KEY_LEFT || d == KEY_RIGHT || d == KEY_DOWN; }

}  // namespace

// Registers the window in the model's left or right slot and in the calculator state, then points
// the shared sketch hooks at the functions above. AttachRelations has to run before ResetPlotter,
// which restarts the relations it finds attached. Nothing is refilled here, and a model without
// relations leaves the plotter unattached.
CImplicitSketch::CImplicitSketch(const SketchRect& placement, CImplicitPlotModel* plotModel)
    : ABCOnionSketch(placement, plotModel), implicitModel(plotModel) {
  if (implicitModel) implicitModel->plotWindows[(placement.windowFlags & SKETCH_SPLIT_RIGHT) ? 1 : 0] = this;
  if (gCalcState) gCalcState->plotSketch = this;
  PlotSketchHooks* hooks = MutablePlotSketchHooks();
  hooks->relationCount = HookRelationCount;
  hooks->relationDigit = HookRelationDigit;
  hooks->redraw = HookRedraw;
  if (plotModel && plotModel->list.count > 0) {
    AttachRelations();
    ResetPlotter(false);
  }
}

// Each link is cleared only if it still points here, because another window may have taken over
// the slot or the calculator state in the meantime.
CImplicitSketch::~CImplicitSketch() {
  ReleasePlotter(&plotter);
  if (implicitModel)
    for (CImplicitSketch*& w : implicitModel->plotWindows)
      if (w == this) w = nullptr;
  if (gCalcState && gCalcState->plotSketch == this) gCalcState->plotSketch = nullptr;
}

void CImplicitSketch::AttachRelations() {
  const int32_t n = implicitModel ? std::min<int32_t>(implicitModel->RelationCount(), IMPLICIT_MAX_RELATIONS) : 0;
  plotter.relationCount = n;
  // Entries past the relation count are set to null, so no program of a removed relation stays
  // reachable through the plotter.
  for (int32_t i = 0; i < IMPLICIT_MAX_RELATIONS; ++i)
    plotter.relations[i].program = i < n ? implicitModel->programs[i] : nullptr;
  if (onion.CurveCount() != n) onion.SetCurvePlanes(n);
}

int32_t CImplicitSketch::Notify(void* record) {
  auto* request = static_cast<PixelBlockRequest*>(record);
  if (!request || !request->transfer) return 0;
  // The planes are the picture: saved pixels are never drawn back, the engine recomputes them.
  if (request->transfer->mode == PIXELS_COUNT || request->transfer->mode == PIXELS_READ) {
    request->transfer->refused = 1;
    return 1;
  }
  // Any other transfer mode is answered by asking for a redraw instead of copying pixels.
  flags |= WINDOW_REDRAW;
  return 1;
}

void CImplicitSketch::SetRange(const PlotWindowRecord& record) {
  // The base handles the record first, because ResetPlotter builds its tables from the axes.
  ABCOnionSketch::SetRange(record);
  ResetPlotter(true);
}

void CImplicitSketch::UpdateTrace() {
  if (!gCalcState) return;
  const int32_t count = implicitModel ? implicitModel->RelationCount() : 0;
  // The unsigned casts test both bounds at once: with 3 relations a traced relation of -1 becomes
  // 4294967295 and fails. A valid relation with a nonzero trace mode is kept; otherwise the trace
  // state is reset below.
  if (uint32_t(gCalcState->tracedRelation) < uint32_t(count) && CImplicitPlotModel::GetTraceMode() != 0) return;
  gCalcState->tracedRelation = -1;
  for (uint32_t& w : gCalcState->traceSearch) w = 0;
  gCalcState->traceWord = (gCalcState->traceWord & ~TRACE_ON) | TRACE_ROW_MASK | (count > 0 ? TRACE_ON : 0);
  CImplicitPlotModel::SetTraceMode(0);
}

void CImplicitSketch::ClampPoint(SketchPoint* point) {
  // The inner max keeps the upper bound at 0 or more for a window of no width or height;
  // std::clamp requires the bounds in order.
  point->x = std::clamp(point->x, 0, std::max(width - 1, 0));
  point->y = std::clamp(point->y, 0, std::max(height - 1, 0));
}

// Only the focused window searches at once. Otherwise the request is left as a flag on the model.
void CImplicitSketch::RetraceColumn() {
  if (gDesktop && gDesktop->IsFocused(this)) {
    StartTraceSearch(cursor);
  } else if (implicitModel) {
    implicitModel->plotFlags |= IMPLICIT_RESTART_PENDING;
  }
}

void CImplicitSketch::TraceToX(TapPoint* record) {
  SketchPoint at{record->column, record->row};
  // A point of the other window: its values decide where it lies in this one.
  int32_t column = 0, row = 0;
  PointPixels(record->x, record->y, &column, &row);
  if (column != at.x || row != at.y) {
    at = {column, row};
    CursorMoveTo(at.x, at.y, 1);
  }
  StartTraceSearch(at);
}

// A shifted cursor key jumps to the window edge: left takes the range minimum and column 0, up
// takes the maximum and row 0, since rows count downward. The other coordinate keeps its traced
// value. Plain cursor keys go through the base and then get their repeat action chosen here.
int32_t CImplicitSketch::OnTraceKey(PlotKeyRecord* key) {
  const int32_t direction = key->base;
  if (key->code > kLastTraceCode || !IsCursorDirection(direction)) return ABCOnionSketch::OnTraceKey(key);
  if (key->code == direction + kShiftedDirection) {
    PlotRange xr, yr;
    EffectiveRange(&xAxis, SketchAxisSkip(&xAxis), &xr);
    EffectiveRange(&yAxis, SketchAxisSkip(&yAxis), &yr);
    SketchPoint at = cursor;
    BcdReal x = model->traceX, y = model->traceY;
    switch (direction) {
      case KEY_LEFT: x = xr.min, at.x = 0; break;
      case KEY_RIGHT: x = xr.max, at.x = width - 1; break;
      case KEY_UP: y = yr.max, at.y = 0; break;
      default: y = yr.min, at.y = height - 1; break;
    }
    // The model gets the exact edge values before the search starts, as StartTraceSearch only
    // works from the pixel.
    model->SetTracePointValues(x, y, this, 0);
    StartTraceSearch(at);
    return 1;
  }
  const int32_t answer = ABCOnionSketch::OnTraceKey(key);
  const uint32_t cls = TraceModeClass(CImplicitPlotModel::GetTraceMode());
  const bool stepHandlers = cls == 0 || cls == 2;
  const bool horizontal = direction == KEY_LEFT || direction == KEY_RIGHT;
  // Set after the base call, so this choice is the one that stands. Trace classes 0 and 2 step the
  // point through the model; the others search along or between relations.
  if (stepHandlers)
    repeatAction = horizontal ? static_cast<RepeatAction>(&CImplicitSketch::StepHorizontally)
                              : static_cast<RepeatAction>(&CImplicitSketch::StepVertically);
  else
    repeatAction = horizontal ? &CSketch::RepeatMoveTrace : &CSketch::SelectCurve;
  // Searches along a relation take whole steps: no slow start.
  if (!stepHandlers) accelerate = 1;
  return answer;
}

int32_t CImplicitSketch::StepHorizontally(int32_t step) {
  return implicitModel ? implicitModel->TraceStepHorizontal(this, step) : 0;
}

int32_t CImplicitSketch::StepVertically(int32_t step) {
  return implicitModel ? implicitModel->TraceStepVertical(this, step) : 0;
}

// Input interrupts a running search, and so does a null event; only the timer event lets it go on.
void CImplicitSketch::BeforeInput(WindowEvent* event) {
  if (event && event->type == IMPLICIT_INPUT_TIMER) return;
  if (implicitModel) implicitModel->StopTraceTask();
}

int32_t CImplicitSketch::OnCustomKey(WindowEvent*) {
  auto* chooser = gDesktop ? dynamic_cast<CChoose2*>(gDesktop->GetFocus(0)) : nullptr;
  if (!chooser || !chooser->selectionCallback) return 0;
  // The callback's answer is one above the index that SetSelection takes, so an answer of 1
  // selects entry 0.
  chooser->SetSelection(chooser->selectionCallback(chooser) - 1);
  chooser->flags |= WINDOW_REDRAW;
  return 1;
}

int32_t CImplicitSketch::MoveTrace(int32_t n) {
  return implicitModel ? implicitModel->SearchAlong(SearchDirection::Horizontal, n, this) : 0;
}

int32_t CImplicitSketch::SelectCurve(int32_t step) {
  return implicitModel ? implicitModel->SearchAlong(SearchDirection::Vertical, step, this) : 0;
}

void CImplicitSketch::OnLongPress(SketchPoint point) {
  if (!implicitModel) return;
  // One bit for each relation: 3 relations give 7. A shift by 32 would be undefined, hence the
  // separate case for a full word.
  const uint32_t relations = plotter.relationCount >= 32 ? ~0u : (1u << plotter.relationCount) - 1;
  const uint32_t hits = onion.HitTest(point.x, point.y) & relations;
  // With no curve or several under the point the choice is left to the user. A single hit goes on
  // to be traced directly.
  if (std::popcount(hits) != 1) {
    implicitModel->OpenRelationChooser(this, SketchPoint{point.x - IMPLICIT_HIT_CHOOSER_INSET,
                                                         point.y - IMPLICIT_HIT_CHOOSER_INSET});
    return;
  }
  // The index of the only set bit: hits of 4 mean relation 2.
  const int32_t relation = std::countr_zero(hits);
  CursorMoveTo(point.x, point.y, 0);
  model->SetTracePointValues(Rounded(PixelToValue(&xAxis, point.x)), Rounded(PixelToValue(&yAxis, point.y)), this, 1);
  implicitModel->SelectItem(relation);
  // A busy model cannot start tracing now, so the start is left pending in its flags.
  if (implicitModel->IsBusy())
    implicitModel->plotFlags |= IMPLICIT_RESTART_PENDING;
  else
    implicitModel->SetTracing(1, 0);
}

// Only reading brings in new state, so writing leaves the engine undisturbed.
void CImplicitSketch::SaveState(RecordStream* stream) {
  ABCOnionSketch::SaveState(stream);
  if (stream->mode == STREAM_READ) ResetPlotter(true);
}

void CImplicitSketch::DrawCurves(const OnionStrips& strips) { ShiftPlotter(&plotter, &xAxis, &yAxis, &onion, strips); }

// The axis tables are rebuilt before the relations restart, so that the new run works on the new
// tables.
void CImplicitSketch::ResetPlotter(bool refill) {
  const int32_t margin = (flags & SKETCH_SPLIT_RIGHT) ? IMPLICIT_SPLIT_MARGIN : 0;
  RebuildAxisTables(&plotter, &xAxis, &yAxis, &onion, margin);
  RestartAllRelations(&plotter, &onion);
  if (!refill) return;
  for (int32_t k = 0; k < onion.CurveCount(); ++k) onion.FillCurvePlane(k, 0xFF);
  MarkForRedraw();
  RenderDecorations();
}

// Fetches the program pointer again before restarting, because a changed definition may have a new
// program. An index outside the attached relations is ignored.
void CImplicitSketch::InvalidateRelation(int32_t i) {
  if (i < 0 || i >= plotter.relationCount) return;
  plotter.relations[i].program = implicitModel ? implicitModel->programs[i] : nullptr;
  RestartRelation(&plotter, &onion, i);
  onion.FillCurvePlane(i, 0xFF);
  MarkForRedraw();
  // Skipped when a whole repaint is already due, which covers every strip anyway.
  if (!WholeRepaintPending()) onion.InvalidateAll();
}

void CImplicitSketch::RegisterForRun(ImplicitDriver* driver) { RegisterPlotter(driver, &plotter); }

// The model gets the target as axis values along with the window size and both pans. Without a
// model no task starts and the answer is 0.
int32_t CImplicitSketch::StartTraceSearch(SketchPoint point) {
  if (!implicitModel) return 0;
  TraceTarget at{PixelToValue(&xAxis, point.x), PixelToValue(&yAxis, point.y)};
  return implicitModel->StartTraceTask(this, at, width, height, SketchPoint{xAxis.pan, yAxis.pan},
                                       TRACE_SEARCH_AT_POINT);
}

}  // namespace Grapher
