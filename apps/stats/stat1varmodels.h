// The plot models of the one-variable statistics app that draw a bar chart or box-and-whisker
// plots: each creates its own kind of plot window and caption, neither has a split-screen table.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "numbers/packed.h"
#include "ui/plotviews/plotmodel.h"

constexpr int32_t STAT_PLOT_COUNT = 5;  // H1 to H5
constexpr int32_t STAT_PLOT_GO_TO_FORM = 14;

// The common base of the one-variable plot models.
class Stat1VarPlotModel : public Grapher::CPlotModel {
 public:
  // Only the histogram has a Go To form (kind 14); the models here have none.
  const FormPage* FormDescription(int32_t kind) override;
  const char16_t* IndependentVariable() override { return u"X"; }
  // The plot setup's Xmin and Xmax, and a 318th of their distance.
  void SetupXRange(PlotRange* out) override;
  void SetupXStep(BcdReal* out) override;
  // The statistics plots' help topic comes with the app's plot view.
  int32_t PlotHelpTopic() override { return -1; }
};

class StatBarModel : public Stat1VarPlotModel {
 public:
  // Nothing of its own to release: the plot model's teardown, then the object is freed.
  ~StatBarModel() override = default;
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override;
  Grapher::CBaseCaption* CreateCaption(const BitmapTemplate& placement) override;

  uint8_t barCount = 0;  // bar analyses with data
  BcdReal barWidth{};
  BcdReal barGap{};
  BcdReal barOffsets[STAT_PLOT_COUNT]{};
};

// The five-number summary of one plot.
struct StatBoxRecord {
  PackedReal minimum, firstQuartile, median, thirdQuartile, maximum;
};

class StatBoxWhiskerModel : public Stat1VarPlotModel {
 public:
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override;
  Grapher::CBaseCaption* CreateCaption(const BitmapTemplate& placement) override;

  uint8_t boxCount = 0;
  StatBoxRecord boxes[STAT_PLOT_COUNT]{};
};
