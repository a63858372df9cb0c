// The plot model of the relation app: the checked relations V1 … V0 drawn by the interval
// plotter, the trace kinds and their menus ("Tracing", the points of interest, the intersection
// partners, the traced relation), the point finders behind the trace searches, and the check
// that refuses a relation the plotter cannot draw.
#pragma once

#include <cstdint>

#include "apps/framework/implicit/implicitmodel.h"

struct CalcState;
struct SoftKeySet;

namespace implicitapp {

constexpr uint32_t IMPLICIT_APP_INDEX = 17;
constexpr int32_t IMPLICIT_PLOT_HELP = 77;
constexpr uint32_t TEXT_NO_OPEN_SENTENCES = 2273;  // "No open sentences checked."

// The trace kinds.
constexpr uint32_t KIND_INSIDE = 0;
constexpr uint32_t KIND_OFF = 512;
constexpr uint32_t KIND_EDGE = 1024;
constexpr uint32_t KIND_X_INTERCEPTS = 1536;
constexpr uint32_t KIND_Y_INTERCEPTS = 1792;
constexpr uint32_t KIND_INTERSECTION = 2048;
constexpr uint32_t KIND_HORIZONTAL_EXTREMA = 2560;
constexpr uint32_t KIND_VERTICAL_EXTREMA = 2816;
constexpr uint32_t KIND_INFLECTIONS = 3072;

// Menu kinds of the plot view.
constexpr int32_t MENU_TRACING = 5;
constexpr int32_t MENU_POINTS = 6;
constexpr int32_t MENU_INTERSECTIONS = 7;
constexpr int32_t MENU_SELECTION = 8;
constexpr int32_t MENU_CURVES = 9;

class ImplicitPlotModel : public Grapher::CImplicitPlotModel {
 public:
  ImplicitPlotModel() = default;
  ~ImplicitPlotModel() override;

  const char16_t* IndependentVariable() override { return u"X"; }
  void StoreIndependent() override {}
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override;
  Grapher::CTable* CreateTable(const BitmapTemplate& placement) override;
  void SetupXRange(PlotRange* out) override;
  void SetupXStep(BcdReal* out) override;
  int32_t PlotHelpTopic() override { return IMPLICIT_PLOT_HELP; }
  const FormPage* FormDescription(int32_t) override { return nullptr; }
  uint32_t NothingToPlotMessage() override { return TEXT_NO_OPEN_SENTENCES; }
  void RebuildList(const void* descriptor, uint32_t checkBits) override;
  void CheckPlottable(uint32_t startFlags) override;
  bool AcceptsDefinition(CalcValue* definition) override;
  int32_t SelectItem(int32_t index) override;
  void SetTracing(int32_t on, int32_t showCaption) override;
  const Grapher::PlotSubForm* SubForm(int32_t id) override;

  TraceTask* CreateTraceTask(bool small) override;
  void OpenRelationChooser(Grapher::CImplicitSketch* window, Grapher::SketchPoint at) override;

  // Relation i's definition replaced: it and every plotted relation that uses it are made again,
  // and the search in progress is dropped.
  void ReplaceItem(int32_t i, CalcValue* definition) override;

  // The kind of trace chosen, tracing on, and the cursor sent to a point of that kind.
  void TraceKind(uint32_t kind);

  uint8_t traceFlags = 0;
};

constexpr uint8_t TRACE_FLAG_ON = 0x1;
constexpr uint8_t TRACE_FLAG_DEFINITION_CHANGED = 0x2;  // since the cursor was last placed
constexpr int32_t RELATION_DEPENDENCY_DEPTH = 8;

// Whether the value uses relation slot (0 for V1 … 9 for V0), through other relations' definitions
// and user variables' values up to depth steps; what cannot be told counts as using it.
bool DependsOnRelation(int32_t slot, int32_t depth, const CalcValue* value);
// The relation traced, and tracing started; while the model is busy it only asks for a restart.
void SelectRelationAndTrace(ImplicitPlotModel* model, int32_t index);

// The trace kind adjusted for a newly traced relation a (previously traced: previous): Off
// kinds become Inside, an intersection with a itself becomes one with the previous relation.
uint32_t KindForTracedRelation(uint32_t kind, int32_t a, int32_t previous);
// "Tracing" chooser's marked row for a kind (tracing off: 0).
int32_t TracingRow(bool tracing, uint32_t kind);

// The message that refuses a relation the plotter cannot draw (0 when it is accepted); with a
// name or term in it, written into text.
uint32_t CheckRelation(const CalcValue* relation, char16_t* text, int32_t units);

// The soft-key rows: with and without relations, mode 0 (full) and 1 (split).
const SoftKeySet* ImplicitCaptionSet(uint32_t mode, bool relations);
void InstallImplicitPlotModel(CalcState* state, ImplicitPlotModel* model, uint32_t mode);

}  // namespace implicitapp
