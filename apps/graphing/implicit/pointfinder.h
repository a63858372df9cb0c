// The trace cursor's point finders: a depth-first search of the plot window (a rectangle, or a
// line with the other coordinate fixed) on a grid of 2^54 units per axis, keeping the boxes whose
// interval answer is in the finder's mask, lowest coordinates first.
#pragma once

#include <cstdint>

#include "apps/framework/implicit/tracetask.h"

namespace implicitapp {

constexpr int32_t GRID_LEVELS = 54;
// Depth first, a level keeps at most three undecided siblings (one for a line) besides the box
// being split: the stack never outgrows this.
constexpr int32_t BOX_STACK_SIZE = 3 * GRID_LEVELS + 1;

// Interval answers a box is kept for: undecided only on an edge, else undecided or holding.
constexpr uint8_t MASK_UNDECIDED = 1u << 1;
constexpr uint8_t MASK_HOLDS = 1u << 2;

// An axis range on the grid: c = hi/2 + lo/2, u = max(hi − c, c − lo)/2^53 rounded down.
struct GridAxis {
  double centre = 0;
  double unit = 0;
  double Lower(uint64_t corner) const;
  double Upper(uint64_t corner, int32_t level) const;
  double Centre(uint64_t corner, int32_t level) const;
};
// False when the range is empty or not finite (no grid can be made).
bool MakeGridAxis(double lo, double hi, GridAxis* out);

// Grid positions to values on one axis: origin + scale × (position − 2^53), the clamped forms kept
// within [lower, upper].
struct ImpAxisMapping {
  double origin = 0, scale = 0, lower = 0, upper = 0;
};
double ImpMapPosition(const ImpAxisMapping& mapping, uint64_t position);
double ImpClampedPosition(const ImpAxisMapping& mapping, uint64_t position);
// out = (low, middle, high): the clamped ends of [position, position + size] and the value at
// position + offset kept between them.
void ImpPixelSpan(double out[3], const ImpAxisMapping& mapping, uint64_t position, uint64_t size, uint64_t offset);

// A box: the level in the top 6 bits, the lower corner in the low 54.
inline uint64_t BoxWord(int32_t level, uint64_t corner) { return uint64_t(level) << 58 | corner; }
inline int32_t BoxLevel(uint64_t word) { return int32_t(word >> 58); }
inline uint64_t BoxCorner(uint64_t word) { return word & ((uint64_t(1) << 58) - 1); }

class PointFinder : public TraceTask {
 public:
  explicit PointFinder(bool line);
  void Start(Grapher::CImplicitSketch* window, int32_t width, int32_t height) override;
  bool Step() override;
  bool HasResult(TraceTarget* out) override;
  bool TakeResult(TraceTarget* out) override { return Current(out); }

  // The search over [x0, x1] × [y0, y1] (a line: the fixed axis's two ends equal), starting at
  // the point (sx, sy); false when no grid can be made.
  bool StartOn(double x0, double x1, double y0, double y1, double sx, double sy);
  // Whether the relation's answer at the point is in the mask.
  bool Probe(double x, double y);
  bool Done() const { return finished; }
  // The current box's centre; whether it changed since the last call.
  bool Current(TraceTarget* out);

  uint8_t mask = MASK_UNDECIDED | MASK_HOLDS;
  bool line;
  bool alongY = false;  // a line searched in y (x fixed)
  bool finished = false;
  bool found = false;
  bool changed = false;
  bool pendingStart = false;
  GridAxis gx, gy;
  double fixed = 0;
  double startX = 0, startY = 0;
  double resultX = 0, resultY = 0;
  uint64_t stack[2 * BOX_STACK_SIZE] = {};
  int32_t depth = 0;  // words in use: two a box
  int32_t deepest = 0;
  uint64_t currentX = 0, currentY = 0;
  Grapher::CImplicitSketch* window = nullptr;

 protected:
  // The relation's interval answer over the box.
  virtual int32_t Evaluate(double xl, double xu, double yl, double yu);

 private:
  void Push(uint64_t x, uint64_t y);
  bool Begin();
};

// The large variant searches a rectangle, the small one a line.
class BoxFinder : public PointFinder {
 public:
  BoxFinder() : PointFinder(false) {}
};
class LineFinder : public PointFinder {
 public:
  LineFinder() : PointFinder(true) {}
};

}  // namespace implicitapp
