// Polygon, ellipse and flood fills. The polygon's vertices move to root coordinates in place (as
// callers expect), while the box handed to the clipping walk stays in the window's coordinates.
#include "ui/gfx/polygons.h"

#include <algorithm>
#include <vector>

#include "core/memory.h"
#include "ui/gfx/arcs.h"
#include "ui/gfx/lines.h"

namespace {

constexpr int64_t CROSSING_LIMIT = int64_t(1) << 29;  // 2x stays inside int32 beyond any piece

// The slope in 32.32 fixed point: dx = 3, dy = 2 gives 1.5 × 2^32. The shifted dx can exceed 64
// bits, hence the 128-bit step and the saturation; dy must not be 0.
int64_t Slope(int64_t dx, int64_t dy) {
  __int128 s = (__int128(dx) << 32) / dy;
  if (s > INT64_MAX) return INT64_MAX;
  if (s < INT64_MIN) return INT64_MIN;
  return int64_t(s);
}

}  // namespace

// For each row the span lists the edges that touch it, turns each into an x crossing, sorts the
// crossings and fills between pairs. It writes to the scratch arrays behind the record, so one
// record cannot serve two spans at once.
void PolygonSpan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uintptr_t word, TBitmap* root) {
  const auto& r = *reinterpret_cast<const PolygonRecord*>(word);
  if (!root->pixels || r.count < 2) return;
  const IntPoint* v = r.vertices;
  for (int32_t y = y1; y <= y2; ++y) {
    int32_t active = 0;
    for (int32_t k = 0; k < r.count; ++k) {
      const IntPoint& a = v[k];
      const IntPoint& b = v[k + 1 == r.count ? 0 : k + 1];
      if (a.y == b.y) continue;
      if (y >= std::min(a.y, b.y) && y <= std::max(a.y, b.y)) r.edges[active++] = uint16_t(k);
    }
    for (int32_t n = 0; n < active; ++n) {
      int32_t k = r.edges[n];
      const IntPoint& a = v[k];
      const IntPoint& b = v[k + 1 == r.count ? 0 : k + 1];
      int64_t da = int64_t(y) - a.y, db = int64_t(y) - b.y;
      // Working from the nearer end keeps the slope's rounding error small and gives the vertex's
      // own x on its row.
      const IntPoint& near = (da < 0 ? -da : da) <= (db < 0 ? -db : db) ? a : b;
      int64_t x = near.x + int64_t((__int128(r.slopes[k]) * (int64_t(y) - near.y)) >> 32);
      x = std::clamp(x, -CROSSING_LIMIT, CROSSING_LIMIT);
      // Both edges at a vertex are active on its row. Where the outline runs on through it, the
      // edge starting there is marked even and the one ending there odd: at x = 5 that is 10 and
      // 11, which count as one crossing. At a peak both are 11 and fill a single pixel.
      bool once = y == a.y && (r.sameDirection[k / 32] >> (k % 32) & 1);
      r.crossings[n] = int32_t(2 * x + (once ? 0 : 1));
    }
    std::sort(r.crossings, r.crossings + active);
    uint16_t* row = PixelRow(root, y);
    for (int32_t i = 0; i + 1 < active;) {
      int32_t open = r.crossings[i], close = r.crossings[i + 1];
      // An even entry does not open a span, its odd partner does: 10, 11, 41 fills 5 to 20. An
      // even closing entry takes its partner along, so 11, 40, 41 is stepped over as three.
      if (!(open & 1)) {
        ++i;
        continue;
      }
      int32_t from = std::max(open >> 1, x1), to = std::min(close >> 1, x2);
      for (int32_t x = from; x <= to; ++x)
        row[x] = r.opacity >= 248 ? r.colour : MixColours(r.colour, row[x], uint32_t(r.opacity), 8);
      i += (close & 1) ? 2 : 3;
    }
  }
}

