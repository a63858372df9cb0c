// The one segment clipper of the drawing code: the pixel lines, the patterned lines of the
// equation views and the plot sketches all cut their segments here, by the same rule.
#pragma once

#include <cstdint>

// An inclusive box in whatever unit the caller draws in (pixels or 1/128 pixels).
struct ClipBox {
  int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Moves the ends of (ax, ay)-(bx, by) that lie outside the box onto its edges along the segment;
// each crossing is a product divided by a difference, truncated toward zero, with the product
// taken wide enough that no coordinate of 32 bits (or sub-pixel ones of 40) can overflow it.
// false when the segment misses the box (the ends are then unspecified).
bool ClipSegmentToBox(int64_t* ax, int64_t* ay, int64_t* bx, int64_t* by, const ClipBox& box);

// The plot sketches' form: the clip's corners (x1, y1)-(x2, y2) inclusive, the segment in and out
// as {x1, y1, x2, y2}; false, the segment unchanged, when nothing of it remains.
bool ClipSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t segment[4]);
