// The plot windows and captions of the six one-variable statistics plots: histogram,
// box-and-whisker, normal probability, line, bar and Pareto. They draw and trace what the app's plot model gives
// through Stat1VarSource; the trace word packs the plot (bits 0-3, H1 … H5 as 0-4) and the item
// (bits 4 and up).
#pragma once

#include <cstdint>

#include "numbers/packed.h"
#include "ui/plotviews/caption.h"
#include "ui/plotviews/sketch.h"

namespace Grapher {

constexpr int32_t STAT1VAR_PLOT_COUNT = 5;
constexpr int32_t BOX_VALUE_COUNT = 5;

// A histogram bin: its upper edge and its frequency sum.
struct StatBin {
  PackedReal upperEdge, sum;
};
// The five-number summary of one plot.
struct StatBoxRecord {
  PackedReal minimum, firstQuartile, median, thirdQuartile, maximum;
};

// A point of the normal probability plot: the value and its normal score.
struct StatNormalPoint {
  PackedReal x, z;
};
// A Pareto category: its value and the running sum up to it.
struct StatParetoItem {
  PackedReal value, runningSum;
};

// What the app's plot model tells the one-variable plot windows.
class Stat1VarSource {
 public:
  virtual ~Stat1VarSource() = default;
  virtual uint16_t PlotType(int32_t plot) = 0;
  virtual bool PlotChecked(int32_t plot) = 0;
  virtual uint32_t DataCount(int32_t plot) = 0;
  virtual BcdReal DataValue(int32_t plot, uint32_t i) = 0;
  virtual uint16_t PlotColour(int32_t plot) = 0;  // 15 bits
  // Part 0 the data column's text, 1 the frequency column's (null without one); raw: as typed
  // rather than in the display format. The texts are cached until the display format changes.
  virtual const char16_t* PlotEntryText(int32_t plot, int32_t part, int32_t raw) = 0;
  virtual void HistogramSettings(BcdReal* width, BcdReal* minimum, BcdReal* maximum) {
    *width = *minimum = *maximum = BcdReal{};
  }
  virtual const StatBin* Bins(uint32_t* count) {
    *count = 0;
    return nullptr;
  }
  virtual uint8_t* LastBinFlag() { return nullptr; }
  virtual const StatBoxRecord* Box(int32_t plot) { (void)plot; return nullptr; }
  virtual const StatNormalPoint* NormalPoints(uint32_t* count) {
    *count = 0;
    return nullptr;
  }
  virtual const StatParetoItem* ParetoItems(uint32_t* count) {
    *count = 0;
    return nullptr;
  }
  virtual uint8_t* CumulativeFlag() { return nullptr; }
  // The bar's start within its slot and the width of every bar.
  virtual bool BarPlacement(int32_t plot, BcdReal* start, BcdReal* width) {
    (void)plot, (void)start, (void)width;
    return false;
  }
};

// Shade n (0-3) of a 15-bit colour: each channel × 0.9, truncated, n times.
uint16_t StatShade(uint16_t colour, int32_t n);
// The trace word's parts.
int32_t Stat1VarTracedPlot();
uint32_t Stat1VarTracedItem();
void SetStat1VarTrace(int32_t plot, uint32_t item);
// From plot, stepping by step (±1) cyclically over the five plots, the next checked plot of the
// same type → its index, or −1 when there is none but plot itself.
int32_t NextCheckedPlot(Stat1VarSource* source, int32_t plot, int32_t step);

// The base of the six plot windows: the model's data as the source.
class CStat1VarSourceSketch : public CStat1VarSketch {
 public:
  CStat1VarSourceSketch(const SketchRect& placement, CPlotModel* model);
  Stat1VarSource* source;
};

class CStat1VarHistSketch : public CStat1VarSourceSketch {
 public:
  using CStat1VarSourceSketch::CStat1VarSourceSketch;
  void RetraceColumn() override;
  void TraceToX(TapPoint* record) override;
  int32_t MoveTrace(int32_t n) override;
  int32_t SelectCurve(int32_t step) override;
  void DrawCurves(PlotTarget* target) override;
  // The bin's frequency sum of the bin whose upper edge is Hmin + (i + 1) W, 0 without one.
  BcdReal BinSum(uint32_t i);
  uint32_t LastBin();
};

class CStat1VarBoxWhiskSketch : public CStat1VarSourceSketch {
 public:
  using CStat1VarSourceSketch::CStat1VarSourceSketch;
  void RetraceColumn() override;
  void TraceToX(TapPoint* record) override;
  int32_t MoveTrace(int32_t n) override;
  int32_t SelectCurve(int32_t step) override;
  void DrawCurves(PlotTarget* target) override;
  BcdReal BoxValue(int32_t plot, uint32_t i);
};

class CStat1VarNPPSketch : public CStat1VarSourceSketch {
 public:
  using CStat1VarSourceSketch::CStat1VarSourceSketch;
  void RetraceColumn() override;
  void TraceToX(TapPoint* record) override;
  int32_t MoveTrace(int32_t n) override;
  int32_t SelectCurve(int32_t step) override;
  void DrawCurves(PlotTarget* target) override;
};

class CStat1VarLineSketch : public CStat1VarSourceSketch {
 public:
  using CStat1VarSourceSketch::CStat1VarSourceSketch;
  void RetraceColumn() override;
  void TraceToX(TapPoint* record) override;
  int32_t MoveTrace(int32_t n) override;
  int32_t SelectCurve(int32_t step) override;
  void DrawCurves(PlotTarget* target) override;
};

class CStat1VarParetoSketch : public CStat1VarSourceSketch {
 public:
  using CStat1VarSourceSketch::CStat1VarSourceSketch;
  void RetraceColumn() override;
  void TraceToX(TapPoint* record) override;
  int32_t MoveTrace(int32_t n) override;
  // Up and down switch the read-out between the category's value and its running sum.
  int32_t SelectCurve(int32_t step) override;
  void DrawCurves(PlotTarget* target) override;
  // The value shown for item i (its running sum in cumulative mode).
  BcdReal ShownValue(uint32_t i);
};

class CStat1VarBarSketch : public CStat1VarSourceSketch {
 public:
  using CStat1VarSourceSketch::CStat1VarSourceSketch;
  void RetraceColumn() override;
  void TraceToX(TapPoint* record) override;
  int32_t MoveTrace(int32_t n) override;
  int32_t SelectCurve(int32_t step) override;
  void DrawCurves(PlotTarget* target) override;
};

// The shared part of the captions: the value last set, −1 while it is hidden, and the definition
// read-out "H" n ": " with the data column's text (and "," the frequency column's when asked).
class CStat1VarCaption : public CCaption {
 public:
  CStat1VarCaption(const BitmapTemplate& placement, CPlotModel* model);
  void DrawValue(Utf16TextWriter* textContext, const BcdReal* value, int32_t x, int32_t right) override;
  void SetValue(int32_t value) override { shownValue = value; }
  void DrawTracedReadout(Utf16TextWriter* textContext) override;
  void DrawPointReadout(Utf16TextWriter* textContext) override;
  void DrawDefinitionReadout(Utf16TextWriter* textContext) override;
  // "H" n with what follows it into the text.
  const char16_t* PlotLabel(const char16_t* after);
  int32_t shownValue = CAPTION_HIDE_VALUE;
  bool withFrequency = true;
  Stat1VarSource* source;
  char16_t label[64] = {};
};

class CStat1VarHistCaption : public CStat1VarCaption {
 public:
  using CStat1VarCaption::CStat1VarCaption;
  void DrawTracedReadout(Utf16TextWriter* textContext) override;
};

class CStat1VarBarCaption : public CStat1VarCaption {
 public:
  CStat1VarBarCaption(const BitmapTemplate& placement, CPlotModel* model);
  void DrawTracedReadout(Utf16TextWriter* textContext) override;
};

class CStat1VarBoxWhiskCaption : public CStat1VarCaption {
 public:
  using CStat1VarCaption::CStat1VarCaption;
  void DrawTracedReadout(Utf16TextWriter* textContext) override;
};

class CStat1VarNPPCaption : public CStat1VarCaption {
 public:
  using CStat1VarCaption::CStat1VarCaption;
  void DrawTracedReadout(Utf16TextWriter* textContext) override;
};

class CStat1VarLineCaption : public CStat1VarCaption {
 public:
  using CStat1VarCaption::CStat1VarCaption;
  void DrawTracedReadout(Utf16TextWriter* textContext) override;
};

// "H" n ": " the value shown, then "% of Total" (or "Cumulative % of Total:") and its share of the
// total in per cent, rounded to 2 decimals.
class CStat1VarParetoCaption : public CStat1VarCaption {
 public:
  CStat1VarParetoCaption(const BitmapTemplate& placement, CPlotModel* model);
  void DrawTracedReadout(Utf16TextWriter* textContext) override;
  static BcdReal Percentage(const BcdReal& value, const BcdReal& total);
};

}  // namespace Grapher
