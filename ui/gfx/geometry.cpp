/*
 * Clips 64-bit copies of the end points and writes them back only on a hit, so a miss changes
 * nothing.
 */
#include "ui/gfx/geometry.h"

#include "ui/gfx/segmentclip.h"

int32_t ClipLineToRange(int32_t* px1, int32_t* py1, int32_t* px2, int32_t* py2, const IntRect& r) {
  int64_t x1 = *px1, y1 = *py1, x2 = *px2, y2 = *py2;
  if (!ClipSegmentToBox(&x1, &y1, &x2, &y2, ClipBox{r.x1, r.y1, r.x2, r.y2})) return 0;
  *px1 = int32_t(x1), *py1 = int32_t(y1), *px2 = int32_t(x2), *py2 = int32_t(y2);
  return 1;
}
