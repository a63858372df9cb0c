/*
 * Turns tick spacings into pixel positions and paints the grid from them. Draw builds a TickSet
 * for each axis the options need, lists the marked columns and rows, then paints in layers: clear,
 * grid lines, dots, tick marks, axis lines, so that later layers cover earlier ones. A set reports
 * its outcome in two flags: dense suppresses lines and dots, while notBuilt turns the tick marks
 * into a solid band along the axis.
 */
#include "ui/plotviews/gridpainter.h"

#include <vector>

#include "numbers/integerfunctions.h"
#include "numbers/plotranges.h"
#include "ui/plotviews/plotcanvas.h"

namespace Grapher {

namespace {

// Beyond the axis's high end: right of the last column, above the top row.
bool BeyondHigh(const SketchAxis* axis, int32_t p, int32_t n) {
  return (axis->flags & SKETCH_AXIS_VERTICAL) ? p < 0 : p >= n;
}

}  // namespace

void TickSet::Build(bool wanted, bool marksOnly, const SketchAxis* axis, const BcdReal& spacing) {
  notBuilt = true;
  dense = true;
  placed = 0;
  BcdReal units;
  // The product is the tick distance in 1/128 pixel. With a scale of 1280, a spacing of 0.3 gives
  // 384 units, or three pixels: dense, yet still placed when tick marks are asked for.
  BcdMulRound(&spacing, &axis->scale, &units);
  BcdAbs(&units);
  const BcdReal onePixel = IntToBcdValue(TICK_MIN_UNITS), fourPixels = IntToBcdValue(TICK_SPARSE_UNITS);
  if (!BcdGreaterEqual(&units, &onePixel)) return;
  dense = BcdLess(&units, &fourPixels);
  if (!(dense ? marksOnly : wanted)) {  // counts as built; the bits stay as they are
    notBuilt = false;
    return;
  }
  bits.assign(size_t(n), false);
  const bool denseBit = dense;
  dense = true;  // until the walks end within their bound
  PlotRange visible;
  EffectiveRange(axis, SketchAxisSkip(axis), &visible);
  BcdReal step = spacing;
  BcdAbs(&step);
  BcdReal quotient, whole, t0;
  // Rounds the visible minimum down to a multiple of the step: a minimum of -5 and a step of 2
  // give -2.5, floor -3 and t0 = -6. The walk down starts at -6 and the walk up at -4, so t0 is
  // not visited twice.
  BcdDivRound(&visible.min, &step, &quotient);
  BcdFloor(&quotient, &whole);
  BcdMulRound(&whole, &step, &t0);
  // Bounds both walks together, so they end even if rounding leaves t unchanged by a step.
  const int32_t limit = n + 4;
  const AxisCodeMap pixels(axis);
  BcdReal t = t0;
  for (;;) {
    const int32_t p = pixels.Pixel(t);
    if (p < 0 || p >= n) break;
    if (++placed > limit) return;  // not built, dense
    bits[size_t(p)] = true;
    BcdSubRound(&t, &step, &t);
  }
  BcdAddRound(&t0, &step, &t);
  for (;;) {
    const int32_t p = pixels.Pixel(t);
    // Only the high end stops this walk; a tick still short of the low end is counted but not
    // marked.
    if (BeyondHigh(axis, p, n)) break;
    if (++placed > limit) return;
    if (p >= 0 && p < n) bits[size_t(p)] = true;
    BcdAddRound(&t, &step, &t);
  }
  dense = denseBit;
  notBuilt = false;
}

void GridPainter::Paint(const BcdReal& xTick, const BcdReal& yTick) { Draw(false, xTick, yTick); }

void GridPainter::PaintCleared(const BcdReal& xTick, const BcdReal& yTick) { Draw(true, xTick, yTick); }

void GridPainter::Draw(bool clear, const BcdReal& xTick, const BcdReal& yTick) {
  const int32_t w = canvas->Width(), h = canvas->Height();
  TickSet xs(w), ys(h);
  if (options & (GRID_DOTS | GRID_X_LINES | GRID_X_MARKS))
    xs.Build(true, (options & GRID_X_MARKS) != 0, xAxis, xTick);
  if (options & (GRID_DOTS | GRID_Y_LINES | GRID_Y_MARKS))
    ys.Build(true, (options & GRID_Y_MARKS) != 0, yAxis, yTick);
  const uint16_t axisColour = canvas->AxisColour(), gridColour = canvas->GridColour();
  // The second grid colour is the grid colour in the dotted half-tone.
  const uint16_t xLines = (options & GRID_X_LINES_SECOND) ? uint16_t(gridColour | CANVAS_HALF_TONE) : gridColour;
  const uint16_t yLines = (options & GRID_Y_LINES_SECOND) ? uint16_t(gridColour | CANVAS_HALF_TONE) : gridColour;
  // The columns and rows of the ticks, in order: the grid's loops visit only them.
  std::vector<int32_t> columns, rows;
  for (int32_t x = 0; x < w; ++x)
    if (xs.Has(x)) columns.push_back(x);
  for (int32_t y = 0; y < h; ++y)
    if (ys.Has(y)) rows.push_back(y);
  const bool xLinesDrawn = (options & GRID_X_LINES) && !xs.dense;
  // The canvas is asked to clear and draw the vertical lines in one go only when both are due; if
  // it returns false, the two steps are done separately.
  if (!clear || !xLinesDrawn || !canvas->ClearWithVLines(columns.data(), int32_t(columns.size()), 0, h - 1, xLines)) {
    if (clear) canvas->Clear();
    if (xLinesDrawn)
      for (int32_t x : columns) canvas->DrawVLine(x, 0, h - 1, xLines);
  }
  if ((options & GRID_Y_LINES) && !ys.dense)
    for (int32_t y : rows) canvas->DrawHLine(0, w - 1, y, yLines);
  if ((options & GRID_DOTS) && !xs.dense && !ys.dense)
    canvas->SetPixelsAt(rows.data(), int32_t(rows.size()), columns.data(), int32_t(columns.size()), axisColour);
  const int32_t y0 = ZeroPixel(yAxis), x0 = ZeroPixel(xAxis);
  if (options & GRID_X_MARKS) {
    // Marks reach two pixels to each side of the axis: with y0 = 120 they span rows 118 to 122.
    // Ticks that could not be placed become one filled band of that height.
    if (xs.notBuilt) {
      canvas->FillRect(0, w - 1, y0 - 2, y0 + 2, axisColour);
    } else {
      canvas->DrawVLines(columns.data(), int32_t(columns.size()), y0 - 2, y0 + 2, axisColour);
    }
  }
  if (options & GRID_Y_MARKS) {
    if (ys.notBuilt) {
      canvas->FillRect(x0 - 2, x0 + 2, 0, h - 1, axisColour);
    } else {
      canvas->DrawHLines(rows.data(), int32_t(rows.size()), x0 - 2, x0 + 2, axisColour);
    }
  }
  if (options & GRID_X_AXIS) canvas->DrawHLine(0, w - 1, y0, axisColour);
  if (options & GRID_Y_AXIS) canvas->DrawVLine(x0, 0, h - 1, axisColour);
}

}  // namespace Grapher