void Cbitmap::FillPolygon(IntPoint* v, int32_t count, uint16_t colour, int32_t opacity) {
  // The early returns leave the caller's vertices where they are; they move to root coordinates
  // only for three or more points, once the scratch block exists.
  if (opacity <= 8 || count <= 0) return;
  if (count == 1) {
    SetPixel(v[0].x, v[0].y, colour);
    return;
  }
  if (count == 2) {
    DrawLine(this, v[0].x, v[0].y, v[1].x, v[1].y, colour);
    return;
  }
  // One block: the slopes, the crossings, the direction bits and the edge list (count rounded up
  // to even), the widest first so that each array keeps its alignment.
  size_t n = size_t(count), bitWords = (n + 31) / 32, edgeSlots = (n + 1) & ~size_t(1);
  // For count = 5 this is 40 + 20 + 4 + 12 = 76 bytes, with the arrays at offsets 0, 40, 60 and
  // 64.
  auto* block = static_cast<uint8_t*>(MemAlloc(n * 8 + n * 4 + bitWords * 4 + edgeSlots * 2));
  if (!block) return;
  auto* slopes = reinterpret_cast<int64_t*>(block);
  auto* crossings = reinterpret_cast<int32_t*>(block + n * 8);
  auto* bits = reinterpret_cast<uint32_t*>(block + n * 12);
  auto* edges = reinterpret_cast<uint16_t*>(block + n * 12 + bitWords * 4);
  std::fill(bits, bits + bitWords, 0u);
  int32_t minX = width, minY = height, maxX = 0, maxY = 0;
  int32_t ox = 0, oy = 0;
  RootOffset(this, &ox, &oy);
  // The box must be gathered before the next loop moves the vertices.
  for (int32_t i = 0; i < count; ++i) {
    minX = std::min(minX, v[i].x), maxX = std::max(maxX, v[i].x);
    minY = std::min(minY, v[i].y), maxY = std::max(maxY, v[i].y);
  }
  for (int32_t i = 0; i < count; ++i) v[i].x += ox, v[i].y += oy;
  auto dyOf = [&](int32_t i) { return int64_t(v[i + 1 == count ? 0 : i + 1].y) - v[i].y; };
  for (int32_t i = 0; i < count; ++i) {
    int64_t dy = dyOf(i), dx = int64_t(v[i + 1 == count ? 0 : i + 1].x) - v[i].x;
    slopes[i] = dy ? Slope(dx, dy) : 0;
    int64_t before = dyOf(i == 0 ? count - 1 : i - 1);
    // Between sloping edges, bit i is set when y keeps its direction through vertex i: y values 0,
    // 5, 9 set it for the middle vertex, 0, 5, 2 leave it clear.
    if ((dy > 0 && before >= 0) || (dy < 0 && before <= 0) || dy == 0) bits[i / 32] |= 1u << (i % 32);
  }
  PolygonRecord record{v, bits, count, edges, crossings, slopes, uint16_t(colour & 0x7FFF), opacity};
  FillClipped(minX, minY, maxX, maxY, reinterpret_cast<uintptr_t>(&record), PolygonSpan);
  MemFree(block);
}

void Cbitmap::FillEllipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint16_t colour, int32_t start,
                          int32_t end, int32_t opacity) {
  if (opacity <= 8) return;
  int32_t n = std::max(rx, ry) * 254 / 256;
  if (n > 256) n = 256;
  if (n <= 0) return;
  // Radius 100 gives n = 99 and step 41, so a full turn of 4096 units takes 100 points.
  int32_t step = 4096 / n;
  int64_t arc = (int64_t(end) - start) % 4096;
  if (arc < 0) arc = -arc;
  // A sweep within 4 units of a whole number of turns gets no centre; any other becomes a sector
  // with the centre as its first vertex.
  bool sector = arc >= 5 && arc <= 4091;
  int64_t points = (end > start ? (int64_t(end) - start + step - 1) / step : 0) + (sector ? 1 : 0);
  if (points <= 0) return;
  auto* vertices = static_cast<IntPoint*>(MemAlloc(size_t(points) * sizeof(IntPoint)));
  if (!vertices) return;
  int32_t count = 0;
  if (sector) vertices[count++] = IntPoint{cx, cy};
  for (int64_t a = start; a < end; a += step) {
    auto angle = int32_t(a);
    vertices[count++] = IntPoint{cx + int32_t((int64_t(rx) * TableCosine(angle)) >> 16),
                                 cy + int32_t((int64_t(ry) * TableSine(angle)) >> 16)};
  }
  FillPolygon(vertices, count, colour, opacity);
  MemFree(vertices);
}

void Cbitmap::FloodFill(int32_t x, int32_t y, uint16_t newColour, uint16_t oldColour) {
  // A new colour equal to the old one, or one that SetPixel never writes, would refill the same
  // runs for ever; 0x8000 as the old colour matches every invisible position.
  if (newColour == oldColour || newColour == COLOUR_NONE || oldColour == COLOUR_NONE) return;
  // Runs that still have to look below them; the run above is followed first, as a recursion would.
  struct Run {
    int32_t left, right, y;
  };
  std::vector<Run> pending;
  auto firstOld = [&](int32_t left, int32_t right, int32_t row, int32_t* found) {
    for (int32_t i = left; i < right; ++i)
      if (GetPixel(i, row) == oldColour) return *found = i, true;
    return false;
  };
  for (;;) {
    if (GetPixel(x, y) == oldColour) {
      int32_t left = x, right = x + 1;
      while (GetPixel(left, y) == oldColour) SetPixel(left, y, newColour), --left;
      // The loop stopped one pixel too far left: a run of pixels 3 to 8 gives left = 3 and right =
      // 9, one past its end.
      ++left;
      while (GetPixel(right, y) == oldColour) SetPixel(right, y, newColour), ++right;
      // Pushed before the row above is followed, so that the row below this run is still looked at
      // when the upward path ends.
      pending.push_back({left, right, y});
      int32_t above;
      if (firstOld(left, right, y - 1, &above)) {
        x = above, --y;
        continue;
      }
    }
    bool next = false;
    while (!pending.empty() && !next) {
      Run run = pending.back();
      pending.pop_back();
      int32_t below;
      if (firstOld(run.left, run.right, run.y + 1, &below)) x = below, y = run.y + 1, next = true;
    }
    if (!next) return;
  }
}
