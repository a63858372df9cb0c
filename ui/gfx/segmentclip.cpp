#include "ui/gfx/segmentclip.h"

namespace {

enum : int { OUT_LEFT = 1, OUT_RIGHT = 2, OUT_TOP = 4, OUT_BOTTOM = 8 };

int OutCode(int64_t x, int64_t y, const ClipBox& box) {
  return (x < box.x1 ? OUT_LEFT : x > box.x2 ? OUT_RIGHT : 0) | (y < box.y1 ? OUT_TOP : y > box.y2 ? OUT_BOTTOM : 0);
}

// a + (b − a) × (edge − from) / (to − from), truncating; the product in 128 bits.
int64_t Crossing(int64_t a, int64_t b, int64_t edge, int64_t from, int64_t to) {
  const __int128 product = static_cast<__int128>(b - a) * static_cast<__int128>(edge - from);
  return a + static_cast<int64_t>(product / static_cast<__int128>(to - from));
}

}  // namespace

bool ClipSegmentToBox(int64_t* ax, int64_t* ay, int64_t* bx, int64_t* by, const ClipBox& box) {
  if (box.x2 < box.x1 || box.y2 < box.y1) return false;
  // Each round moves one outside end onto an edge it lies beyond; truncation can leave it just
  // beyond another edge, so a few more rounds than edges are allowed.
  for (int round = 0; round < 8; ++round) {
    const int ca = OutCode(*ax, *ay, box), cb = OutCode(*bx, *by, box);
    if ((ca | cb) == 0) return true;
    if (ca & cb) return false;
    const bool first = ca != 0;
    const int code = first ? ca : cb;
    int64_t x, y;
    if (code & (OUT_TOP | OUT_BOTTOM)) {
      y = (code & OUT_TOP) ? box.y1 : box.y2;
      x = Crossing(*ax, *bx, y, *ay, *by);
    } else {
      x = (code & OUT_LEFT) ? box.x1 : box.x2;
      y = Crossing(*ay, *by, x, *ax, *bx);
    }
    if (first) {
      *ax = x, *ay = y;
    } else {
      *bx = x, *by = y;
    }
  }
  return OutCode(*ax, *ay, box) == 0 && OutCode(*bx, *by, box) == 0;
}

bool ClipSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t segment[4]) {
  int64_t ax = segment[0], ay = segment[1], bx = segment[2], by = segment[3];
  if (!ClipSegmentToBox(&ax, &ay, &bx, &by, ClipBox{x1, y1, x2, y2})) return false;
  segment[0] = int32_t(ax), segment[1] = int32_t(ay), segment[2] = int32_t(bx), segment[3] = int32_t(by);
  return true;
}
