// The plot cursor images: the nine shapes by where the point lies (inside, or beyond an edge or
// corner: an arrow towards it) and the trace cursor. Two-bit images of at most 9 × 9 pixels:
// value 0 the outline (background colour), 1 the mark (foreground colour), 2 transparent.
#pragma once

#include <cstdint>

namespace Grapher {

constexpr int32_t CURSOR_IMAGE_COUNT = 10;  // shapes 0-8 by position, 9 the trace cursor

struct SketchCursorImage {
  const uint8_t* image;  // width, height, rows of (width + 3) / 4 bytes
  int8_t hotX, hotY;
};

// Null for a shape out of range.
const SketchCursorImage* CursorImage(int32_t shape);

}  // namespace Grapher
