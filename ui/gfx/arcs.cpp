// The circle tracer adds odd numbers only; an arc is the traced points that lie on the inner side
// of its two radii.
#include "ui/gfx/arcs.h"

#include <vector>

#include "ui/gfx/lines.h"

namespace {

constexpr int16_t SINE[256] = {
    0,     101,   201,   301,   401,   501,   601,   700,   799,   897,   995,   1092,  1189,  1285,  1380,  1474,
    1567,  1660,  1751,  1842,  1931,  2019,  2106,  2191,  2276,  2359,  2440,  2520,  2598,  2675,  2751,  2824,
    2896,  2967,  3035,  3102,  3166,  3229,  3290,  3349,  3406,  3461,  3513,  3564,  3612,  3659,  3703,  3745,
    3784,  3822,  3857,  3889,  3920,  3948,  3973,  3996,  4017,  4036,  4052,  4065,  4076,  4085,  4091,  4095,
    4096,  4095,  4091,  4085,  4076,  4065,  4052,  4036,  4017,  3996,  3973,  3948,  3920,  3889,  3857,  3822,
    3784,  3745,  3703,  3659,  3612,  3564,  3513,  3461,  3406,  3349,  3290,  3229,  3166,  3102,  3035,  2967,
    2896,  2824,  2751,  2675,  2598,  2520,  2440,  2359,  2276,  2191,  2106,  2019,  1931,  1842,  1751,  1660,
    1567,  1474,  1380,  1285,  1189,  1092,  995,   897,   799,   700,   601,   501,   401,   301,   201,   101,
    0,     -101,  -201,  -301,  -401,  -501,  -601,  -700,  -799,  -897,  -995,  -1092, -1189, -1285, -1380, -1474,
    -1567, -1660, -1751, -1842, -1931, -2019, -2106, -2191, -2276, -2359, -2440, -2520, -2598, -2675, -2751, -2824,
    -2896, -2967, -3035, -3102, -3166, -3229, -3290, -3349, -3406, -3461, -3513, -3564, -3612, -3659, -3703, -3745,
    -3784, -3822, -3857, -3889, -3920, -3948, -3973, -3996, -4017, -4036, -4052, -4065, -4076, -4085, -4091, -4095,
    -4096, -4095, -4091, -4085, -4076, -4065, -4052, -4036, -4017, -3996, -3973, -3948, -3920, -3889, -3857, -3822,
    -3784, -3745, -3703, -3659, -3612, -3564, -3513, -3461, -3406, -3349, -3290, -3229, -3166, -3102, -3035, -2967,
    -2896, -2824, -2751, -2675, -2598, -2520, -2440, -2359, -2276, -2191, -2106, -2019, -1931, -1842, -1751, -1660,
    -1567, -1474, -1380, -1285, -1189, -1092, -995,  -897,  -799,  -700,  -601,  -501,  -401,  -301,  -201,  -101,
};

// r × sin or cos shifted right by the given bits (arithmetic: toward minus infinity).
int32_t Scaled(int32_t r, int32_t trig, int shift) { return int32_t((int64_t(r) * trig) >> shift); }

// Calls visit for the start point (cx + r, cy) and every point the odd-number tracer reaches,
// quarter by quarter clockwise on the screen.
template <class Visit>
void TraceCircle(int32_t cx, int32_t cy, int32_t r, Visit visit) {
  int32_t x = cx + r, y = cy;
  visit(x, y);
  // Per quarter: the minor coordinate's step first, then the major's.
  const int32_t steps[4][4] = {{0, 1, -1, 0}, {-1, 0, 0, -1}, {0, -1, 1, 0}, {1, 0, 0, 1}};
  for (const auto& q : steps) {
    // err equals dx² + dy² − r², kept current by adding the odd numbers i and subtracting the odd
    // numbers j. It is never negative at a visit, so points lie on or just outside the circle.
    // With r 2 the first quarter visits (2, 1), (1, 2) and (0, 2).
    int64_t err = 0, i = 1, j = 2 * int64_t(r) - 1;
    auto minor = [&] { x += q[0], y += q[1]; };
    auto major = [&] { x += q[2], y += q[3]; };
    while (i < j) {
      minor();
      err += i, i += 2;
      if (err >= j) err -= j, j -= 2, major();
      visit(x, y);
    }
    // The major coordinate moves r times over both loops, so the quarter ends on the axis where
    // the next begins.
    while (j > 0) {
      major();
      err -= j, j -= 2;
      if (err < 0) minor(), err += i, i += 2;
      visit(x, y);
    }
  }
}

}  // namespace

const int16_t* SineTable() { return SINE; }

// Sixteen angle units share an entry and the mask wraps other turns: 1024 gives entry 64 and
// 65536, −16 gives entry 255 and −1616.
int32_t TableSine(int32_t angle) { return int32_t(SINE[(angle >> 4) & 0xFF]) * 16; }

