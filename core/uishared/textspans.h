// The spans of text drawing: glyphs into the root's pixels, and the visibility test that only
// notes that some piece of a rectangle is visible.
#pragma once

#include <cstdint>

#include "core/uishared/bitmaprecord.h"

// The glyph's box in root coordinates, as the text layer builds it. Fields in their order.
struct GlyphSpanRecord {
  int32_t left = 0;  // column of the glyph's first column
  int32_t top = 0;   // row of its first row
  uint16_t colour = 0;
  uint8_t columns = 0;  // columns drawn (the glyph width or less)
  uint8_t width = 0;
  uint8_t pitch = 0;   // bytes per row
  uint8_t oneBit = 0;  // 1: eight pixels a byte, most significant bit leftmost
  const uint8_t* rows = nullptr;
};

// Per 5-bit channel (a × (256 − w) + b × w) / 256 for w from 0 to 256; bit 15 clear.
uint16_t BlendColour(uint16_t a, uint16_t b, uint32_t w);

// [GlyphSpanRecord*] 8-bit coverage a above 8 blends each 5-bit channel as
// (old × (256 − a) + colour × a) / 256 rounded down; one-bit glyphs paint their set bits.
void GlyphSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);
// [int32_t*] sets the flag to 1; writes no pixel.
void VisibleTestSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t flag, TBitmap* root);
