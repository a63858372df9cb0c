// Small integer geometry of the plot windows: clamps, point differences, the box-zoom corners put
// in order, and the 256-row masks of the area shading.
#pragma once

#include <cstdint>

#include "ui/gfx/geometry.h"

// Each coordinate clamped to −a..a.
inline IntPoint ClampToRange(IntPoint p, int32_t a) {
  auto clamp = [a](int32_t v) { return v < -a ? -a : v > a ? a : v; };
  return {clamp(p.x), clamp(p.y)};
}
// n clamped to −2^30..2^30 (plot codes stay far from the 32-bit edges).
inline int32_t ClampCode(int64_t n) {
  constexpr int64_t LIMIT = int64_t(1) << 30;
  return int32_t(n < -LIMIT ? -LIMIT : n > LIMIT ? LIMIT : n);
}
inline IntPoint PointSub(IntPoint a, IntPoint b) { return {a.x - b.x, a.y - b.y}; }
inline int32_t Abs(int32_t v) { return v < 0 ? -v : v; }
// A move of zero is not scrolled.
inline bool PointIsNonZero(IntPoint p) { return p.x != 0 || p.y != 0; }
// The rectangle with x1 ≤ x2 and y1 ≤ y2, whatever order the corners came in.
inline void NormaliseRect(IntRect* out, const IntRect& rect) {
  *out = {rect.x1 < rect.x2 ? rect.x1 : rect.x2, rect.y1 < rect.y2 ? rect.y1 : rect.y2,
          rect.x1 < rect.x2 ? rect.x2 : rect.x1, rect.y1 < rect.y2 ? rect.y2 : rect.y1};
}

// Rows 0 to 255 in four 64-bit words, bit n of the mask for row n.
struct RowMask {
  uint64_t words[4] = {};
};
// Row n set; rows outside 0..255 are ignored.
inline void SetRow(RowMask* mask, int32_t n) {
  if (n >= 0 && n <= 255) mask->words[n >> 6] |= uint64_t(1) << (n & 63);
}
inline bool RowIsSet(const RowMask& mask, int32_t n) {
  return n >= 0 && n <= 255 && ((mask.words[n >> 6] >> (n & 63)) & 1) != 0;
}
inline void ClearMask(RowMask* mask) { *mask = RowMask{}; }
// Every row set in other is cleared in mask.
inline void RemoveRows(RowMask* mask, const RowMask& other) {
  for (int i = 0; i < 4; ++i) mask->words[i] &= ~other.words[i];
}
