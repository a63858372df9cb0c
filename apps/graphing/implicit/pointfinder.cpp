/*
 * Searches a plot window, or a line across it, for a point where the relation's interval answer
 * has its bit in the mask. StartOn lays the range on a grid, tries the start point and pushes one
 * box covering everything; each Step then pops a box, splits it and pushes the parts that still
 * qualify, until a box of one grid unit gives the result. Start only arms the search: the first
 * Step runs Begin, which reads the target and the ranges.
 */
#include "apps/graphing/implicit/pointfinder.h"

#include <cfenv>
#include <cmath>
#include <utility>

#include "apps/framework/implicit/iaprogram.h"
#include "apps/framework/implicit/implicitsketch.h"
#include "numbers/conversions.h"
#include "ui/services/uilinks.h"

namespace implicitapp {

namespace {

constexpr double kHalfGrid = 9007199254740992.0;  // 2^53
constexpr uint64_t kHalfGridUnits = uint64_t(1) << 53;

double Down(double v) { return std::nextafter(v, -INFINITY); }
double Up(double v) { return std::nextafter(v, INFINITY); }

// hi − c and c − lo rounded down, the caller's rounding mode kept.
double HalfWidthDown(double lo, double hi, double c) {
  // The volatile variables keep the subtractions at run time and between the two mode changes;
  // folded or moved, they could round in the wrong mode.
  const int mode = std::fegetround();
  std::fesetround(FE_DOWNWARD);
  volatile double a = hi;
  volatile double b = c;
  volatile double right = a - b;
  a = c, b = lo;
  volatile double left = a - b;
  const double r = right, l = left;
  std::fesetround(mode);
  return r > l ? r : l;
}

double ToDouble(const BcdReal& v) { return BcdToDouble(&v); }

void Range(const PlotRange& r, const SketchAxis& axis, double* lo, double* hi) {
  *lo = ToDouble(BcdIsUndefined(&r.min) ? axis.minimum : r.min);
  *hi = ToDouble(BcdIsUndefined(&r.max) ? axis.maximum : r.max);
}

BcdReal ToBcd(double v) {
  BcdReal out{};
  DoubleToBcd(v, &out);
  BcdRound12(0, &out, 0);
  return out;
}

}  // namespace

bool MakeGridAxis(double lo, double hi, GridAxis* out) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return false;
  // Halving before adding keeps the sum finite where hi + lo would overflow.
  const double c = hi / 2 + lo / 2;
  // A division by a power of two is exact: only the half widths need the downward rounding.
  const double u = HalfWidthDown(lo, hi, c) / kHalfGrid;
  // A range only a few of the smallest doubles wide gives a unit that underflows to 0; it is
  // refused, since every corner would land on the centre.
  if (!(u > 0) || !std::isfinite(u)) return false;
  out->centre = c;
  out->unit = u;
  return true;
}

double ImpMapPosition(const ImpAxisMapping& mapping, uint64_t position) {
  return mapping.origin + mapping.scale * double(int64_t(position) - int64_t(kHalfGridUnits));
}

double ImpClampedPosition(const ImpAxisMapping& mapping, uint64_t position) {
  return std::fmin(std::fmax(ImpMapPosition(mapping, position), mapping.lower), mapping.upper);
}

void ImpPixelSpan(double out[3], const ImpAxisMapping& mapping, uint64_t position, uint64_t size, uint64_t offset) {
  out[0] = ImpClampedPosition(mapping, position);
  out[2] = ImpClampedPosition(mapping, position + size);
  out[1] = std::fmin(std::fmax(ImpMapPosition(mapping, position + offset), out[0]), out[2]);
}

// The corner's signed offset from the centre is below 2^53 in size, so it is exact as a double;
// the product and the sum are widened outward by one unit each.
double GridAxis::Lower(uint64_t corner) const {
  // On [-10, 10] the unit is 10/2^53 and corner 0 gives k = -2^53, so the product is -10 and the
  // bound lies just below it.
  const double k = double(int64_t(corner) - int64_t(kHalfGridUnits));
  return Down(Down(k * unit) + centre);
}
double GridAxis::Upper(uint64_t corner, int32_t level) const {
  const double k = double(int64_t(corner + (uint64_t(1) << level)) - int64_t(kHalfGridUnits));
  return Up(Up(k * unit) + centre);
}
double GridAxis::Centre(uint64_t corner, int32_t level) const {
  // Half the box's width is added to its corner: the whole axis, level 54 at corner 0, gives -2^53
  // + 2^53 = 0 and so the centre.
  const double k = double(int64_t(corner) - int64_t(kHalfGridUnits)) + (level ? std::ldexp(1.0, level - 1) : 0.5);
  return k * unit + centre;
}

PointFinder::PointFinder(bool lineSearch) : line(lineSearch) {}

void PointFinder::Start(Grapher::CImplicitSketch* sketch, int32_t, int32_t) {
  // The caller sets the start point after this: the search begins with the first step.
  window = sketch;
  finished = found = changed = false;
  depth = 0;
  pendingStart = true;
  // The mask is fixed from the mode here, so the mode has to be set before Start, unlike the
  // target.
  mask = TraceModeClass(mode) == 2 ? MASK_UNDECIDED : uint8_t(MASK_UNDECIDED | MASK_HOLDS);
}

bool PointFinder::Begin() {
  pendingStart = false;
  if (!window) return false;
  double x0, x1, y0, y1;
  Range(xRange, window->xAxis, &x0, &x1);
  Range(yRange, window->yAxis, &y0, &y1);
  double sx = ToDouble(target.x), sy = ToDouble(target.y);
  if (line) {
    const bool intercept = TraceModeClass(mode) == 3;
    // The intercepts lie on an axis; any other line passes through the start point.
    if (direction) {
      const double x = intercept ? 0.0 : sx;
      // Equal ends mark the fixed coordinate: StartOn sees x0 == x1 and searches in y.
      x0 = x1 = sx = x;
    } else {
      const double y = intercept ? 0.0 : sy;
      y0 = y1 = sy = y;
    }
  }
  return StartOn(x0, x1, y0, y1, sx, sy);
}

