// The drawing surface through which plot windows draw. A colour with bit 15 asks for a half-tone:
// the colour without bit 15 on the checkerboard of stripe mask 21, the other pixels kept.
#pragma once

#include <cstdint>

#include "ui/windows/window.h"

namespace Grapher {

constexpr uint16_t CANVAS_HALF_TONE = 0x8000;

struct CanvasBounds {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

class CPlotCanvas {
 public:
  CPlotCanvas(void* plotRecord, uint32_t styleFlags, Cbitmap* target)
      : plotRecord(plotRecord), styleFlags(styleFlags), target(target) {}
  virtual ~CPlotCanvas() = default;

  virtual int32_t Width() { return target->width; }
  virtual int32_t Height() { return target->height; }
  virtual void Bounds(CanvasBounds* out) { *out = {0, 0, target->width, target->height}; }
  // The target in the theme colour.
  virtual void Clear();
  // Both corners included.
  virtual void FillRect(int32_t x1, int32_t x2, int32_t y1, int32_t y2, uint16_t colour);
  virtual void DrawHLine(int32_t x1, int32_t x2, int32_t y, uint16_t colour);
  virtual void DrawVLine(int32_t x, int32_t y1, int32_t y2, uint16_t colour);
  virtual void SetPixel(int32_t x, int32_t y, uint16_t colour) { target->SetPixel(x, y, colour); }
  // Clear, then DrawVLine from y1 to y2 at each of n ascending columns, where the canvas can do both
  // in one pass; false (nothing done) where it cannot.
  virtual bool ClearWithVLines(const int32_t* columns, int32_t n, int32_t y1, int32_t y2, uint16_t colour) {
    (void)columns, (void)n, (void)y1, (void)y2, (void)colour;
    return false;
  }
  // DrawVLine at each of n ascending columns, DrawHLine at each of n ascending rows.
  virtual void DrawVLines(const int32_t* columns, int32_t n, int32_t y1, int32_t y2, uint16_t colour) {
    for (int32_t i = 0; i < n; ++i) DrawVLine(columns[i], y1, y2, colour);
  }
  virtual void DrawHLines(const int32_t* rows, int32_t n, int32_t x1, int32_t x2, uint16_t colour) {
    for (int32_t i = 0; i < n; ++i) DrawHLine(x1, x2, rows[i], colour);
  }
  // SetPixel at every crossing of the ascending rows and columns.
  virtual void SetPixelsAt(const int32_t* rows, int32_t rowCount, const int32_t* columns, int32_t n, uint16_t colour) {
    for (int32_t i = 0; i < rowCount; ++i) SetPixelsInRow(rows[i], columns, n, colour);
  }
  // SetPixel at each of n ascending columns of row y.
  virtual void SetPixelsInRow(int32_t y, const int32_t* columns, int32_t n, uint16_t colour) {
    for (int32_t i = 0; i < n; ++i) SetPixel(columns[i], y, colour);
  }
  // Theme colour 305; the 3:1 mix of 312 and 307; the 7:1 mix of 311 and 312.
  virtual uint16_t LabelColour();
  virtual uint16_t GridColour();
  virtual uint16_t AxisColour();
  virtual int32_t TextWidth(const char16_t* text, int32_t font);
  // A label in the label colour; flags bits 0-3 the text size.
  virtual void DrawText(int32_t x, int32_t y, const char16_t* text, uint32_t flags);

  void* plotRecord;  // a record of the plot window, given at construction
  uint32_t styleFlags;  // the plot model's
  Cbitmap* target;  // a window or a picture of its own
};

// The label texts: the current plot model's axis names ("X" and "Y" without a model).
const char16_t* CanvasHorizontalName();
const char16_t* CanvasVerticalName();

}  // namespace Grapher
