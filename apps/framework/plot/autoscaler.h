// Autoscale: a progress window over the plot that asks the model to sample each chosen item,
// collects the extremes of the points, and the window they give applied to the plot (or written
// into the plot setup before the plot opens); degenerate results are reported.
#pragma once

#include <cstdint>

#include "numbers/plotranges.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/samplers.h"
#include "ui/windows/window.h"

struct AppViewEntry;

namespace Grapher {

class CPlottingCaption;

constexpr WindowGeometry AUTOSCALER_RECT{0, 0, 320, 219};
constexpr int32_t AUTOSCALE_CANCELLED = 5;
constexpr uint32_t TEXT_CANNOT_AUTOSCALE = 1322;
constexpr uint32_t TEXT_NO_POINTS = 1323;
constexpr uint32_t TEXT_ONE_POINT = 1324;
constexpr uint32_t TEXT_ONE_X = 1325;
constexpr uint32_t TEXT_ONE_Y = 1326;
constexpr uint32_t TEXT_AUTOSCALING = 1321;
constexpr int32_t AUTOSCALE_SCAN_POINTS = 300;
constexpr int32_t AUTOSCALE_ITEMS_SUBFORM = 4;

// The collected extremes: x minimum, x maximum, y minimum, y maximum.
using AutoscaleResult = PlotRangePair;

class CAutoscaler : public Cwindow {
 public:
  CAutoscaler(CPlotModel* model, int32_t itemMask, AutoscaleResult* result);
  // The focus back, the pixels under it restored, the plotting caption ended.
  ~CAutoscaler() override;
  void Paint() override;
  // The item's marks: active while it is sampled, then done.
  void MarkItem(int32_t entry, bool done);

  CPlotModel* model;
  CPlottingCaption* plotting = nullptr;
  int32_t grouping[3] = {};  // grid rows, columns, list entries per item
  int32_t index = 0;
  int32_t itemMask = 0;
  BreakScope breakScope;
  AutoscaleResult* result;
  Cwindow* previousFocus = nullptr;
  uint8_t* savedPixels = nullptr;
  int32_t activeEntry = -1;
  uint32_t doneMask = 0;
};

// A point taken into the extremes (an undefined one is left out).
void AutoscaleInclude(AutoscaleResult* result, const BcdReal& x, const BcdReal& y);
// Each range widened on each side by its width over that side's divisor (0 keeps the side): a
// margin so that the outermost points are not drawn on the edge.
void AutoscaleWiden(AutoscaleResult* result, int32_t xLow, int32_t xHigh, int32_t yLow, int32_t yHigh);
// The grouping of a model bounded as a whole: no item grid, no chooser, one entry per item.
inline void NoAutoscaleItemGrid(int32_t out[3]) {
  out[0] = 0;
  out[1] = 0;
  out[2] = 1;
}
// → 5 cancelled, 0 collected, or the UI text of a degenerate result.
int32_t AutoscaleCollect(CPlotModel* model, int32_t itemMask, AutoscaleResult* result);
// The current model's autoscale of the items in itemMask (−1 all); the ui's RunAutoscale.
void RunAutoscaleNow(int32_t itemMask);
// The sampling step of the function-style models: x0, x1, then x0 + k × 5 × step below x1 for at
// most 300 further points, each defined point widening the result; a break ends it.
void ScanCurveExtremes(CAutoscaler* autoscaler, CurveEvaluator* evaluator);
// The function models' AutoscaleItem: the item's curve y = f(x) scanned.
void AutoscaleFunctionItem(CPlotModel* model, int32_t index, Cwindow* progress);

// The item chooser's mask for a row: the item's entries, or −1 for the last row ("all").
int32_t AutoscaleItemMask(const CPlotModel* model, int32_t row);
extern const PlotSubForm kAutoscaleItemsSubForm;

// The open hook of the views tables' "Autoscale" rows: the trace word's autoscale bit set, then
// the app's Plot view opened (RunAppAction's answer).
int32_t PlotAutoscaleRow(const AppViewEntry* row);
void InstallAutoscaler();

}  // namespace Grapher
