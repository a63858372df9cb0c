#include "ui/gfx/geometry.h"

namespace {

enum : int { LEFT = 1, RIGHT = 2, ABOVE = 4, BELOW = 8 };

int Outcode(int64_t x, int64_t y, const IntRect& r) {
  return (x < r.x1 ? LEFT : 0) | (x > r.x2 ? RIGHT : 0) | (y < r.y1 ? ABOVE : 0) | (y > r.y2 ? BELOW : 0);
}

}  // namespace

int32_t ClipLineToRange(int32_t* px1, int32_t* py1, int32_t* px2, int32_t* py2, const IntRect& r) {
  if (r.x2 < r.x1 || r.y2 < r.y1) return 0;
  int64_t x1 = *px1, y1 = *py1, x2 = *px2, y2 = *py2;
  int c1 = Outcode(x1, y1, r), c2 = Outcode(x2, y2, r);
  // Each round moves one outside end onto an edge it lies beyond; truncation can leave it just
  // beyond another edge, so a few more rounds than edges are allowed before giving up.
  for (int round = 0; round < 8; ++round) {
    if (!(c1 | c2)) {
      *px1 = int32_t(x1), *py1 = int32_t(y1), *px2 = int32_t(x2), *py2 = int32_t(y2);
      return 1;
    }
    if (c1 & c2) return 0;
    bool first = c1 != 0;
    int c = first ? c1 : c2;
    int64_t x, y;
    if (c & (ABOVE | BELOW)) {
      y = (c & ABOVE) ? r.y1 : r.y2;
      x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
    } else {
      x = (c & LEFT) ? r.x1 : r.x2;
      y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    }
    if (first) {
      x1 = x, y1 = y, c1 = Outcode(x, y, r);
    } else {
      x2 = x, y2 = y, c2 = Outcode(x, y, r);
    }
  }
  return 0;
}
