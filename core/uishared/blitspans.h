// The core's spans that copy or blend images into a root's pixels: the unscaled bitmap copy and the
// shadow strip under themed rules. The window system fills their records.
#pragma once

#include <cstdint>

#include "core/uishared/bitmaprecord.h"

// Fields in their order. Source pixel of root pixel (x, y): (x + offsetX, y + offsetY) of source.
struct BlitSpanRecord {
  const TBitmap* source = nullptr;  // a root
  int32_t offsetX = 0;
  int32_t offsetY = 0;
  int32_t mode = 0;          // 0 copy; 1 transparent (bit 15, and the key unless it is 0x8000); else key for bit 15
  uint16_t keyColour = COLOUR_NONE;
};

// [BlitSpanRecord*] the piece's part whose source lies inside the source; nothing when either has
// no pixels.
void BlitSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);

// An image with an alpha value per pixel (0 leaves the pixel, 255 nearly replaces it).
struct AlphaImage {
  int32_t width = 0;
  int32_t height = 0;
  const uint16_t* colours = nullptr;  // width × height, row by row
  const uint8_t* alpha = nullptr;
};

struct ShadowStripRecord {
  int32_t left = 0;  // root coordinates of the strip's first column and row
  int32_t top = 0;
  const AlphaImage* image = nullptr;
};

// [ShadowStripRecord*] blends the strip image, repeated across, into the pixels of the piece that
// lie in its rows: per channel (old × (256 − a) + colour × a) / 256.
void DrawShadowStrip(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);

// The window system's other spelling of the bitmap copy span.
inline constexpr auto CopyBlitSpan = &BlitSpan;
