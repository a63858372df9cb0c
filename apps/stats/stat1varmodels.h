// The plot models of the one-variable statistics app, one per plot type: histogram,
// box-and-whisker, normal probability, line, bar and Pareto. Before the plot is drawn each prepares its data from the checked analyses of its
// plot type and tells the plot windows what to draw through Grapher::Stat1VarSource.
#pragma once

#include <cstdint>

#include "apps/framework/plot/autoscaler.h"
#include "numbers/dcboperationsc.h"
#include "numbers/packed.h"
#include "ui/plotviews/gridpainter.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/stat1varplots.h"

constexpr int32_t STAT_PLOT_COUNT = 5;  // H1 to H5
constexpr int32_t STAT_PLOT_GO_TO_FORM = 14;
constexpr int32_t STAT_PLOT_HELP = 237;
constexpr uint16_t STAT_TYPE_HISTOGRAM = 0, STAT_TYPE_BOX = 1, STAT_TYPE_NORMAL = 2, STAT_TYPE_LINE = 3, STAT_TYPE_BAR = 4,
                   STAT_TYPE_PARETO = 5;

using Grapher::StatBin;
using Grapher::StatBoxRecord;
using Grapher::StatNormalPoint;
using Grapher::StatParetoItem;

// The common base of the one-variable plot models.
class Stat1VarPlotModel : public Grapher::CPlotModel, public Grapher::Stat1VarSource {
 public:
  explicit Stat1VarPlotModel(uint16_t plotType = STAT_TYPE_HISTOGRAM) : type(plotType) {}
  // Only the histogram has a Go To form (kind 14: the X and Y to jump to); the other kinds offer
  // no Go To.
  const FormPage* FormDescription(int32_t kind) override;
  const Grapher::PlotModelView* ModelView(int32_t id) override;
  const char16_t* IndependentVariable() override { return u"X"; }
  // The plot setup's Xmin and Xmax, and a 318th of their distance.
  void SetupXRange(PlotRange* out) override;
  void SetupXStep(BcdReal* out) override;
  int32_t PlotHelpTopic() override { return STAT_PLOT_HELP; }
  // The grid lines drawn in half tone, so that they do not cut through the bars and boxes.
  uint32_t DecorationFlags() override {
    return CPlotModel::DecorationFlags() | Grapher::GRID_X_LINES_SECOND | Grapher::GRID_Y_LINES_SECOND;
  }
  // The list stays empty: the analyses are not functions of X.
  void RebuildList(const void*, uint32_t) override {}
  // The data prepared; a failure is shown in the plot ("H" n " - " and the error).
  void CheckPlottable(uint32_t startFlags) override;
  // The points of the prepared data fed into the autoscale's extremes, then a margin added; the
  // line and bar charts': (0, 0), (0, value) of each row and (row count, 0) of each analysis.
  void PrepareAutoscale(void* result) override;
  // No item grid in the autoscale's progress window: the plots are bounded together.
  void AutoscaleGrouping(int32_t out[3]) override { Grapher::NoAutoscaleItemGrid(out); }

  // The checks, the analysis to draw and the kind's data → 0 or an error code (*failing the
  // analysis to blame, or −1).
  virtual int32_t PrepareData(int32_t* failing);
  // The message PrepareData's failure shows, in out (capacity units).
  static void FailureText(int32_t status, int32_t failing, char16_t* out, int32_t capacity);

  // ---- What the plot windows read ----
  uint16_t PlotType(int32_t plot) override;
  bool PlotChecked(int32_t plot) override;
  uint32_t DataCount(int32_t plot) override;
  BcdReal DataValue(int32_t plot, uint32_t i) override;
  uint16_t PlotColour(int32_t plot) override;
  // The app's entry texts, held in its per-text cache (a form bit each, dropped when the display
  // number format changes).
  const char16_t* PlotEntryText(int32_t plot, int32_t part, int32_t raw) override;
  void HistogramSettings(BcdReal* width, BcdReal* minimum, BcdReal* maximum) override;

  uint16_t type;
  int32_t drawn = -1;  // the analysis drawn (traced first), −1 for none

 protected:
  // The drawn analysis computed; its values in ascending order (and, when asked, their
  // frequencies) into new arrays (*n of them; the caller frees them with MemFree) → 0 or an error
  // code.
  int32_t SortedValues(PackedReal** values, PackedReal** weights, uint32_t* n, int32_t* failing);
};

