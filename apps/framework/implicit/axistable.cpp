/*
 * Turns pixel boundaries into enclosures of plot values in two stages. BuildAxisTable computes
 * every 32nd boundary straight from the axis ends; RefineAxisTable then halves the spacing by
 * averaging filled neighbours, so it needs a built table. The table's level records how far that
 * has gone, and entries between its multiples are not yet set.
 */
#include "apps/framework/implicit/axistable.h"

#include "apps/framework/implicit/iarounding.h"
#include "core/memory.h"
#include "numbers/conversions.h"
#include "numbers/plotpixels.h"

namespace {

// A decimal such as 0.1 has no exact double, so a limit is carried as a lower and an upper one.
Range Enclosure(const BcdReal& x) {
  DoubleInterval d{};
  InvokePreservingFpMode(&d, &x);
  return MakeRange(d.lower, d.upper);
}

Range Times(int64_t n, Range s) { return RangeMultiply(RangeFromInteger(n), s); }

}  // namespace

void FreeAxisTable(AxisTable* table) {
  MemFree(table->entries);
  *table = AxisTable{};
}

bool BuildAxisTable(AxisTable* table, const SketchAxis* axis, int32_t p, int32_t q) {
  FreeAxisTable(table);
  const int32_t count = q - p + 1;
  if (count <= 1) return false;
  table->entries = static_cast<Range*>(MemAlloc(sizeof(Range) * size_t(count)));
  if (!table->entries) return false;
  table->count = count;
  table->level = 5;
  const bool vertical = (axis->flags & SKETCH_AXIS_VERTICAL) != 0;
  const bool doubled = (axis->flags & SKETCH_AXIS_DOUBLED) != 0;
  const int64_t n = SketchAxisSpan(axis), k = SketchAxisSkip(axis), t = axis->pan;
  const Range m = Enclosure(axis->minimum), M = Enclosure(axis->maximum);
  const Range a = vertical ? M : m, b = vertical ? m : M;
  const int64_t quarters = 4 * (n - k);
  // On an undoubled axis s is a quarter pixel, which keeps half-pixel offsets whole: with p = t
  // and k = 0, first is -2, half a pixel before a. A vertical axis starts at the maximum, hence
  // the negative divisor.
  const Range s = RangeDivide(RangeSubtract(M, m), RangeFromInteger(vertical ? -quarters : quarters));
  const int64_t first = doubled ? 8 * (p - t) - 2 * n - 4 : 4 * (p - t - k) - 2;
  const int64_t last = doubled ? 8 * (q - t) - 6 * n - 4 : 4 * (q - t - n) - 2;
  const int64_t step = doubled ? 8 : 4;
  const Range entry0 = RangeAdd(a, Times(first, s));
  for (int32_t i = 0; i < count; i += 32) table->entries[i] = i ? RangeAdd(entry0, Times(step * i, s)) : entry0;
  table->entries[count - 1] = RangeAdd(b, Times(last, s));
  return true;
}

void RefineAxisTable(AxisTable* table, int32_t level) {
  if (!table->entries) return;
  FpModeScope scope;
  // With count 65, going from level 5 to 4 fills entries 16 and 48 from entries 0, 32 and 64.
  for (int32_t k = table->level; k > level && k > 0; --k) {
    const int32_t half = 1 << (k - 1);
    for (int32_t i = half; i + half < table->count; i += 2 * half) {
      const Range& l = table->entries[i - half];
      const Range& r = table->entries[i + half];
      // Both ends rounded down, the upper one negated, so the mode never changes in the loop.
      SelectFpRounding(IA_ROUND_DOWN);
      const double lo = Pinned(Pinned(l.lo + r.lo) * 0.5);
      const double hi = -Pinned(Pinned(-l.hi - r.hi) * 0.5);
      table->entries[i] = Range{lo, hi};
    }
    table->level = k - 1;
  }
}
