#include "core/uishared/textspans.h"

namespace {

// The three 5-bit channels, each in a 16-bit lane of its own.
uint64_t Lanes(uint16_t c) { return (c & 0x1Full) | (c & 0x3E0ull) << 11 | (c & 0x7C00ull) << 22; }

}  // namespace

uint16_t BlendColour(uint16_t a, uint16_t b, uint32_t w) {
  // All channels in one multiply each: a lane's sum stays below 31 × 256, so no lane carries into
  // the next, and the shift by 8 is the division of each.
  const uint64_t sum = (Lanes(a) * (256 - w) + Lanes(b) * w) >> 8;
  return static_cast<uint16_t>((sum & 0x1F) | (sum >> 11 & 0x3E0) | (sum >> 22 & 0x7C00));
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
