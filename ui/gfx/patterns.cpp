// Pattern positions come from root coordinates, so neighbouring windows filled with one pattern join
// without a seam.
#include "ui/gfx/patterns.h"

#include <climits>
#include <cstddef>

#include "core/uishared/blitspans.h"
#include "ui/display/desktop.h"
#include "ui/gfx/imageset.h"

namespace {

// The remainder in C++ takes the sign of a, so a negative one is moved up by m and the result
// stays in 0..m − 1: a = −1, m = 6 gives 5.
int32_t Mod(int64_t a, int32_t m) {
  int32_t r = int32_t(a % m);
  return r < 0 ? r + m : r;
}

}  // namespace

// The sum is taken in 64 bits before it is clamped. The result is inclusive: start 10, length 5
// gives 14, and length 0 gives 9, an end before the start.
int32_t RectLast(int32_t start, int32_t length) {
  int64_t last = int64_t(start) + length - 1;
  return last > INT_MAX ? INT_MAX : last < INT_MIN ? INT_MIN : int32_t(last);
}

void PatternSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t word, TBitmap* root) {
  const auto& r = *reinterpret_cast<const PatternRecord*>(word);
  if (!root->pixels) return;
  for (int32_t y = y1; y <= y2; ++y) {
    // Two header bytes, then two bytes per row: y = 8 is pattern row 2, at bytes 6 and 7.
    const uint8_t* p = r.pattern + 2 + 2 * Mod(y, PATTERN_SIDE);
    uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    uint16_t* row = PixelRow(root, y);
    for (int32_t x = x1; x <= x2; ++x) {
      uint32_t v = bits >> (2 * Mod(x, PATTERN_SIDE)) & 3;
      // With bit 15 masked off, a 0x8000 entry paints 0 here instead of leaving the pixel.
      row[x] = uint16_t(r.palette >> (16 * v)) & 0x7FFF;
    }
  }
}

void StripeSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t word, TBitmap* root) {
  const auto& r = *reinterpret_cast<const StripeRecord*>(word);
  if (!root->pixels) return;
  for (int32_t y = y1; y <= y2; ++y) {
    uint16_t* row = PixelRow(root, y);
    for (int32_t x = x1; x <= x2; ++x) {
      // x + y is constant along a diagonal, which makes the stripes. Mask 21 has bits 0, 2 and 4
      // set; as 6 is even, the wrap keeps the parity of x + y.
      if (!(r.mask >> Mod(int64_t(x) + y, 6) & 1)) continue;
      // The exclusive-or undoes itself, so the same stripes filled twice restore the pixels.
      row[x] = r.colour == COLOUR_NONE ? uint16_t(row[x] ^ 0x7FF0) : r.colour;
    }
  }
}

void TwoBitImageSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t word, TBitmap* root) {
  const auto& r = *reinterpret_cast<const TwoBitImageRecord*>(word);
  if (!root->pixels) return;
  int32_t w = r.image[0], h = r.image[1], pitch = (w + 3) / 4;
  const uint8_t* rows = r.image + 2;
  for (int32_t y = y1; y <= y2; ++y) {
    int64_t iy = int64_t(y) - r.top;
    if (iy < 0 || iy >= h) continue;
    uint16_t* row = PixelRow(root, y);
    for (int32_t x = x1; x <= x2; ++x) {
      int64_t ix = int64_t(x) - r.left;
      if (ix < 0 || ix >= w) continue;
      // Four pixels share a byte: ix = 5 reads bits 2 and 3 of byte 1 in the row.
      uint32_t v = rows[iy * pitch + ix / 4] >> (2 * (ix % 4)) & 3;
      auto c = uint16_t(r.palette >> (16 * v));
      // This test must come before the one for bit 15: 0x8000 has that bit too and would clear bit
      // 15 of the pixel.
      if (c == COLOUR_NONE) continue;
      row[x] = (c & 0x8000) ? uint16_t((c ^ row[x]) & 0x7FFF) : c;
    }
  }
}

