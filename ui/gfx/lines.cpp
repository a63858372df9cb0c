// The line walks. The plain walk is the integer error walk of the segment clipped to each piece;
// the fine walk follows the exact sub-pixel segment from cell to cell.
#include "ui/gfx/lines.h"

#include "ui/gfx/geometry.h"

namespace {

// Visits every pixel of the error walk from (x1, y1) to (x2, y2), x1 ≤ x2, both ends.
template <class Visit>
void WalkLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) {
  int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
  int64_t ady = dy < 0 ? -dy : dy;
  int32_t sy = dy < 0 ? -1 : 1;
  int32_t x = x1, y = y1;
  if (ady < dx) {
    int64_t err = dx / 2;
    for (;;) {
      visit(x, y);
      if (x == x2) break;
      ++x;
      err -= ady;
      if (err < 0) y += sy, err += dx;
    }
  } else {
    int64_t err = ady / 2;
    for (;;) {
      visit(x, y);
      if (y == y2) break;
      y += sy;
      err -= dx;
      if (err < 0) ++x, err += ady;
    }
  }
}

bool Inside(const IntRect& r, int32_t x, int32_t y) { return x >= r.x1 && x <= r.x2 && y >= r.y1 && y <= r.y2; }

// The segment clipped to the range, false when it misses it; a segment inside is left as it is.
bool ClipInto(int32_t s[4], const IntRect& r) {
  if (Inside(r, s[0], s[1]) && Inside(r, s[2], s[3])) return true;  // most segments of a curve
  return ClipLineToRange(&s[0], &s[1], &s[2], &s[3], r) != 0;
}

// The record's segment clipped to the piece; false when it misses it.
bool ClipToPiece(const LineRecord& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t out[4]) {
  out[0] = r.x1, out[1] = r.y1, out[2] = r.x2, out[3] = r.y2;
  return ClipInto(out, IntRect{x1, y1, x2, y2});
}

// Visits the cells that the segment (1/128 pixel, x1 ≤ x2) passes through, from the first end's
// to the last end's, each step to a 4-neighbour; minor is true for a step along the minor axis.
template <class Visit>
void WalkFine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) {
  // Upward segments are walked mirrored (y → −1 − y), so the walk always goes right and down.
  bool up = y2 < y1;
  int64_t fy1 = up ? -1 - int64_t(y1) : y1, fy2 = up ? -1 - int64_t(y2) : y2;
  int64_t dx = int64_t(x2) - x1, dy = fy2 - fy1;
  int64_t cx = int64_t(x1) >> 7, cy = fy1 >> 7, ex = int64_t(x2) >> 7, ey = fy2 >> 7;
  // Twice the cross product of the cell's lower right corner against the segment, the end point
  // taken at the middle of its 1/128 cell so that exact hits on a corner are rare.
  int64_t px = 2 * (x1 & 127) + 1, py = 2 * (fy1 & 127) + 1;
  int64_t d = dx * (256 - py) - dy * (256 - px);
  bool steep = dy > dx;
  auto put = [&](bool minor) { visit(int32_t(cx), int32_t(up ? -1 - cy : cy), minor); };
  put(false);
  while (cx != ex || cy != ey) {
    bool stepX = cx != ex && (cy == ey || d >= 0);
    if (stepX)
      ++cx, d -= 256 * dy;
    else
      ++cy, d += 256 * dx;
    put(stepX == steep);
  }
}

bool ClipFine(const LineRecord& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t out[4]) {
  out[0] = r.x1, out[1] = r.y1, out[2] = r.x2, out[3] = r.y2;
  IntRect range{int32_t(int64_t(x1) * 128), int32_t(int64_t(y1) * 128), int32_t(int64_t(x2) * 128 + 127),
                int32_t(int64_t(y2) * 128 + 127)};
  return ClipInto(out, range);
}

uint32_t SwapHalves(uint32_t w) { return w >> 16 | w << 16; }

}  // namespace

void LineSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t word, TBitmap* root) {
  const auto& r = *reinterpret_cast<const LineRecord*>(word);
  int32_t s[4];
  if (!root->pixels || !ClipToPiece(r, x1, y1, x2, y2, s)) return;
  auto colour = uint16_t(r.colour1);
  WalkLine(s[0], s[1], s[2], s[3], [&](int32_t x, int32_t y) { WritePixel(root, x, y, colour); });
}

void DitherLineSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t word, TBitmap* root) {
  const auto& r = *reinterpret_cast<const LineRecord*>(word);
  int32_t s[4];
  if (!root->pixels || !ClipToPiece(r, x1, y1, x2, y2, s)) return;
  uint64_t fields = uint64_t(r.colour2) << 32 | r.colour1;
  WalkLine(s[0], s[1], s[2], s[3], [&](int32_t x, int32_t y) {
    auto c = uint16_t(fields >> (16 * (2 * (y & 1) + (x & 1))));
    if (c != COLOUR_NONE) WritePixel(root, x, y, c);
  });
}

void FineLineSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t word, TBitmap* root) {
  const auto& r = *reinterpret_cast<const LineRecord*>(word);
  int32_t s[4];
  if (!root->pixels || !ClipFine(r, x1, y1, x2, y2, s)) return;
  auto colour = uint16_t(r.colour1);
  WalkFine(s[0], s[1], s[2], s[3], [&](int32_t x, int32_t y, bool) { WritePixel(root, x, y, colour); });
}

void FineLineSpanTwoTone(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t word, TBitmap* root) {
  const auto& r = *reinterpret_cast<const LineRecord*>(word);
  int32_t s[4];
  if (!root->pixels || !ClipFine(r, x1, y1, x2, y2, s)) return;
  int64_t dy = int64_t(r.y2) - r.y1;
  bool steep = (dy < 0 ? -dy : dy) > int64_t(r.x2) - r.x1;
  uint32_t dash = steep ? r.colour1 >> 16 : r.colour1 & 0xFFFF;
  auto inner = uint16_t(r.colour2 & 0x7FFF), outer = uint16_t((r.colour2 >> 16) & 0x7FFF);
  WalkFine(s[0], s[1], s[2], s[3], [&](int32_t x, int32_t y, bool minor) {
    // The dash phase comes from the major coordinate, so pieces of one segment agree.
    int32_t major = steep ? y : x;
    if (!(dash >> (((major % 6) + 6) % 6) & 1)) return;
    WritePixel(root, x, y, ReadPixel(root, x, y) ^ (minor ? outer : inner));
  });
}

void SetupLineRecord(LineRecord* record, Cbitmap* window, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2,
                     uint32_t colour1, uint32_t colour2, int32_t shift) {
  int32_t ox = 0, oy = 0;
  RootOffset(window, &ox, &oy);
  SetupLineRecordAt(record, ox, oy, x1, y1, x2, y2, colour1, colour2, shift);
}

void SetupLineRecordAt(LineRecord* record, int32_t ox, int32_t oy, int32_t* x1, int32_t* y1, int32_t* x2,
                       int32_t* y2, uint32_t colour1, uint32_t colour2, int32_t shift) {
  if (*x1 > *x2) {
    int32_t t = *x1;
    *x1 = *x2, *x2 = t;
    t = *y1, *y1 = *y2, *y2 = t;
  }
  int32_t mx = int32_t(uint32_t(ox) << shift), my = int32_t(uint32_t(oy) << shift);
  *record = LineRecord{*x1 + mx, *y1 + my, *x2 + mx, *y2 + my, colour1, colour2};
  if (*y1 > *y2) {
    int32_t t = *y1;
    *y1 = *y2, *y2 = t;
  }
}

void DrawLine(Cbitmap* window, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) {
  LineRecord r;
  SetupLineRecord(&r, window, &x1, &y1, &x2, &y2, colour, 0, 0);
  window->FillClipped(x1, y1, x2, y2, reinterpret_cast<uintptr_t>(&r), LineSpan);
}

void Cbitmap::DrawLineRecord(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const LineColourSource& source) {
  bool swap = source.flags & 1;
  LineRecord r;
  SetupLineRecord(&r, this, &x1, &y1, &x2, &y2, swap ? SwapHalves(source.colour1) : source.colour1,
                  swap ? SwapHalves(source.colour2) : source.colour2, 0);
  FillClipped(x1, y1, x2, y2, reinterpret_cast<uintptr_t>(&r), DitherLineSpan);
}

void DrawPatternedLine(Cbitmap* window, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t word1,
                       uint32_t word2, int32_t xPhase, int32_t yPhase) {
  // The span reads parity in root coordinates: the window's offset joins the phases.
  int32_t ox = 0, oy = 0;
  RootOffset(window, &ox, &oy);
  if ((xPhase + ox) & 1) word1 = SwapHalves(word1), word2 = SwapHalves(word2);
  if ((yPhase + oy) & 1) {
    uint32_t t = word1;
    word1 = word2, word2 = t;
  }
  window->DrawLineRecord(x1, y1, x2, y2, LineColourSource{0, word1, word2});
}

uint16_t MixColours(uint16_t a, uint16_t b, uint32_t weight, uint32_t shift) {
  uint32_t out = 0, full = 1u << shift;
  for (int s = 0; s <= 10; s += 5) {
    uint32_t ca = (a >> s) & 31, cb = (b >> s) & 31;
    out |= (((ca * weight + cb * (full - weight)) >> shift) & 31) << s;
  }
  return uint16_t(out);
}
