// Filled polygons with opacity: the record that the polygon fill builds once per polygon and the
// span that fills one piece from it, row by row, by the even-odd rule.
#pragma once

#include <cstdint>

#include "ui/gfx/bitmap.h"

// Fields in their order; the scratch arrays live in one block that the builder allocates.
struct PolygonRecord {
  const IntPoint* vertices = nullptr;  // root coordinates, closed from the last to the first
  const uint32_t* sameDirection = nullptr;  // bit i: the outline's y direction does not reverse at vertex i
  int32_t count = 0;
  uint16_t* edges = nullptr;     // scratch: the edges active on a row
  int32_t* crossings = nullptr;  // scratch: 2x, + 1 unless counted once
  const int64_t* slopes = nullptr;  // dx/dy per edge in signed 32.32 (0 for a horizontal edge)
  uint16_t colour = 0;
  int32_t opacity = 255;
};

// [PolygonRecord*] opacity 248 or more paints the colour; less mixes it with the pixel.
void PolygonSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);
