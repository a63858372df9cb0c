// The Polar app's plot model: the checked R1 … R0 as curves of θ over the θ range and step of the
// app's state, each value r(θ) drawn at (r·cos θ, r·sin θ), with the Polar split table.
#pragma once

#include <cstdint>

#include "apps/framework/plot/parametermodel.h"
#include "ui/plotviews/curveevaluators.h"

namespace polarapp {

constexpr uint32_t POLAR_APP_INDEX = 6;
constexpr int32_t POLAR_PLOT_HELP = 426;
constexpr uint32_t TEXT_THETA_RANGE_ORDER = 1146;  // "θ rng minimum must be less than θ rng maximum."
// θmin, θmax and θstep in the state block.
constexpr uint32_t WORD_THETA_MIN = 66, WORD_THETA_MAX = 70, WORD_THETA_STEP = 74;

// A curve's point at θ: r(θ) turned into (r·cos θ, r·sin θ), each product rounded to 12 digits,
// in the angle mode held by the curve.
using PolarPointEvaluator = Grapher::PolarEvaluator;

class CPolarPlotModel : public Grapher::CParameterPlotModel {
 public:
  CPolarPlotModel() : CParameterPlotModel(WORD_THETA_MIN, TEXT_THETA_RANGE_ORDER) {}
  const char16_t* IndependentVariable() override { return u"\u03B8"; }
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override;
  Grapher::CTable* CreateTable(const BitmapTemplate& placement) override;
  // The caption reads the traced θ and r rather than the point's x and y.
  Grapher::CBaseCaption* CreateCaption(const BitmapTemplate& placement) override;
  // The curve at index scanned over the θ range for the extremes of its points.
  void AutoscaleItem(int32_t index, Cwindow* progress) override;
  // r at the traced θ (undefined where R is).
  void EvaluateCurrent(BcdReal* out) override;
  int32_t PlotHelpTopic() override { return POLAR_PLOT_HELP; }
};

}  // namespace polarapp
