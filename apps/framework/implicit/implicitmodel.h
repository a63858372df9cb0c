// The implicit-plotter part of the relation plot model: one compiled interval program per
// relation, the plot timer that runs the engine of both plot windows, and the trace search task
// with its search starts along the axes. The app's model derives from it and supplies the task
// bodies, the relation chooser and its windows.
#pragma once

#include <cstdint>

#include "apps/framework/implicit/implicitplotter.h"
#include "apps/framework/implicit/tracetask.h"
#include "ui/plotviews/plotmodel.h"

struct IaProgram;

namespace Grapher {

class CImplicitSketch;

constexpr uint8_t IMPLICIT_TIMER_RUNNING = 0x1;
constexpr uint8_t IMPLICIT_RESTART_PENDING = 0x2;
constexpr uint32_t IMPLICIT_TIMER_PERIOD_MS = 20;
constexpr uint32_t IMPLICIT_SLICE_MS = 100;
constexpr uint32_t IMPLICIT_TRACE_SLICE_MS = 10;  // while a trace search still works
constexpr uint32_t IMPLICIT_TASK_MS = 30;
constexpr uint32_t IMPLICIT_PUBLISH_MS = 100;

// What StreamPopupState finds above the plot view.
constexpr int32_t POPUP_NONE = 0;
constexpr int32_t POPUP_SUBFORM_CHOOSER = 1;
constexpr int32_t POPUP_VIEW_FORM = 2;
constexpr int32_t POPUP_CHOOSER_SUBFORM = 12;

enum class SearchDirection { Horizontal, Vertical };

class CImplicitPlotModel : public CPlotModel {
 public:
  CImplicitPlotModel() = default;
  ~CImplicitPlotModel() override;

  // The traced relation is the core object's (−1 none).
  int32_t CurrentItem() override;
  int32_t SelectItem(int32_t index) override;
  CBaseCaption* CreateCaption(const BitmapTemplate& placement) override;
  // Back in the view: a trace restart asked for while it was away runs now.
  void OnViewEvent(int32_t active) override;
  // The list, then every relation's program.
  void RebuildList(const void* descriptor, uint32_t checkBits) override;

  // The app's: a new task of the small or the large variant (null when none can be made).
  virtual TraceTask* CreateTraceTask(bool small) = 0;
  // The app's relation chooser over the plot at the window point.
  virtual void OpenRelationChooser(CImplicitSketch* window, SketchPoint at) = 0;
  // While busy a long press only asks for the trace to restart.
  virtual bool IsBusy() { return traceTask != nullptr && !traceTask->stop; }
  // The redraw of the intersection menu (withIntersections 1 draws them: the app's).
  virtual void RedrawRelations(int32_t withIntersections);

  // Relation i's program from its definition, with the calculator's angle setting.
  virtual IaProgram* NewIaProgramForRelation(int32_t i);

  int32_t RelationCount() const { return list.count; }
  // The definition stored, relation i's program compiled again and its planes restarted.
  void SetRelation(int32_t i, CalcValue* definition);
  // A definition replaced from anywhere (the definition pop-up too) is drawn anew.
  void ReplaceItem(int32_t i, CalcValue* definition) override;
  // Relation i's program made again from its definition and its planes restarted.
  void RecompileRelation(int32_t i);
  // Every relation's program from the list's definitions (the old ones released).
  void CompileRelations();
  IaProgram* ProgramForTrace(uint32_t mode, int32_t relation);
  int32_t StartTraceTask(CImplicitSketch* window, const TraceTarget& point, int32_t width, int32_t height,
                         SketchPoint axisOffsets, int32_t kind, const TraceSearchArea* area = nullptr);
  // From the model's reference point of the window (the main one by default).
  int32_t SearchAlong(SearchDirection direction, int32_t n, CImplicitSketch* window = nullptr);
  int32_t TraceStepHorizontal(CImplicitSketch* window, int32_t step);
  int32_t TraceStepVertical(CImplicitSketch* window, int32_t step);
  // More work left.
  bool RunTraceTask(uint32_t limitMs);
  void StopTraceTask();
  static uint32_t GetTraceMode();
  static void SetTraceMode(uint32_t mode);
  // The relation's label and its definition text, cut to length units.
  void ItemText(char16_t* buffer, int32_t length, int32_t i);
  // The cursor of the main window to the point (values kept as given).
  void MoveTraceTo(const TraceTarget& point);

  // A step of the model's state save and load (read, measure, write): what lies directly above
  // the plot view in the chain from the focused window, as 4 bytes, then that window's own state.
  // On reading the kind is read back and answered; the caller opens the chooser again on 1.
  int32_t StreamPopupState(RecordStream* stream);

  // The plot timer: armed once, running until every relation is finished and no task works.
  void StartPlotTimer();
  void StopPlotTimer();
  static uint32_t PlotTimerTick(int32_t handle, uintptr_t argument);

  IaProgram* programs[IMPLICIT_MAX_RELATIONS] = {};
  TraceTask* traceTask = nullptr;
  CImplicitSketch* plotWindows[2] = {nullptr, nullptr};
  int32_t plotTimer = 0;
  uint8_t plotFlags = 0;
  uint16_t plotProgress = 0;

 private:
  void ReleasePrograms();
  // The window whose previous focus is a plot window, on the chain from the focus; null when none.
  Cwindow* PopupOverPlot();
};

}  // namespace Grapher
