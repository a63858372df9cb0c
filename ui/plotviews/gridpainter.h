// The decorations of every plot picture: axis lines, tick marks, grid dots and grid lines, drawn
// through a plot canvas from the sketch's axis mappings and the plot setup's tick spacings.
#pragma once

#include <cstdint>
#include <vector>

#include "numbers/dcboperationsc.h"
#include "numbers/plotpixels.h"

namespace Grapher {

class CPlotCanvas;

// Option bits (the plot model's decoration flags).
constexpr uint32_t GRID_X_AXIS = 0x000001;
constexpr uint32_t GRID_DOTS = 0x000004;
constexpr uint32_t GRID_X_LINES = 0x000008;  // vertical lines at the x ticks
constexpr uint32_t GRID_X_MARKS = 0x000010;
constexpr uint32_t GRID_X_LINES_SECOND = 0x000020;
constexpr uint32_t GRID_Y_AXIS = 0x010000;
constexpr uint32_t GRID_Y_LINES = 0x080000;  // horizontal lines at the y ticks
constexpr uint32_t GRID_Y_MARKS = 0x100000;
constexpr uint32_t GRID_Y_LINES_SECOND = 0x200000;

constexpr int32_t TICK_MIN_UNITS = 128;     // one pixel
constexpr int32_t TICK_SPARSE_UNITS = 512;  // four pixels

// The tick positions of one axis: a bit per pixel.
struct TickSet {
  explicit TickSet(int32_t pixels) : n(pixels), bits(size_t(pixels > 0 ? pixels : 0), false) {}
  // wanted: grid dots, grid lines or tick marks of the axis are asked for; marksOnly: tick marks.
  void Build(bool wanted, bool marksOnly, const SketchAxis* axis, const BcdReal& spacing);
  bool Has(int32_t p) const { return p >= 0 && p < n && bits[size_t(p)]; }

  int32_t n;
  std::vector<bool> bits;
  bool notBuilt = true;
  bool dense = true;
  int32_t placed = 0;  // ticks visited by the last build's walks
};

class GridPainter {
 public:
  GridPainter(CPlotCanvas* canvas, uint32_t options, const SketchAxis* xAxis, const SketchAxis* yAxis)
      : canvas(canvas), options(options), xAxis(xAxis), yAxis(yAxis) {}
  void Paint(const BcdReal& xTick, const BcdReal& yTick);
  // The canvas cleared, then Paint: the vertical grid lines go with the clear where the canvas can.
  void PaintCleared(const BcdReal& xTick, const BcdReal& yTick);

  CPlotCanvas* canvas;
  uint32_t options;
  const SketchAxis* xAxis;
  const SketchAxis* yAxis;

 private:
  void Draw(bool clear, const BcdReal& xTick, const BcdReal& yTick);
};

}  // namespace Grapher
