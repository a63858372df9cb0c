// The scroll arrows of the full-screen editor and of its page keys: two sets, one per theme icon
// set, each a left, right, up and down arrow in the image record format (ink pixels 0, the rest
// transparent). They are drawn as masks in the caller's colour.
#pragma once

#include <cstdint>

#include "core/uishared/bitmaprecord.h"

class Cbitmap;

enum ScrollArrow : int32_t { ARROW_LEFT = 0, ARROW_RIGHT = 1, ARROW_UP = 2, ARROW_DOWN = 3 };
constexpr int32_t ARROW_SIDE_SHORT = 7;
constexpr int32_t ARROW_SIDE_LONG = 12;

// The arrow of the set (0 or 1): left and right 7 × 12, up and down 12 × 7.
const TBitmap* ScrollArrowImage(uint32_t set, ScrollArrow arrow);
// The theme byte's bit 0 picks the set.
uint32_t ScrollArrowSet();
// Every ink pixel of the image at (x, y) in colour.
void DrawArrowMask(Cbitmap* window, int32_t x, int32_t y, const TBitmap* image, uint16_t colour);
