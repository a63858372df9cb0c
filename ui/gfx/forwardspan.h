// The span that lets a window draw into the area of another: each visible piece is moved into the
// target's own coordinates and handed to the target's Notify operation.
#pragma once

#include <cstdint>

#include "ui/gfx/bitmap.h"

struct ForwardSpanRecord {
  Cbitmap* target = nullptr;
  uintptr_t argument = 0;
};

// What the target's Notify receives: the piece in its coordinates (inclusive) and the argument.
struct ForwardedPiece {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uintptr_t argument = 0;
};

// [ForwardSpanRecord*] nothing when the target does not lie under the painted root.
void ForwardSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t record, TBitmap* root);