int32_t DrawArc(Cbitmap* window, int32_t cx, int32_t cy, int32_t mirror, int32_t r, uint16_t colour, int32_t s,
                int32_t e, int32_t fill) {
  auto plot = [&](int32_t x, int32_t y) { window->SetPixel(x, y, colour); };
  if (r < 0) r = 0;  // at most the centre
  int64_t span = int64_t(e) - s;
  if ((span >= 4095 || span <= -4095) && fill == ARC_NO_FILL) {
    TraceCircle(cx, cy, r, plot);
    return 0;
  }
  // e moves by the same amount as s, which keeps the span: 5000 to 6000 becomes 904 to 1904. A
  // negative remainder is lifted by a turn below.
  if (s >= 4096 || s <= -4096) {
    int32_t reduced = s % 4096;
    e += reduced - s, s = reduced;
  }
  if (s < 0) s += 4096, e += 4096;
  // Negating the angles reverses their order, so the ends swap too: 0 to 1024 becomes 3072 to
  // 4096.
  if (mirror) {
    int32_t ns = 4096 - e, ne = 4096 - s;
    s = ns, e = ne;
  }
  int32_t px = cx + Scaled(r, TableCosine(s), 16), py = cy + Scaled(r, TableSine(s), 16);
  int32_t qx = cx + Scaled(r, TableCosine(e), 16), qy = cy + Scaled(r, TableSine(e), 16);
  if (s == e) {
    if (fill != ARC_NO_FILL)
      DrawLine(window, cx, cy, px, py, colour);
    else
      plot(px, py);
    return 0;
  }
  // The full turn 0 to 4096 gets no radii, which would leave a line in the disc.
  if (fill != ARC_NO_FILL && !(s == 0 && e == 4096)) {
    DrawLine(window, cx, cy, px, py, colour);
    DrawLine(window, cx, cy, qx, qy, colour);
  }
  int64_t d = int64_t(e) - s;
  // Below half a turn a point must pass both side tests, otherwise one is enough. A negative d
  // means the arc runs through angle 0: 3584 to 512 gives −3072, a forward arc of 1024, so both
  // apply.
  bool both = (d >= 0 && d < 2048) || d <= -2048;
  TraceCircle(cx, cy, r, [&](int32_t x, int32_t y) {
    int64_t ax = x - cx, ay = y - cy;
    // The sign of a cross product tells the side of the radius, and zero counts as inside. For 0
    // to 1024 the tests reduce to ay ≥ 0 and ax ≥ 0.
    bool inStart = int64_t(py - cy) * ax - int64_t(px - cx) * ay <= 0;
    bool inEnd = int64_t(qy - cy) * ax - int64_t(qx - cx) * ay >= 0;
    if (both ? inStart && inEnd : inStart || inEnd) plot(x, y);
  });
  if (fill != ARC_NO_FILL) {
    // The seed lies at half the radius, through the shift of 17, on the middle angle. When e is
    // below s the mean points the opposite way: 3584 and 512 give 2048, and half a turn more gives
    // direction 0.
    int32_t m = e >= s ? (s + e) / 2 : (s + e) / 2 + 2048;
    int32_t fx = cx + Scaled(r, TableCosine(m), 17), fy = cy + Scaled(r, TableSine(m), 17);
    window->FloodFill(fx, fy, uint16_t(fill), window->GetPixel(fx, fy));
  }
  return 0;
}

void DrawEllipseArc(Cbitmap* window, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t start, int32_t end,
                    uint16_t colour) {
  // As many points as the ellipse fill uses, at least a few so that small arcs stay round.
  int32_t larger = rx > ry ? rx : ry;
  // A larger radius of 100 gives 99 points and a step of 41. The cap makes the smallest step 16,
  // one sine table entry.
  int32_t n = larger * 254 / 256;
  if (n > 256) n = 256;
  if (n < 8) n = 8;
  int32_t step = 4096 / n;
  auto point = [&](int32_t a, int32_t* x, int32_t* y) {
    *x = cx + Scaled(rx, TableCosine(a), 16);
    *y = cy + Scaled(ry, TableSine(a), 16);
  };
  int32_t x0, y0, x1, y1;
  point(start, &x0, &y0);
  // The last point is end itself, whatever the step: 0 to 100 by 41 joins 0, 41, 82 and 100.
  for (int64_t a = int64_t(start) + step;; a += step) {
    bool last = a >= end;
    point(last ? end : int32_t(a), &x1, &y1);
    DrawLine(window, x0, y0, x1, y1, colour);
    x0 = x1, y0 = y1;
    if (last) break;
  }
}

void DrawParenthesis(Cbitmap* window, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t colour, int32_t left) {
  int32_t a = h / 9, b = h / 3, c = 2 * h / 3;
  // With k 1, for a closing parenthesis, each upper slant ends one row before the next stroke
  // starts; with k 0 they share that row.
  int32_t k = left == 0 ? 1 : 0;
  int32_t c1 = left ? x + 3 : x + w - 4, c2 = left ? x + 2 : x + w - 3, c3 = left ? x + 1 : x + w - 2;
  DrawLine(window, c1, y, c2, y + a - k, colour);
  DrawLine(window, c2, y + a, c3, y + b - k, colour);
  window->DrawVLine(c3, y + b, y + c + k, colour);
  DrawLine(window, c3, y + h + k - b, c2, y + h - a - 1, colour);
  DrawLine(window, c2, y + h - a - (1 - k), c1, y + h - 1, colour);
}
