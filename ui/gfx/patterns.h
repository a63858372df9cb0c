// Patterned and image spans: the 6 × 6 pattern, diagonal stripes, two-bit images and the two-layer
// plot column. Their records hold positions in root coordinates.
#pragma once

#include <cstdint>

#include "ui/gfx/bitmap.h"

constexpr uint8_t PATTERN_SIDE = 6;
constexpr uint32_t STRIPE_MASK_CHECKERBOARD = 21;  // (x + y) even

struct PatternRecord {
  const uint8_t* pattern = nullptr;  // width byte, height byte, six 16-bit rows (low byte first)
  uint64_t palette = 0;              // four 16-bit colours, entry 0 lowest
};
// [PatternRecord*] pixel (x, y) takes the pattern pixel (x mod 6, y mod 6), bit 15 cleared.
void PatternSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);

struct StripeRecord {
  uint32_t mask = 0;  // 6 bits
  uint16_t colour = 0;
};
// [StripeRecord*] pixels whose bit ((x + y) mod 6) of the mask is set take the colour, or, for
// colour 0x8000, their own value exclusive-or 0x7ff0.
void StripeSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);

struct TwoBitImageRecord {
  int32_t left = 0, top = 0;
  const uint8_t* image = nullptr;  // width byte, height byte, rows of (width + 3) / 4 bytes, leftmost pixel lowest
  uint64_t palette = 0;
};
// [TwoBitImageRecord*] 0x8000 leaves the pixel, a colour with bit 15 combines as
// (colour xor pixel) and 0x7fff, any other is written.
void TwoBitImageSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);

struct LayerEntry {
  uint8_t dash = 0;          // bit p chooses colours[1] at dash phase p
  uint16_t colours[2] = {0, 0};
};
struct LayerRecord {
  const uint64_t* layerA = nullptr;  // one mask per block of 64 rows, bit (row mod 64)
  const uint64_t* layerB = nullptr;
  int32_t top = 0;    // root row of the masks' row 0
  int32_t phase = 0;  // added to the row for the dash phase
  LayerEntry entries[4];  // by v = A + 2 × B; entry 0 unused
};
// [LayerRecord*] column x1 from y1 to y2: v = 0 leaves the pixel, else it is exclusive-or'ed with
// the entry's colour of dash phase (y + phase) mod 8.
void LayerColumnSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);

// FillStripesColour with the checkerboard mask.
void FillPattern21(Cbitmap* window, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour);
// The last column or row of a rectangle from its start and length, kept inside int32.
int32_t RectLast(int32_t start, int32_t length);
