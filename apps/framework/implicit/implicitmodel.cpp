/*
 * Turns the relations of a plot into interval programs and works through plotting and trace
 * searches in short timer slices. A changed definition recompiles its program, invalidates that
 * relation in the plot windows and arms the plot timer. Trace requests from the step and search
 * methods meet in StartTraceTask, which sets up one task that the timer tick then advances along
 * with the engine. What the task finds goes through MoveTraceTo to the main window's cursor and
 * the trace values. The traced relation and the trace mode live in gCalcState, so without it there
 * is no traced relation and the mode reads as 0.
 */
#include "apps/framework/implicit/implicitmodel.h"

#include <cstdlib>

#include "apps/framework/implicit/iaprogram.h"
#include "apps/framework/implicit/implicitcaption.h"
#include "apps/framework/implicit/implicitsketch.h"
#include "apps/framework/implicit/relationconditions.h"
#include "apps/framework/implicit/searchranges.h"
#include "core/calcstate.h"
#include "core/power/power.h"
#include "core/textwriter.h"
#include "core/timers/timerlist.h"
#include "numbers/values.h"
#include "ui/choosers/chooser.h"
#include "ui/display/desktop.h"
#include "ui/forms/dialog.h"
#include "ui/windows/recordstream.h"
#include "ui/services/uilinks.h"

