/*
 * Toggles the signed area's fill in a plot window and keeps it in step with the trace cursor.
 * ShadeArea walks the columns and ShadeColumn evaluates the curve afresh for each, so no copy of
 * the unshaded picture is kept. The callbacks share a pair of pixel columns per window, held in
 * the tool state; while tracing, the old span is shaded off before the new one goes on.
 */
#include "apps/framework/plot/areashade.h"

#include <algorithm>

#include "numbers/plotpixels.h"
#include "ui/display/desktop.h"
#include "ui/plotviews/plotmodehandlers.h"
#include "ui/plotviews/plotmodel.h"
#include "ui/plotviews/plotmodelmenu.h"

namespace Grapher {

namespace {

constexpr uint16_t kDarkPalette[6] = {31975, 15426, 8167, 2530, 7423, 2119};
constexpr uint16_t kLightPalette[6] = {8191, 2279, 31999, 7239, 32743, 7394};
// The sum of three 5-bit components runs from 0 to 93, so 47 splits the backgrounds near the
// middle.
constexpr int32_t DARK_THEME_SUM = 47;

// Two dotted fills and a diagonal hatch, one byte per row (mod 8), bit (column mod 8).
constexpr uint8_t kPatterns[3][8] = {
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xCC, 0x99, 0x33, 0x66, 0xCC, 0x99, 0x33, 0x66},
};

// Rows a … b (clamped to the mask) set in a 256-row mask of four words.
void SetRows(uint64_t mask[4], int32_t a, int32_t b) {
  a = std::max(a, 0);
  b = std::min(b, SHADE_MASK_ROWS - 1);
  for (int32_t word = a >> 6; word <= (b >> 6) && a <= b; ++word) {
    // Rows 60 to 70 become bits 60 to 63 of word 0 and bits 0 to 6 of word 1. A hi of 63 is
    // handled apart because shifting by 64 is undefined.
    const int32_t lo = std::max(a, word * 64) - word * 64, hi = std::min(b, word * 64 + 63) - word * 64;
    const uint64_t bits = (hi == 63 ? ~0ull : ((1ull << (hi + 1)) - 1)) & ~((1ull << lo) - 1);
    mask[word] |= bits;
  }
}

bool RowSet(const uint64_t mask[4], int32_t row) { return (mask[row >> 6] >> (row & 63)) & 1; }

void ShadeColumn(CSketch* w, int32_t column, const uint16_t* palette) {
  CPlotModel* model = w->model;
  const BcdReal x = PixelToValue(&w->xAxis, column);
  BcdReal y{};
  model->EvaluateItem(&y, model->CurrentItem(), x, nullptr);
  if (BcdIsUndefined(&y)) return;
  const int32_t axisRow = ZeroPixel(&w->yAxis), curveRow = ValueToPixel(&w->yAxis, y);
  const int32_t top = std::min(axisRow, curveRow), bottom = std::max(axisRow, curveRow);
  if (bottom < 0 || top >= std::min(w->height, SHADE_MASK_ROWS)) return;  // wholly outside
  uint64_t above[4] = {}, below[4] = {};
  // The axis row itself stays: rows up to the curve above it, or down to the curve below it.
  if (curveRow < axisRow)
    SetRows(above, curveRow, axisRow - 1);
  else if (curveRow > axisRow)
    SetRows(below, axisRow + 1, curveRow);
  const int32_t last = std::min(w->height, SHADE_MASK_ROWS) - 1;
  // With the axis at row 100 and the curve at 97, rows 97 to 99 change and row 100 is in neither
  // mask. The row limit also keeps RowSet inside its four words.
  for (int32_t row = std::max(top, 0); row <= std::min(bottom, last); ++row) {
    const int32_t kind = RowSet(above, row) ? SHADE_KIND_ABOVE : RowSet(below, row) ? SHADE_KIND_BELOW : -1;
    if (kind < 0) continue;
    const uint16_t colour = palette[kind * 2 + ShadePatternBit(kind, column, row)];
    w->SetPixel(column, row, uint16_t(w->GetPixel(column, row) ^ colour));
  }
}

// ---- The tool's callbacks ----

int32_t* PixelsOf(CPlotModel* model, CSketch* w) {
  ItemChoiceToolState* state = ItemChoiceState(model);
  return w == model->secondSketch ? state->secondPixels : state->mainPixels;
}

// Bit 1 means the start column is fixed; bit 2, tested separately, means the end is fixed too.
bool Marked(CPlotModel* model) { return (ItemChoiceState(model)->flags & 1) != 0; }

void Shade(CSketch* w) {
  if (!Marked(w->model)) return;
  const int32_t* p = PixelsOf(w->model, w);
  ShadeArea(w, p[0], p[1]);
}

void AreaCursorMoved(CSketch* w, SketchPoint target) {
  CPlotModel* model = w->model;
  int32_t* p = PixelsOf(model, w);
  // Before the start mark both columns follow the cursor, so marking begins with a single column.
  // Once the end is fixed, cursor moves leave the fill alone.
  if (!Marked(model) || (ItemChoiceState(model)->flags & 2)) {
    if (!Marked(model)) p[0] = p[1] = target.x;
    return;
  }
  // This must run while p[1] still holds the old end, or the wrong columns would be toggled.
  Shade(w);  // off
  p[1] = std::clamp(target.x, 0, w->width - 1);
  Shade(w);  // on again to the new column
}

void AreaAfterScroll(CSketch* w, SketchPoint delta, bool) {
  int32_t* p = PixelsOf(w->model, w);
  p[0] += delta.x;
  p[1] += delta.x;
  Shade(w);
}

}  // namespace

const uint16_t* ShadePalette(uint16_t background) {
  const int32_t sum = (background & 31) + ((background >> 5) & 31) + ((background >> 10) & 31);
  return sum < DARK_THEME_SUM ? kDarkPalette : kLightPalette;
}

int32_t ShadePatternBit(int32_t kind, int32_t column, int32_t row) {
  return (kPatterns[kind % 3][row & 7] >> (column & 7)) & 1;
}

void ShadeArea(CSketch* w, int32_t first, int32_t last) {
  const uint16_t* palette = ShadePalette(GetThemeColor());
  const int32_t step = first <= last ? 1 : -1;
  // The exit test follows the work, so first equal to last shades one column and no column is
  // toggled twice.
  for (int32_t column = first;; column += step) {
    if (column >= 0 && column < w->width) ShadeColumn(w, column, palette);
    if (column == last) break;
  }
}

void InstallAreaShading() {
  // Starting from the installed set keeps the operations that are not replaced here.
  PlotToolOperations operations = PlotTools();
  operations.areaCursorMoved = AreaCursorMoved;
  operations.areaShade = Shade;
  operations.areaAfterScroll = AreaAfterScroll;
  // Recomputes the columns from the x values without drawing; until the end is fixed, the last
  // traced x stands in for it.
  operations.areaRemark = [](CSketch* w) {
    ItemChoiceToolState* state = ItemChoiceState(w->model);
    int32_t* p = PixelsOf(w->model, w);
    p[0] = ValueToPixel(&w->xAxis, state->startX);
    BcdReal x{};
    w->model->LastTracedX(&x);
    p[1] = ValueToPixel(&w->xAxis, (state->flags & 2) ? state->endX : x);
  };
  InstallPlotToolOperations(operations);
}

}  // namespace Grapher
