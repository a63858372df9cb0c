// The Parametric app's plot model: the checked pairs X1/Y1 … X0/Y0 as curves of T, traced and
// drawn over the T range and step of the app's state, with a split table of X and Y columns.
#pragma once

#include <cstdint>

#include "apps/framework/plot/parametermodel.h"

namespace parametricapp {

constexpr uint32_t PARAMETRIC_APP_INDEX = 5;
constexpr int32_t PARAMETRIC_PLOT_HELP = 419;
constexpr uint32_t TEXT_T_RANGE_ORDER = 1147;  // "T rng minimum must be less than T rng maximum"
// Tmin, Tmax and Tstep in the state block.
constexpr uint32_t WORD_TMIN = 86, WORD_TMAX = 90, WORD_TSTEP = 94;

class CParametricPlotModel : public Grapher::CParameterPlotModel {
 public:
  CParametricPlotModel() : CParameterPlotModel(WORD_TMIN, TEXT_T_RANGE_ORDER) {}
  const char16_t* IndependentVariable() override { return u"T"; }
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override;
  Grapher::CTable* CreateTable(const BitmapTemplate& placement) override;
  Grapher::CBaseCaption* CreateCaption(const BitmapTemplate& placement) override;
  // "X1", the list separator, "Y1" for the pair of item index.
  Utf16TextWriter* ItemTitle(Utf16TextWriter* sink, int32_t index) override;
  void AutoscaleGrouping(int32_t out[3]) override;
  // The pair at index scanned over the T range for its extremes.
  void AutoscaleItem(int32_t index, Cwindow* progress) override;
  // Table column a: row a mod 2 (0 X, 1 Y) of the pair behind it.
  bool ItemGridPosition(int32_t entry, int32_t* row, int32_t* column) override;
  int32_t PlotHelpTopic() override { return PARAMETRIC_PLOT_HELP; }
};

}  // namespace parametricapp
