/*
 * Draws fine lines by preparing a LineRecord and running a span routine over the line's pixel box.
 * The window overloads let FillClipped do the clipping, while the UncoveredArea overload clips to
 * its one rectangle and calls the span itself.
 */
#include "ui/plotviews/fineline.h"

#include <algorithm>

#include "ui/gfx/lines.h"

namespace Grapher {

namespace {

// Towards zero, as the bounding box of the end points is taken.
int32_t WholePixel(int32_t v) { return v / 128; }

void Paint(Cbitmap* window, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t word1, uint32_t word2,
           SpanOperation span) {
  LineRecord record;
  // The end points go in by address, so the box below must use them as the setup leaves them.
  SetupFineLine(&record, window, &x1, &y1, &x2, &y2, word1, word2);
  // WholePixel turns 200 into 1 and -100 into 0. The record travels as an integer holding its
  // stack address, so it is valid only during this call.
  window->FillClipped(WholePixel(x1), WholePixel(y1), WholePixel(x2), WholePixel(y2),
                      reinterpret_cast<uintptr_t>(&record), span);
}

}  // namespace

void DrawFineLine(Cbitmap* window, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) {
  Paint(window, x1, y1, x2, y2, colour, 0, FineLineSpan);
}

void DrawFineLine(const UncoveredArea& window, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) {
  LineRecord record;
  SetupLineRecordAt(&record, window.rootX, window.rootY, &x1, &y1, &x2, &y2, colour, 0, 7);
  const IntRect& a = window.area;
  // The area is in window coordinates; the root offset is added only for the span call.
  const int32_t px1 = std::max(WholePixel(x1), a.x1), py1 = std::max(WholePixel(y1), a.y1);
  const int32_t px2 = std::min(WholePixel(x2), a.x2), py2 = std::min(WholePixel(y2), a.y2);
  if (px2 < px1 || py2 < py1) return;
  FineLineSpan(px1 + window.rootX, py1 + window.rootY, px2 + window.rootX, py2 + window.rootY,
               reinterpret_cast<uintptr_t>(&record), window.root);
}

void DrawFineLineTwoTone(Cbitmap* window, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pen,
                         uint32_t colours) {
  Paint(window, x1, y1, x2, y2, pen, colours, FineLineSpanTwoTone);
}

}  // namespace Grapher
