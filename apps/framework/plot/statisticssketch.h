// The plot window of the two-variable statistics plots: up to five data sets S1-S5, each with its
// mark, optionally joined point to point, over the graphs of their fits; tracing runs over a set's
// points or along its fit. The trace word packs bit 0 (on the fit), bits 1-3 (the set) and bits 4
// and up (the point).
#pragma once

#include <cstdint>

#include "apps/framework/plot/functionsketch.h"
#include "numbers/packed.h"
#include "ui/plotviews/caption.h"
#include "ui/plotviews/statmarks.h"

namespace Grapher {

constexpr int32_t STAT_SET_COUNT = 5;
constexpr uint32_t STAT_PLOT_FITS = 0x20000;  // plot flags: draw the fits
constexpr uint32_t STAT_PLOT_JOIN = 0x40000;  // join each set's points in data order

// A set's plot record as the app prepares it.
struct StatPlotRecord {
  uint16_t attribute = 0;  // bits 6-9 the mark shape 0-6
  uint8_t singleValue = 0;  // bit 0 every point uses the first X, bit 1 the first Y
  uint32_t count = 0;
  const PackedReal* x = nullptr;
  const PackedReal* y = nullptr;
};

// What the two-variable app's model tells the window (the fit of set k is curve k of the model).
class StatisticsSource {
 public:
  virtual ~StatisticsSource() = default;
  virtual uint32_t CheckedSets() = 0;  // bit k: S(k + 1)
  virtual const StatPlotRecord* PlotRecord(int32_t set) = 0;
  // The model's test after which tracing is switched on again (two of its values agree).
  virtual bool TraceTest() { return true; }
  // Part 0 the X column's name, 1 the Y column's, 2 the fit's text.
  virtual const char16_t* SetText(int32_t set, int32_t part) = 0;
};

// The base of the statistics plots.
class CStatBaseSketch : public CXSketch {
 public:
  using CXSketch::CXSketch;
};

class CStatisticsSketch : public CStatBaseSketch {
 public:
  CStatisticsSketch(const SketchRect& placement, CPlotModel* model, StatisticsSource* source)
      : CStatBaseSketch(placement, model), source(source) {}
  void UpdateTrace() override;
  void RetraceColumn() override;
  void TraceToX(TapPoint* record) override;
  int32_t MoveTrace(int32_t n) override;
  int32_t SelectCurve(int32_t step) override;
  void JumpToXMin() override;
  void JumpToXMax() override;
  void DrawCurves(PlotTarget* target) override;

  // The trace word's parts.
  static bool OnFit(uint32_t word) { return word & 1; }
  static int32_t Set(uint32_t word) { return int32_t((word >> 1) & 7); }
  static uint32_t Point(uint32_t word) { return word >> 4; }
  static uint32_t Pack(bool fit, int32_t set, uint32_t point) {
    return (fit ? 1u : 0u) | uint32_t(set & 7) << 1 | point << 4;
  }
  BcdReal PointX(int32_t set, uint32_t i);
  BcdReal PointY(int32_t set, uint32_t i);

  StatisticsSource* source;
  int32_t fitColumn = 0;

 private:
  uint32_t Word();
  void SetWord(uint32_t word);
  uint32_t Count(int32_t set);
};

// "S1:3 X:" … "Y:" on the data, "X: " … "PREDY: " on the fit; the set's columns or its fit.
class CStatisticsCaption : public CCaption {
 public:
  CStatisticsCaption(const BitmapTemplate& placement, CPlotModel* model, StatisticsSource* source)
      : CCaption(placement, model), source(source) {}
  void DrawTracedReadout(Utf16TextWriter* textContext) override;
  void DrawDefinitionReadout(Utf16TextWriter* textContext) override;
  StatisticsSource* source;
};

}  // namespace Grapher
