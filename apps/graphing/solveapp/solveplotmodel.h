// The Solve app's plot model: the single checked equation drawn as its two sides, each a curve
// against the variable last selected in the Numeric view (an expression is one curve), with the
// Solve caption and the app's soft-key rows.
#pragma once

#include <cstdint>

#include "apps/graphing/function/functionplotmodel.h"

struct CalcState;
struct SoftKeySet;

namespace solveapp {

constexpr int32_t SOLVE_PLOT_HELP = 350;
constexpr uint32_t TEXT_LHS = 1375, TEXT_RHS = 1376;
constexpr uint32_t TEXT_LEFT_SIDE_OF = 1377, TEXT_RIGHT_SIDE_OF = 1378, TEXT_BOTH_SIDES_OF = 1379;

class CSolvePlotModel : public functionapp::CFunctionPlotModel {
 public:
  CSolvePlotModel() = default;
  ~CSolvePlotModel() override = default;

  const char16_t* IndependentVariable() override;
  void StoreIndependent() override { Grapher::CPlotModel::StoreIndependent(); }
  void StoreTracePoint() override {}
  const char16_t* HorizontalName() override { return IndependentVariable(); }
  const char16_t* VerticalName() override;
  Grapher::CBaseCaption* CreateCaption(const BitmapTemplate& placement) override;
  void RebuildList(const void* descriptor, uint32_t checkBits) override;
  Utf16TextWriter* ItemTitle(Utf16TextWriter* sink, int32_t index) override;
  uint32_t AllItemsTitle() override { return TEXT_BOTH_SIDES_OF; }
  void AutoscaleGrouping(int32_t out[3]) override;
  bool ItemGridPosition(int32_t entry, int32_t* row, int32_t* column) override;
  Utf16TextWriter* ItemName(int32_t index, Utf16TextWriter* sink) override;
  int32_t PlotHelpTopic() override { return SOLVE_PLOT_HELP; }

  bool TwoSides() const { return list.count == 2; }

 private:
  char16_t independent_[66] = {};
  char16_t legend_[40] = {};
};

// The soft-key rows: mode 0 or 1, with curves and without.
const SoftKeySet* SolveCaptionSet(uint32_t mode, bool curves);
// The model bound to the Solve app's checked equation and opened in mode 0 (full) or 1 (split).
void InstallSolvePlotModel(CalcState* state, CSolvePlotModel* model, uint32_t mode);

}  // namespace solveapp
