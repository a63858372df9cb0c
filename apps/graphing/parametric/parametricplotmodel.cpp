/*
 * Supplies what the shared parameter plot model needs to show pairs: the sketch, split table and
 * caption, and the titles, autoscaling and table positions. The list holds a pair as two
 * neighbouring entries, X first, so the code works with index and index + 1 or with the entry's
 * parity.
 */
#include "apps/graphing/parametric/parametricplotmodel.h"

#include "apps/framework/numview/tableview.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plot/descriptoritems.h"
#include "apps/framework/plot/popasketch.h"
#include "core/stringutil.h"
#include "core/textwriter.h"
#include "ui/plotviews/curveevaluators.h"

namespace parametricapp {

Grapher::CSketch* CParametricPlotModel::CreateSketch(const Grapher::SketchRect& placement) {
  return new Grapher::CParametricSketch(placement, this);
}

Grapher::CTable* CParametricPlotModel::CreateTable(const BitmapTemplate& placement) {
  return Grapher::CreateSplitTable(PARAMETRIC_APP_INDEX, this, placement);
}

Grapher::CBaseCaption* CParametricPlotModel::CreateCaption(const BitmapTemplate& placement) {
  return new Grapher::CParametricCaption(placement, this);
}

Utf16TextWriter* CParametricPlotModel::ItemTitle(Utf16TextWriter* sink, int32_t index) {
  if (index < 0 || index >= list.count) return sink;
  const int32_t function = list.FunctionNumber(index);
  sink->AppendString(Grapher::PlotItemHalfName(function, 0));
  sink->AppendChar(ListSeparatorChar());
  sink->AppendString(Grapher::PlotItemHalfName(function, 1));
  return sink;
}

void CParametricPlotModel::AutoscaleGrouping(int32_t out[3]) {
  out[0] = 2;
  out[1] = 10;
  out[2] = 2;
}

// A null window, or one that is not an autoscaler, ends the call at once. The bound tests index +
// 1 because the evaluator needs both halves: with 4 entries, index 2 is scanned and index 3 is
// refused.
void CParametricPlotModel::AutoscaleItem(int32_t index, Cwindow* progress) {
  auto* scaler = dynamic_cast<Grapher::CAutoscaler*>(progress);
  if (!scaler || index < 0 || index + 1 >= list.count) return;
  Grapher::ParametricEvaluator evaluator(list.definitions[index], list.definitions[index + 1], IndependentVariable());
  Grapher::ScanCurveExtremes(scaler, &evaluator);
}

// The low bit picks the half, so entry 3 lands in row 1 of its function's column.
bool CParametricPlotModel::ItemGridPosition(int32_t entry, int32_t* row, int32_t* column) {
  *row = entry & 1;
  *column = list.FunctionNumber(entry);
  return true;
}

}  // namespace parametricapp
