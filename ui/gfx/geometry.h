// Small geometry of the bitmap layer: integer points, rectangle records of two inclusive corners,
// and the segment clipper of the line spans.
#pragma once

#include <cstdint>

struct IntPoint {
  int32_t x = 0, y = 0;
};

// Inclusive corners (x1, y1) and (x2, y2).
struct IntRect {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

inline IntPoint PointAdd(IntPoint a, IntPoint b) { return {a.x + b.x, a.y + b.y}; }
// Adds the point to both corners.
inline void OffsetRect(IntRect* rect, IntPoint offset) {
  rect->x1 += offset.x;
  rect->y1 += offset.y;
  rect->x2 += offset.x;
  rect->y2 += offset.y;
}

// Clips the segment (x1, y1)-(x2, y2) to the inclusive range: end points outside are moved to the
// range's edges along the segment, the crossings found by truncating integer division. 1 with the
// end points inside the range; 0, the points unchanged, when the segment misses it.
int32_t ClipLineToRange(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, const IntRect& range);

// Adds (dx, dy) to a stored point.
inline void PointAddOffset(IntPoint* point, int32_t dx, int32_t dy) {
  point->x += dx;
  point->y += dy;
}

// The 3-bit field in bits 15-17 of a window's flags word that plot and table windows keep.
inline uint32_t WindowFlagField(uint32_t flags) { return (flags >> 15) & 7; }
inline uint32_t SetWindowFlagField(uint32_t flags, uint32_t value) {
  return (flags & ~(7u << 15)) | ((value & 7) << 15);
}
