// Copying bitmaps into windows, scaled or not, with transparency, and bitmap-to-bitmap copies.
#pragma once

#include <cstdint>

#include "ui/gfx/bitmap.h"

// Fields in their order: the scaled blit's record.
struct BlitRecord {
  int32_t destLeft = 0, destTop = 0;  // root coordinates of the destination rectangle's corner
  const TBitmap* source = nullptr;    // the source's root
  int32_t sourceLeft = 0, sourceTop = 0;  // in that root's coordinates
  int32_t xStep = 0, yStep = 0;       // source pixels per destination pixel, 11 fractional bits
  uint16_t colour = COLOUR_NONE;
  int32_t mode = 1;
};

constexpr int32_t BLIT_COPY = 0;
constexpr int32_t BLIT_TRANSPARENT = 1;
constexpr int32_t BLIT_PAINT_TRANSPARENT = 2;

// [BlitRecord*] each destination pixel from its source pixel (clamped to the source's last column
// and row); pixels with bit 15 or equal to the colour are not written.
void ScaledBlitSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);

// The source rectangle (sx, sy, sw, sh) into the destination (dx, dy, dw, dh), scaled when the
// sizes differ (then always transparent as mode 1). The source rectangle is cut to the source on
// every side, the destination in proportion; a size of 0 or less draws nothing.
void BlitScaled(Cbitmap* window, int32_t dx, int32_t dy, int32_t dw, int32_t dh, const TBitmap* source,
                int32_t sx, int32_t sy, int32_t sw, int32_t sh, uint16_t colour, int32_t mode);
// The whole source at its own size at (x, y).
void DrawBitmap(Cbitmap* window, int32_t x, int32_t y, const TBitmap* source, uint16_t colour, int32_t mode);
// The source's top left w × h at (x, y), unscaled.
void BlitWithSource(Cbitmap* window, int32_t x, int32_t y, int32_t w, int32_t h, const TBitmap* source,
                    uint16_t colour, int32_t mode);
// The source rectangle at (sx, sy) into the window's top left corner, unscaled.
void BlitWithMask(Cbitmap* window, int32_t w, int32_t h, const TBitmap* source, int32_t sx, int32_t sy,
                  uint16_t colour, int32_t mode);

// Copies pixels from the source's root to the destination's root, both rectangles first cut to
// their bitmaps and every ancestor (ignoring covering windows).
void CopyBitmapRect(TBitmap* destination, int32_t x, int32_t y, int32_t width, int32_t height, const TBitmap* source,
                    int32_t sx, int32_t sy);
void CopyBitmap(TBitmap* destination, int32_t x, int32_t y, const TBitmap* source);

// When the rectangle (x1, y1, x2, y2; right and bottom exclusive) overlaps the parent, a child
// bitmap over it is stored at out and out + 1 is answered; otherwise out.
Cbitmap** MakeChildBitmap(const IntRect& rectangle, Cbitmap* parent, Cbitmap** out);
