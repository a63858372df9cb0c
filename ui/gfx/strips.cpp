/*
 * Copies rectangles unscaled to and from row 0 of a strip; since each x is the sum of the earlier
 * widths, restoring must take the rectangles in the order of saving.
 */
#include "ui/gfx/strips.h"

#include <algorithm>

#include "ui/gfx/blits.h"

int32_t CopyRectToStrip(Cbitmap* strip, const Cbitmap* source, int32_t x, const IntRect& rectangle) {
  const int32_t w = rectangle.x2 - rectangle.x1, h = rectangle.y2 - rectangle.y1;
  BlitScaled(strip, x, 0, w, h, source, rectangle.x1, rectangle.y1, w, h, COLOUR_NONE, BLIT_COPY);
  return x + w;
}

int32_t CopyStripToRect(Cbitmap* strip, Cbitmap* destination, int32_t x, const IntRect& rectangle) {
  const int32_t w = rectangle.x2 - rectangle.x1, h = rectangle.y2 - rectangle.y1;
  BlitScaled(destination, rectangle.x1, rectangle.y1, w, h, strip, x, 0, w, h, COLOUR_NONE, BLIT_COPY);
  return x + w;
}

int32_t EnsureStripSize(Cbitmap* strip, int32_t width, int32_t height) {
  if (!strip) return 0;
  if (strip->width >= width && strip->height >= height) return 1;
  // Each side grows on its own: a 100 × 20 strip asked for 60 × 30 becomes 100 × 30.
  return ReallocPixels(strip, std::max(strip->width, width), std::max(strip->height, height));
}
