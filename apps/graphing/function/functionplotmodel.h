// The Function app's plot model: the checked definitions F1 … F0 as curves of a function plot
// window, the app's soft-key rows, its function menu and choosers, and the tangent line at the
// trace point with the derivative of the traced curve kept while the curve stays the same.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "ui/plotviews/plotmodel.h"

struct CalcState;
struct SoftKeySet;

namespace functionapp {

constexpr int32_t FUNCTION_PLOT_HELP = 57;
constexpr uint32_t FUNCTION_TABLE_FLAGS = 0x80000;
constexpr uint8_t TANGENT_NO_CURVE = 255;

// Menu kinds this model answers: the function menu, the intersection chooser and the signed-area
// chooser.
constexpr int32_t FUNCTION_MENU_KIND = 2;
constexpr int32_t INTERSECTION_CHOOSER_KIND = 3;
constexpr int32_t SIGNED_AREA_CHOOSER_KIND = 12;

class CFunctionPlotModel : public Grapher::CPlotModel {
 public:
  CFunctionPlotModel() = default;
  ~CFunctionPlotModel() override;

  const char16_t* IndependentVariable() override { return u"X"; }
  void StoreIndependent() override {}
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override;
  Grapher::CTable* CreateTable(const BitmapTemplate& placement) override;
  const Grapher::PlotSubForm* SubForm(int32_t id) override;
  void SetupXRange(PlotRange* out) override { PlotSetupXRange(out); }
  void SetupXStep(BcdReal* out) override { PlotSetupXStep(out); }
  bool AutoscaleSetsX() override { return false; }
  void AutoscaleItem(int32_t index, Cwindow* progress) override;
  void PublishTrace() override;
  void EvaluateCurrent(BcdReal* out) override;
  void SetTracing(int32_t on, int32_t showCaption) override;
  bool WantsOverlay() override { return tangentOption != 0; }
  int32_t PlotHelpTopic() override { return FUNCTION_PLOT_HELP; }
  const FormPage* FormDescription(int32_t) override { return nullptr; }
  bool TangentSlope(BcdReal* out) override;

  // The tangent shown is the base's tangent option (the "Fcn" menu's "Tangent" sets it too).
  uint8_t tangentCurve = TANGENT_NO_CURVE;
  CalcValue* derivative = nullptr;  // held
  BcdReal tangentX = kBcdUndefined;
  BcdReal tangentSlope = kBcdUndefined;
};

// The slope behind the tangent line: the traced curve's derivative (made again only when the
// traced curve changes) at the core's trace x (evaluated again only when it moves).
BcdReal TangentSlope(CFunctionPlotModel* model);
// The "Tangent" item: off when on; else on, tracing first when the model is not tracing (nothing
// at all without a curve).
void ToggleTangent(CFunctionPlotModel* model);

// The six soft-key rows: mode 0, 1, 2, each with curves and without.
const SoftKeySet* FunctionCaptionSet(uint32_t mode, bool curves);
// The model bound to the Function app's definitions with the checked set (low 10 bits of the
// state's checked word) and opened in mode 0 (full plot), 1 (split, plot detail) or 2 (split,
// plot and table), with the caption set for its mode (the one without curves when none is checked).
void InstallFunctionPlotModel(CalcState* state, CFunctionPlotModel* model, uint32_t mode);

// The menu label of the points of interest: "PoI" (2277) when short, else "Points of Interest" (2394).
uint32_t PointsOfInterestLabel(int32_t shortForm);

}  // namespace functionapp
