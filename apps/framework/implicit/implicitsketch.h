// The plot window of the relations: a layered sketch with one curve plane per relation, filled by
// the implicit plot engine from the model's plot timer. A definition change restarts its relation
// only, a new window resets the engine, a pan shifts it; the trace searches the relations near
// the cursor instead of following a function column by column.
#pragma once

#include <cstdint>

#include "apps/framework/implicit/implicitplotter.h"
#include "apps/framework/implicit/tracetask.h"
#include "apps/framework/plot/onionsketch.h"

struct RecordStream;

namespace Grapher {

class CImplicitPlotModel;

constexpr int32_t IMPLICIT_HIT_CHOOSER_INSET = 3;  // the chooser opens this far up and left
constexpr int32_t IMPLICIT_SPLIT_MARGIN = 2;
constexpr int32_t IMPLICIT_STEP_BAND = 4;          // band pixels per step of MoveTrace
constexpr int32_t IMPLICIT_INPUT_TIMER = 30;       // the event type that leaves a search running

class CImplicitSketch : public ABCOnionSketch {
 public:
  CImplicitSketch(const SketchRect& placement, CImplicitPlotModel* model);
  ~CImplicitSketch() override;

  int32_t Notify(void* record) override;  // BlitTo
  void SetRange(const PlotWindowRecord& record) override;
  void UpdateTrace() override;
  void ClampPoint(SketchPoint* point) override;
  void RetraceColumn() override;
  void TraceToX(TapPoint* record) override;
  int32_t OnTraceKey(PlotKeyRecord* key) override;
  void BeforeInput(WindowEvent* event) override;
  // A focused chooser that knows its current entry selects it again.
  int32_t OnCustomKey(WindowEvent* event) override;
  int32_t MoveTrace(int32_t n) override;
  int32_t SelectCurve(int32_t step) override;
  void OnLongPress(SketchPoint point) override;
  void SaveState(RecordStream* stream) override;
  void DrawCurves(const OnionStrips& strips) override;

  // The axis tables again (2 pixels of margin in a split screen's right window) and every
  // relation restarted; with refill the picture is reset and every plane filled with ones.
  void ResetPlotter(bool refill);
  void InvalidateRelation(int32_t i);
  void RegisterForRun(ImplicitDriver* driver);
  int32_t StartTraceSearch(SketchPoint point);
  // The plotter's relations from the model's programs (the plane count follows).
  void AttachRelations();
  CImplicitPlotModel* Model() const { return implicitModel; }
  bool RepaintPending() const { return (flags & WINDOW_REDRAW) != 0; }

  CImplicitPlotModel* implicitModel;  // forgotten when the model goes first
  ImplicitPlotter plotter;
  // The trace steps the arrows of the base handling run.
  int32_t StepHorizontally(int32_t step);
  int32_t StepVertically(int32_t step);
};

}  // namespace Grapher
