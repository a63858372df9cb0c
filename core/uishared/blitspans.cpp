/*
 * Copies or blends image pixels into one visible piece of a root bitmap. Both spans take a piece
 * that already lies in the root and limit it further to what their image covers, so neither reads
 * image pixels outside it.
 */
#include "core/uishared/blitspans.h"

#include <cstddef>

#include "core/uishared/textspans.h"

void BlitSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t word, TBitmap* root) {
  const auto* r = reinterpret_cast<const BlitSpanRecord*>(word);
  const TBitmap* src = r->source;
  if (!root->pixels || !src || !src->pixels) return;
  // The piece cut to where its source lies inside the source bitmap (64-bit: offsets come from callers).
  int64_t ax1 = x1, ay1 = y1, ax2 = x2, ay2 = y2;
  // With offsetX −5 and a source 10 wide, a piece from 0 to 20 shrinks to 5 to 14, which reads
  // source columns 0 to 9.
  if (ax1 + r->offsetX < 0) ax1 = -int64_t(r->offsetX);
  if (ay1 + r->offsetY < 0) ay1 = -int64_t(r->offsetY);
  if (ax2 + r->offsetX > src->width - 1) ax2 = int64_t(src->width) - 1 - r->offsetX;
  if (ay2 + r->offsetY > src->height - 1) ay2 = int64_t(src->height) - 1 - r->offsetY;
  if (ax1 > ax2 || ay1 > ay2) return;
  uint16_t key = r->keyColour;
  for (int64_t y = ay1; y <= ay2; ++y) {
    uint16_t* out = PixelRow(root, int32_t(y));
    // The offset goes into the pointer, so in[x] and out[x] share the root's x.
    const uint16_t* in = PixelRow(const_cast<TBitmap*>(src), int32_t(y + r->offsetY)) + r->offsetX;
    for (int64_t x = ax1; x <= ax2; ++x) {
      uint16_t p = in[x];
      if (r->mode == 0) {
        out[x] = p;
      } else if (r->mode == 1) {
        if (!(p & 0x8000) && (key == COLOUR_NONE || p != key)) out[x] = p;
      } else {
        out[x] = (p & 0x8000) ? key : p;
      }
    }
  }
}

void DrawShadowStrip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t word, TBitmap* root) {
  const auto* r = reinterpret_cast<const ShadowStripRecord*>(word);
  const AlphaImage* img = r->image;
  // The width check also keeps the remainder below from dividing by zero.
  if (!root->pixels || !img || img->width <= 0) return;
  for (int32_t y = y1; y <= y2; ++y) {
    int64_t row = int64_t(y) - r->top;
    if (row < 0 || row >= img->height) continue;
    uint16_t* out = PixelRow(root, y);
    for (int32_t x = x1; x <= x2; ++x) {
      int64_t col = (int64_t(x) - r->left) % img->width;
      // The remainder takes the sign of the dividend: one column left of the strip, at width 8,
      // gives −1 and becomes column 7.
      if (col < 0) col += img->width;
      size_t i = size_t(row) * img->width + size_t(col);
      if (img->alpha[i]) out[x] = BlendColour(out[x], img->colours[i], img->alpha[i]);
    }
  }
}
