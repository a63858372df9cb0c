// The plot model of the two-variable statistics app: the checked analyses S1 … S5 computed before
// the plot, their points and fitted equations handed to the two-variable plot window.
#pragma once

#include <cstdint>

#include "apps/framework/apprecord.h"
#include "apps/framework/plot/autoscaler.h"
#include "apps/framework/plot/statisticssketch.h"
#include "ui/plotviews/gridpainter.h"
#include "ui/plotviews/plotmodel.h"

class Stat2VarPlotModel : public Grapher::CPlotModel, public Grapher::StatisticsSource {
 public:
  // Started with the menu of the Plot view or of the split view; the one after it on an error.
  explicit Stat2VarPlotModel(const SoftKeySet* const menus[2]);
  const char16_t* IndependentVariable() override { return u"X"; }
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override;
  Grapher::CBaseCaption* CreateCaption(const BitmapTemplate& placement) override;
  void SetupXRange(PlotRange* out) override { PlotSetupXRange(out); }
  void SetupXStep(BcdReal* out) override { PlotSetupXStep(out); }
  int32_t PlotHelpTopic() override { return -1; }
  // The grid lines in half tone, as in the one-variable plots.
  uint32_t DecorationFlags() override {
    return CPlotModel::DecorationFlags() | Grapher::GRID_X_LINES_SECOND | Grapher::GRID_Y_LINES_SECOND;
  }
  // Kind 14: the one-value Go To while the trace follows a fit, else the point to jump to.
  const FormPage* FormDescription(int32_t kind) override;
  // The fits of the checked analyses, entry k for S(k + 1).
  void RebuildList(const void* descriptor, uint32_t checkBits) override;
  // The analyses computed; a failure is shown in the plot ("S" n " - " and the error).
  void CheckPlottable(uint32_t startFlags) override;
  // Every point of every set with data (the last set first), then a margin of a 30th each side.
  void PrepareAutoscale(void* result) override;
  void AutoscaleGrouping(int32_t out[3]) override { Grapher::NoAutoscaleItemGrid(out); }

  uint32_t CheckedSets() override;
  const Grapher::StatPlotRecord* PlotRecord(int32_t set) override;
  const char16_t* SetText(int32_t set, int32_t part) override;

  const SoftKeySet* menus[2];
  Grapher::StatPlotRecord records[Grapher::STAT_SET_COUNT];
  Grapher::PlotItemOperations operations;
};

// The Plot view (and view 6, split) of the two-variable app.
int32_t OpenStat2VarPlotView(const AppViewEntry* row);
void InstallStat2VarPlotViews();