bool PointFinder::StartOn(double x0, double x1, double y0, double y1, double sx, double sy) {
  finished = found = changed = false;
  pendingStart = false;
  depth = deepest = 0;
  alongY = line && x0 == x1;
  const bool searchX = !line || !alongY;
  const bool searchY = !line || alongY;
  // Only a searched axis gets a grid; the fixed one has no width and MakeGridAxis would refuse it.
  if ((searchX && !MakeGridAxis(x0, x1, &gx)) || (searchY && !MakeGridAxis(y0, y1, &gy))) {
    finished = true;
    return false;
  }
  fixed = alongY ? x0 : y0;
  startX = sx, startY = sy;
  // A start point inside the region that already answers is taken at once.
  const bool inside = sx >= x0 && sx <= x1 && sy >= y0 && sy <= y1;
  if (inside && Probe(sx, sy)) {
    resultX = sx, resultY = sy;
    found = changed = finished = true;
    return true;
  }
  Push(searchX ? BoxWord(GRID_LEVELS, 0) : 0, searchY ? BoxWord(GRID_LEVELS, 0) : 0);
  return true;
}

int32_t PointFinder::Evaluate(double xl, double xu, double yl, double yu) {
  // Without a program the answer is 0, which neither mask constant includes, so no box is kept.
  if (!program) return 0;
  SetXInterval(program, &xl, &xu);
  SetYInterval(program, &yl, &yu);
  return EvaluateIntervalProgram(program);
}

bool PointFinder::Probe(double x, double y) {
  const int32_t answer = Evaluate(x, x, y, y);
  // The range check guards the shift, which is undefined for a negative count, and the mask has
  // only eight bits.
  return answer >= 0 && answer < 8 && (mask & (1u << answer)) != 0;
}

void PointFinder::Push(uint64_t x, uint64_t y) {
  if (depth + 2 > 2 * BOX_STACK_SIZE) return;  // cannot happen depth first; never overrun
  stack[depth++] = x;
  stack[depth++] = y;
  if (depth / 2 > deepest) deepest = depth / 2;
}

bool PointFinder::Step() {
  if (pendingStart && !Begin()) finished = true;
  if (finished) {
    if (!found) FlashUiError();
    return true;
  }
  if (depth == 0) {
    finished = true;
    FlashUiError();  // nothing in the region
    return true;
  }
  const uint64_t y = stack[--depth];
  const uint64_t x = stack[--depth];
  currentX = x, currentY = y;
  changed = true;
  const bool searchX = !line || !alongY;
  const bool searchY = !line || alongY;
  // Both axes of a rectangle are split together, so one level holds for the two words.
  const int32_t level = searchX ? BoxLevel(x) : BoxLevel(y);
  if (level == 0) {
    resultX = searchX ? gx.Centre(BoxCorner(x), 0) : fixed;
    resultY = searchY ? gy.Centre(BoxCorner(y), 0) : fixed;
    found = finished = true;
    return true;
  }
  const int32_t child = level - 1;
  const uint64_t half = uint64_t(1) << child;
  // From level 54 at corner 0 the children are level 53 at corners 0 and 2^53; a rectangle gives
  // four boxes, a line two.
  uint64_t xs[2] = {BoxWord(child, BoxCorner(x)), BoxWord(child, BoxCorner(x) + half)};
  uint64_t ys[2] = {BoxWord(child, BoxCorner(y)), BoxWord(child, BoxCorner(y) + half)};
  const int32_t nx = searchX ? 2 : 1, ny = searchY ? 2 : 1;
  // The higher children first, so that the lower-left one is popped next.
  for (int32_t j = ny - 1; j >= 0; --j)
    for (int32_t i = nx - 1; i >= 0; --i) {
      const double xl = searchX ? gx.Lower(BoxCorner(xs[i])) : fixed;
      const double xu = searchX ? gx.Upper(BoxCorner(xs[i]), child) : fixed;
      const double yl = searchY ? gy.Lower(BoxCorner(ys[j])) : fixed;
      const double yu = searchY ? gy.Upper(BoxCorner(ys[j]), child) : fixed;
      const int32_t answer = Evaluate(xl, xu, yl, yu);
      // A rejected child takes its whole area out of the search. One box was popped and at most
      // four are pushed, so the stack grows by at most three boxes a level.
      if (answer >= 0 && answer < 8 && (mask & (1u << answer)))
        Push(searchX ? xs[i] : 0, searchY ? ys[j] : 0);
    }
  return false;
}

bool PointFinder::HasResult(TraceTarget* out) {
  if (!found) return false;
  out->x = ToBcd(resultX);
  out->y = ToBcd(resultY);
  return true;
}

bool PointFinder::Current(TraceTarget* out) {
  // HasResult fills out before the flag is tested, so a second call still writes the result but
  // answers false.
  if (found) return HasResult(out) && std::exchange(changed, false);
  if (!changed) return false;
  changed = false;
  const bool searchX = !line || !alongY;
  const bool searchY = !line || alongY;
  out->x = ToBcd(searchX ? gx.Centre(BoxCorner(currentX), BoxLevel(currentX)) : fixed);
  out->y = ToBcd(searchY ? gy.Centre(BoxCorner(currentY), BoxLevel(currentY)) : fixed);
  return true;
}

}  // namespace implicitapp