namespace Grapher {

namespace {

// Searches along an axis take the small task whatever the trace mode; a search at a point takes it
// only for mode class 3.
bool IsSmallVariant(int32_t kind, uint32_t cls) {
  return kind == TRACE_SEARCH_ALONG_X || kind == TRACE_SEARCH_ALONG_Y || (kind == TRACE_SEARCH_AT_POINT && cls == 3);
}

}  // namespace

CImplicitPlotModel::~CImplicitPlotModel() {
  // The timer holds this object as its argument, so it has to be gone before anything else is torn
  // down.
  StopPlotTimer();
  delete traceTask;
  traceTask = nullptr;
  // The windows go with the base's teardown; they must not reach back into this part.
  for (CImplicitSketch* w : plotWindows)
    if (w) {
      // Both the back pointer and the borrowed program pointers are cleared before ReleasePrograms
      // frees the programs, since the windows outlive this destructor body.
      w->implicitModel = nullptr;
      for (RelationPlot& r : w->plotter.relations) r.program = nullptr;
    }
  ReleasePrograms();
}

// Leaves each slot null, so a second call or a later recompile does not free a program twice.
void CImplicitPlotModel::ReleasePrograms() {
  for (IaProgram*& p : programs) {
    DeleteIaProgram(p);
    p = nullptr;
  }
}

int32_t CImplicitPlotModel::CurrentItem() { return gCalcState ? gCalcState->tracedRelation : -1; }

// Answers 1 only when the traced relation really changes; the same index, or no core state, gives
// 0 and no caption redraw.
int32_t CImplicitPlotModel::SelectItem(int32_t index) {
  if (!gCalcState || index == gCalcState->tracedRelation) return 0;
  gCalcState->tracedRelation = index;
  if (caption) caption->MarkForRedraw();
  return 1;
}

CBaseCaption* CImplicitPlotModel::CreateCaption(const BitmapTemplate& placement) {
  return new CImplicitCaption(placement, this);
}

void CImplicitPlotModel::OnViewEvent(int32_t active) {
  CImplicitSketch* main = plotWindows[0];
  if (!active || !(plotFlags & IMPLICIT_RESTART_PENDING) || !main) return;
  // The request is used up here even if tracing has since been switched off. With no main window
  // the check above returns first and the request stays pending.
  plotFlags &= uint8_t(~IMPLICIT_RESTART_PENDING);
  if (gCalcState && (gCalcState->traceWord & TRACE_ON)) main->StartTraceSearch(main->cursor);
}

void CImplicitPlotModel::RedrawRelations(int32_t withIntersections) {
  (void)withIntersections;
  for (CImplicitSketch* w : plotWindows)
    if (w) {
      w->onion.InvalidateAll();
      w->MarkForRedraw();
    }
}

void CImplicitPlotModel::RebuildList(const void* descriptor, uint32_t checkBits) {
  CPlotModel::RebuildList(descriptor, checkBits);
  CompileRelations();
}

// An index outside the list gives null, which is how a slot without a relation is emptied when it
// is recompiled.
IaProgram* CImplicitPlotModel::NewIaProgramForRelation(int32_t i) {
  return i >= 0 && i < list.count ? CompileExpression(list.definitions[i]) : nullptr;
}

void CImplicitPlotModel::CompileRelations() {
  // Releasing first also nulls the slots beyond the new list's end, which the loop below does not
  // visit.
  ReleasePrograms();
  for (int32_t i = 0; i < list.count && i < IMPLICIT_MAX_RELATIONS; ++i) programs[i] = NewIaProgramForRelation(i);
}

void CImplicitPlotModel::SetRelation(int32_t i, CalcValue* definition) {
  if (i < 0 || i >= IMPLICIT_MAX_RELATIONS) return;
  ReplaceItem(i, definition);
}

// The base must store the new definition first, because the recompile reads it back from the list.
void CImplicitPlotModel::ReplaceItem(int32_t i, CalcValue* definition) {
  CPlotModel::ReplaceItem(i, definition);
  RecompileRelation(i);
}

void CImplicitPlotModel::RecompileRelation(int32_t i) {
  if (i < 0 || i >= IMPLICIT_MAX_RELATIONS) return;
  DeleteIaProgram(programs[i]);
  programs[i] = NewIaProgramForRelation(i);
  // The windows are invalidated only after the new program is in its slot, and the timer is armed
  // last so that the redrawing has something to run it.
  for (CImplicitSketch* w : plotWindows)
    if (w) w->InvalidateRelation(i);
  StartPlotTimer();
}

// Builds the program a search in this mode needs; the caller owns it. Null means there is nothing
// to search for, and StartTraceTask reports that as an error.
IaProgram* CImplicitPlotModel::ProgramForTrace(uint32_t mode, int32_t relation) {
  // The unsigned comparison also rejects negative indexes: −1, the value for no traced relation,
  // becomes 4294967295 and fails the test.
  if (mode >= TRACE_MODE_NONE_FROM || uint32_t(relation) >= uint32_t(list.count)) return nullptr;
  CalcValue* traced = list.definitions[relation];
  if (!traced) return nullptr;
  switch (TraceModeClass(mode)) {
    case 1: return nullptr;
    case 4: {
      // In this class the mode carries the second relation's index as its offset from
      // TRACE_MODE_INTERSECTION, and the condition joins both definitions with AND.
      const int32_t other = int32_t(mode - TRACE_MODE_INTERSECTION);
      if (uint32_t(other) >= uint32_t(list.count) || !list.definitions[other]) return nullptr;
      return CompileCondition(MakeBinary(traced, BUILD_AND, list.definitions[other]));
    }
    // The bits above the low byte choose between the two tangent conditions: mode 0xA05 gives 10
    // and passes true, 0xB05 gives 11 and passes false.
    case 5: return BuildTangentCondition(traced, (mode >> 8) == 10);
    case 6: return BuildInflectionCondition(traced);
    default: return CompileExpression(traced);
  }
}

void CImplicitPlotModel::MoveTraceTo(const TraceTarget& point) {
  CImplicitSketch* window = plotWindows[0];
  if (window) {
    int32_t column = 0, row = 0;
    window->PointPixels(point.x, point.y, &column, &row);
    window->CursorMoveTo(column, row, 0);
  }
  // Stored after the cursor has moved, so the exact coordinates stand and not those of the pixel
  // the cursor landed on.
  SetTracePointValues(point.x, point.y, window, 1);
}

// Starts a search in one of three ways: it restarts the present task if mode, relation and variant
// all match, makes a new task around the old program if only the variant differs, or compiles a
// new program. Without a program or a task it flashes an error, moves the trace straight to the
// point and returns 0. A return of 1 means the search was started, not that anything was found.
int32_t CImplicitPlotModel::StartTraceTask(CImplicitSketch* window, const TraceTarget& point, int32_t width,
                                           int32_t height, SketchPoint axisOffsets, int32_t kind,
                                           const TraceSearchArea* area) {
  (void)axisOffsets;  // the window's axes carry the pan the task reads
  StopTraceTask();
  const uint32_t mode = GetTraceMode();
  const uint32_t cls = TraceModeClass(mode);
  const int32_t relation = CurrentItem();
  const uint8_t searchKind = cls == 2 ? 2 : 6;
  const uint8_t small = IsSmallVariant(kind, cls) ? 1 : 0;
  const uint8_t direction = (kind == TRACE_SEARCH_ALONG_X || mode == TRACE_MODE_HORIZONTAL) ? 1 : 0;
  const TraceSearchArea none{};
  if (!area) area = &none;
  if (traceTask && traceTask->mode == mode && traceTask->relation == relation && traceTask->small == small) {
    traceTask->mode = mode;
    traceTask->searchKind = searchKind;
    traceTask->direction = direction;
    traceTask->xRange = area->x;
    traceTask->yRange = area->y;
    traceTask->stop = 0;
    traceTask->Start(window, width, height);
    // The target is set after Start here and below, so the requested point replaces whatever Start
    // leaves there.
    traceTask->target = point;
    StartPlotTimer();
    return 1;
  }
  IaProgram* program = nullptr;
  if (traceTask && traceTask->mode == mode && traceTask->relation == relation) {
    program = traceTask->program;  // the search changes, the relation does not
    // Taken out of the old task before that is deleted, so the program survives to serve the new
    // one.
    traceTask->program = nullptr;
  } else {
    program = ProgramForTrace(mode, relation);
  }
  delete traceTask;
  traceTask = nullptr;
  if (!program) {
    FlashUiError();
    MoveTraceTo(point);
    return 0;
  }
  TraceTask* task = CreateTraceTask(small != 0);
  if (!task) {
    // No task has taken the program over yet, so it must be released here.
    DeleteIaProgram(program);
    FlashUiError();
    MoveTraceTo(point);
    return 0;
  }
  task->mode = mode;
  task->relation = relation;
  task->searchKind = searchKind;
  task->small = small;
  task->direction = direction;
  task->program = program;
  task->xRange = area->x;
  task->yRange = area->y;
  task->lastPublished = GetTickMs();
  traceTask = task;
  task->Start(window, width, height);
  task->target = point;
  TraceTarget found;
  // A result may be ready right after Start; it is then shown at once and the task is stopped
  // without waiting for a tick.
  if (task->HasResult(&found)) {
    MoveTraceTo(found);
    StopTraceTask();
  }
  StartPlotTimer();
  return 1;
}

int32_t CImplicitPlotModel::SearchAlong(SearchDirection direction, int32_t n, CImplicitSketch* window) {
  if (!window) window = plotWindows[0];
  if (!window) return 0;
  // The band's width depends on the size of the step and not its sign: n = −3 and n = 3 both give
  // three times IMPLICIT_STEP_BAND.
  const int32_t band = IMPLICIT_STEP_BAND * std::abs(n);
  TraceTarget target{traceX, traceY};
  TraceSearchArea area;
  const SketchPoint offsets{window->xAxis.pan, window->yAxis.pan};
  if (direction == SearchDirection::Horizontal) {
    // Only the coordinate along the search is moved and snapped; the other stays at the reference,
    // and the band limits the area across it.
    target.x = SnapToPixelStep(&window->xAxis, traceX, n);
    area.y = PixelBand(&window->yAxis, traceY, band);
    return StartTraceTask(window, target, 0, band, offsets, TRACE_SEARCH_ALONG_X, &area);
  }
  area.x = PixelBand(&window->xAxis, traceX, band);
  // The step is negated because y grows upward while rows grow downward.
  target.y = SnapToPixelStep(&window->yAxis, traceY, -n);
  return StartTraceTask(window, target, band, 0, offsets, TRACE_SEARCH_ALONG_Y, &area);
}

// Searches the part of the x axis on the step's side of the reference, within a range around the
// present y. The window must be given, as there is no fallback to the main one. In horizontal mode
// an x of zero is refused with an error flash.
int32_t CImplicitPlotModel::TraceStepHorizontal(CImplicitSketch* window, int32_t step) {
  if (GetTraceMode() == TRACE_MODE_HORIZONTAL && BcdIsZero(&traceX)) {
    FlashUiError();
    return 0;
  }
  TraceSearchArea area;
  area.x = step < 0 ? RangeBefore(&window->xAxis, traceX) : RangeBeyond(&window->xAxis, traceX);
  area.y = RangeAround(&window->yAxis, traceY);
  return StartTraceTask(window, TraceTarget{traceX, traceY}, window->width, window->height,
                        SketchPoint{window->xAxis.pan, window->yAxis.pan}, TRACE_SEARCH_AT_POINT, &area);
}

// The same search with the axes exchanged; here it is a y of zero in vertical mode that is
// refused.
int32_t CImplicitPlotModel::TraceStepVertical(CImplicitSketch* window, int32_t step) {
  if (GetTraceMode() == TRACE_MODE_VERTICAL && BcdIsZero(&traceY)) {
    FlashUiError();
    return 0;
  }
  TraceSearchArea area;
  // Rows grow downward: a step down searches below the reference.
  area.y = step > 0 ? RangeBefore(&window->yAxis, traceY) : RangeBeyond(&window->yAxis, traceY);
  area.x = RangeAround(&window->xAxis, traceX);
  return StartTraceTask(window, TraceTarget{traceX, traceY}, window->width, window->height,
                        SketchPoint{window->xAxis.pan, window->yAxis.pan}, TRACE_SEARCH_AT_POINT, &area);
}

bool CImplicitPlotModel::RunTraceTask(uint32_t limitMs) {
  TraceTask* task = traceTask;
  if (!task || task->stop) return false;
  const uint32_t start = GetTickMs();
  bool done = false;
  // The time is checked after a step, so at least one step runs however small the limit is, and a
  // long step can overrun it.
  while (!task->stop) {
    done = task->Step();
    if (done || GetTickMs() - start >= limitMs) break;
  }
  TraceTarget found;
  if (done) {
    if (task->HasResult(&found)) MoveTraceTo(found);
    StopTraceTask();
    return false;
  }
  const uint32_t now = GetTickMs();
  // Intermediate results are shown at most once per IMPLICIT_PUBLISH_MS. The unsigned difference
  // holds across a wrap of the tick count: from 0xFFFFFFF0 to 0x64 is 0x74, or 116 ms, so a result
  // is due.
  if (now - task->lastPublished >= IMPLICIT_PUBLISH_MS && task->TakeResult(&found)) {
    task->lastPublished = now;
    MoveTraceTo(found);
  }
  return !task->stop;
}

// Only marks the task. It stays allocated so that StartTraceTask can restart it or take over its
// program.
void CImplicitPlotModel::StopTraceTask() {
  if (traceTask) traceTask->stop = 1;
}

uint32_t CImplicitPlotModel::GetTraceMode() { return gCalcState ? gCalcState->traceMode : 0; }

void CImplicitPlotModel::SetTraceMode(uint32_t mode) {
  if (gCalcState) gCalcState->traceMode = mode;
}

void CImplicitPlotModel::ItemText(char16_t* buffer, int32_t length, int32_t i) {
  if (!buffer || length <= 0) return;
  Utf16TextWriter sink;
  sink.Init(buffer, length);
  ItemName(i, &sink);
  sink.AppendString(ItemDefinitionText(i));
}

// Walks from the focused window down the chain of previous focuses and returns the window directly
// above a plot window. A window that is its own predecessor ends the walk, which would otherwise
// not stop.
Cwindow* CImplicitPlotModel::PopupOverPlot() {
  if (!gDesktop) return nullptr;
  for (Cwindow* w = gDesktop->GetFocus(0); w; w = w->PreviousFocus()) {
    Cwindow* below = w->PreviousFocus();
    if (below && (below == plotWindows[0] || below == plotWindows[1])) return w;
    if (below == w) break;
  }
  return nullptr;
}

int32_t CImplicitPlotModel::StreamPopupState(RecordStream* stream) {
  int32_t kind = POPUP_NONE;
  Cwindow* popup = nullptr;
  // A popup is looked for only when measuring or writing; on reading, the kind comes from the
  // stream and the caller restores the window.
  if (stream->mode != STREAM_READ) {
    popup = PopupOverPlot();
    auto* form = dynamic_cast<Cdialog*>(popup);
    auto* chooser = dynamic_cast<CChoose2*>(popup);
    if (form && form->page && OpenFormKind(form->page) != 0)
      kind = POPUP_VIEW_FORM;
    else if (chooser && chooser == openSubFormWindow && openSubForm == POPUP_CHOOSER_SUBFORM)
      kind = POPUP_SUBFORM_CHOOSER;
  }
  RecordStream::TransferWord(stream, &kind);
  if (stream->mode == STREAM_READ) return kind;
  // The casts need no check, as each kind was set only after the matching dynamic_cast of this
  // same popup succeeded.
  if (kind == POPUP_VIEW_FORM) static_cast<Cdialog*>(popup)->SerializeState(stream);
  if (kind == POPUP_SUBFORM_CHOOSER) static_cast<CChoose2*>(popup)->ExchangeState(stream);
  return kind;
}

void CImplicitPlotModel::StartPlotTimer() {
  if ((plotFlags & IMPLICIT_TIMER_RUNNING) || !gTimerList) return;
  plotTimer = TimerList::Arm(gTimerList, IMPLICIT_TIMER_PERIOD_MS, PlotTimerTick, reinterpret_cast<uintptr_t>(this));
  // If arming fails the flag stays clear, so the next call tries again.
  if (plotTimer) plotFlags |= IMPLICIT_TIMER_RUNNING;
}

void CImplicitPlotModel::StopPlotTimer() {
  if (plotTimer && gTimerList) TimerList::KillAndClear(gTimerList, &plotTimer);
  plotTimer = 0;
  plotFlags &= uint8_t(~IMPLICIT_TIMER_RUNNING);
}

// One tick gives the trace search up to 30 ms and then the plotter 10 ms if the search goes on;
// with no search left to run, the plotter gets 100 ms.
uint32_t CImplicitPlotModel::PlotTimerTick(int32_t handle, uintptr_t argument) {
  auto* model = reinterpret_cast<CImplicitPlotModel*>(argument);
  if (gDesktop) gDesktop->HideCaret();
  uint32_t limit = IMPLICIT_SLICE_MS;
  bool searching = false;
  if (model->traceTask) {
    searching = model->RunTraceTask(IMPLICIT_TASK_MS);
    if (searching) limit = IMPLICIT_TRACE_SLICE_MS;
  }
  // This return comes before the timer is cancelled, so the entry and its flag stay as they are
  // and plotting is tried again on a later tick.
  for (CImplicitSketch* w : model->plotWindows)
    if (w && w->RepaintPending()) return 1;  // plotting waits for the repaint
  // Our own entry must not count as a timer that is due while the engine runs.
  if (gTimerList) TimerList::Cancel(gTimerList, handle);
  // Handle and flag are cleared before the engine runs; with the flag still set, StartPlotTimer
  // below would return at once and the remaining work would stall.
  model->plotTimer = 0;
  model->plotFlags &= uint8_t(~IMPLICIT_TIMER_RUNNING);
  ImplicitDriver driver;
  for (CImplicitSketch* w : model->plotWindows)
    if (w) w->RegisterForRun(&driver);
  const int32_t more = RunPlotter(&driver, &model->plotProgress, limit);
  if (more || searching) model->StartPlotTimer();
  return 1;
}

}  // namespace Grapher