void LayerColumnSpan(int32_t x1, int32_t y1, int32_t, int32_t y2, uintptr_t word, TBitmap* root) {
  const auto& r = *reinterpret_cast<const LayerRecord*>(word);
  if (!root->pixels) return;
  for (int32_t y = y1; y <= y2; ++y) {
    int64_t at = int64_t(y) - r.top;
    if (at < 0) continue;
    uint32_t bit = uint32_t(at % 64);
    // Row 70 counted from top is bit 6 of block 1. The masks carry no length, so both layers need
    // blocks for the rows up to y2.
    size_t block = size_t(at / 64);
    uint32_t v = uint32_t(r.layerA[block] >> bit & 1) + 2 * uint32_t(r.layerB[block] >> bit & 1);
    if (!v) continue;
    const LayerEntry& e = r.entries[v];
    uint16_t c = e.colours[e.dash >> Mod(int64_t(y) + r.phase, 8) & 1];
    PixelRow(root, y)[x1] ^= c;
  }
}

void Cbitmap::FillPatternRect(int32_t x, int32_t y, int32_t w, int32_t h, const uint8_t* pattern, uint32_t low,
                              uint32_t high) {
  if (!pattern || pattern[0] != PATTERN_SIDE || pattern[1] != PATTERN_SIDE) return;
  PatternRecord r{pattern, uint64_t(high) << 32 | low};
  FillClipped(x, y, RectLast(x, w), RectLast(y, h), reinterpret_cast<uintptr_t>(&r), PatternSpan);
}

void Cbitmap::FillPattern(const uint8_t* pattern, uint32_t low, uint32_t high) {
  FillPatternRect(0, 0, width, height, pattern, low, high);
}

void Cbitmap::FillStripes(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t mask) {
  StripeRecord r{mask, COLOUR_NONE};
  FillClipped(x, y, RectLast(x, w), RectLast(y, h), reinterpret_cast<uintptr_t>(&r), StripeSpan);
}

void Cbitmap::FillStripesColour(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t mask, uint16_t colour) {
  // StripeSpan reads this value as the order to invert, so passing it on would flip pixels instead
  // of painting them.
  if (colour == COLOUR_NONE) return;
  StripeRecord r{mask, colour};
  FillClipped(x, y, RectLast(x, w), RectLast(y, h), reinterpret_cast<uintptr_t>(&r), StripeSpan);
}

void FillPattern21(Cbitmap* window, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour) {
  window->FillStripesColour(x, y, w, h, STRIPE_MASK_CHECKERBOARD, colour);
}

void Cbitmap::DrawTwoBitImage(int32_t x, int32_t y, const uint8_t* image, uint32_t low, uint32_t high) {
  if (!image) return;
  int32_t ox = 0, oy = 0;
  RootOffset(this, &ox, &oy);
  // The record holds root coordinates for the span, while FillClipped gets the box in window
  // coordinates.
  TwoBitImageRecord r{x + ox, y + oy, image, uint64_t(high) << 32 | low};
  FillClipped(x, y, RectLast(x, image[0]), RectLast(y, image[1]), reinterpret_cast<uintptr_t>(&r), TwoBitImageSpan);
}

void Cbitmap::DrawHLineTheme(int32_t x1, int32_t x2, int32_t y) {
  DrawHLine(x1, x2, y, GetThemeColor());
  const AlphaImage* strip = ThemeShadowStrip();
  int32_t ox = 0, oy = 0;
  RootOffset(this, &ox, &oy);
  // The shadow starts on the row below the line, and its box ends one column before x2.
  ShadowStripRecord r{x1 + ox, y + 1 + oy, strip};
  FillClipped(x1, y + 1, x2 - 1, RectLast(y + 1, strip->height), reinterpret_cast<uintptr_t>(&r), DrawShadowStrip);
}
