// Saving what lies under a few rectangles into one strip bitmap, side by side, and putting it back:
// each copy answers the x where the next rectangle goes.
#pragma once

#include <cstdint>

#include "ui/gfx/bitmap.h"
#include "ui/gfx/geometry.h"

// The rectangle (x2 − x1 wide, y2 − y1 high) of source to (x, 0) of the strip, unscaled, every
// pixel as it is → x + the width.
int32_t CopyRectToStrip(Cbitmap* strip, const Cbitmap* source, int32_t x, const IntRect& rectangle);
// The reverse: from (x, 0) of the strip back into the rectangle of destination → x + the width.
int32_t CopyStripToRect(Cbitmap* strip, Cbitmap* destination, int32_t x, const IntRect& rectangle);
// Widens a root strip to at least width × height (never narrower); 0 when the storage fails.
int32_t EnsureStripSize(Cbitmap* strip, int32_t width, int32_t height);