class StatNormalProbabilityModel : public Stat1VarPlotModel {
 public:
  StatNormalProbabilityModel() : Stat1VarPlotModel(STAT_TYPE_NORMAL) {}
  ~StatNormalProbabilityModel() override;
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override;
  Grapher::CBaseCaption* CreateCaption(const BitmapTemplate& placement) override;
  int32_t PrepareData(int32_t* failing) override;
  void PrepareAutoscale(void* result) override;
  const StatNormalPoint* NormalPoints(uint32_t* count) override {
    *count = pointCount;
    return points;
  }
  uint32_t pointCount = 0;
  StatNormalPoint* points = nullptr;
};

class StatLineModel : public Stat1VarPlotModel {
 public:
  StatLineModel() : Stat1VarPlotModel(STAT_TYPE_LINE) {}
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override;
  Grapher::CBaseCaption* CreateCaption(const BitmapTemplate& placement) override;
};

class StatParetoModel : public Stat1VarPlotModel {
 public:
  StatParetoModel() : Stat1VarPlotModel(STAT_TYPE_PARETO) {}
  ~StatParetoModel() override;
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override;
  Grapher::CBaseCaption* CreateCaption(const BitmapTemplate& placement) override;
  int32_t PrepareData(int32_t* failing) override;
  void PrepareAutoscale(void* result) override;
  const StatParetoItem* ParetoItems(uint32_t* count) override {
    *count = itemCount;
    return items;
  }
  uint8_t* CumulativeFlag() override { return &cumulative; }
  uint8_t cumulative = 0;
  uint32_t itemCount = 0;
  StatParetoItem* items = nullptr;
};

class StatHistogramModel : public Stat1VarPlotModel {
 public:
  StatHistogramModel() : Stat1VarPlotModel(STAT_TYPE_HISTOGRAM) {}
  ~StatHistogramModel() override;
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override;
  Grapher::CBaseCaption* CreateCaption(const BitmapTemplate& placement) override;
  void CheckPlottable(uint32_t startFlags) override;
  int32_t PrepareData(int32_t* failing) override;
  void PrepareAutoscale(void* result) override;
  const StatBin* Bins(uint32_t* count) override {
    *count = binCount;
    return bins;
  }
  uint8_t* LastBinFlag() override { return &lastBin; }
  // The bins of the sorted values (and their weights) between Hmin and Hmax; each value's bin found
  // by division, so that a tiny width over a wide range visits only the bins that fill.
  int32_t BuildBins(const PackedReal* values, const PackedReal* weights, uint32_t n, const BcdReal& width,
                    const BcdReal& minimum, const BcdReal& maximum);

  uint32_t binCount = 0;
  uint32_t binCapacity = 0;
  StatBin* bins = nullptr;
  uint8_t lastBin = 0;
};

class StatBarModel : public Stat1VarPlotModel {
 public:
  StatBarModel() : Stat1VarPlotModel(STAT_TYPE_BAR) {}
  // Nothing of its own to release: the plot model's teardown, then the object is freed.
  ~StatBarModel() override = default;
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override;
  Grapher::CBaseCaption* CreateCaption(const BitmapTemplate& placement) override;
  int32_t PrepareData(int32_t* failing) override;
  bool BarPlacement(int32_t plot, BcdReal* start, BcdReal* width) override;
  // Width, gap and offsets of n bar analyses in analysis order of checked.
  void LayOutBars(uint32_t checked);

  uint8_t barCount = 0;  // bar analyses with data
  BcdReal barWidth{};
  BcdReal barGap{};
  BcdReal barOffsets[STAT_PLOT_COUNT]{};
  uint8_t barPlots = 0;  // bit k: Hk+1 is a bar plot with an offset
};

class StatBoxWhiskerModel : public Stat1VarPlotModel {
 public:
  StatBoxWhiskerModel() : Stat1VarPlotModel(STAT_TYPE_BOX) {}
  Grapher::CSketch* CreateSketch(const Grapher::SketchRect& placement) override;
  Grapher::CBaseCaption* CreateCaption(const BitmapTemplate& placement) override;
  int32_t PrepareData(int32_t* failing) override;
  void PrepareAutoscale(void* result) override;
  const StatBoxRecord* Box(int32_t plot) override;

  uint8_t boxCount = 0;
  StatBoxRecord boxes[STAT_PLOT_COUNT]{};
  int8_t boxOf[STAT_PLOT_COUNT] = {-1, -1, -1, -1, -1};  // the record of each plot, −1 for none
};

// The model of a plot type (the histogram for a type without one here), not yet started.
Stat1VarPlotModel* NewStat1VarPlotModel(uint16_t plotType);
