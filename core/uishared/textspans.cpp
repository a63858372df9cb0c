#include "core/uishared/textspans.h"

uint16_t BlendColour(uint16_t a, uint16_t b, uint32_t w) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 10; shift += 5) {
    uint32_t ca = (a >> shift) & 31, cb = (b >> shift) & 31;
    out |= ((ca * (256 - w) + cb * w) / 256) << shift;
  }
  return static_cast<uint16_t>(out);
}

void GlyphSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t word, TBitmap* root) {
  const auto* g = reinterpret_cast<const GlyphSpanRecord*>(word);
  if (!root->pixels || !g->rows) return;
  for (int32_t y = y1; y <= y2; ++y) {
    const uint8_t* src = g->rows + static_cast<intptr_t>(y - g->top) * g->pitch;
    uint16_t* row = PixelRow(root, y);
    for (int32_t x = x1; x <= x2; ++x) {
      int32_t gx = x - g->left;
      if (g->oneBit) {
        if (src[gx / 8] & (0x80 >> (gx % 8))) row[x] = g->colour;
      } else if (uint32_t a = src[gx]; a > 8) {
        row[x] = BlendColour(row[x], g->colour, a);
      }
    }
  }
}

void VisibleTestSpan(int32_t, int32_t, int32_t, int32_t, uintptr_t flag, TBitmap*) {
  *reinterpret_cast<int32_t*>(flag) = 1;
}
