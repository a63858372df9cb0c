/*
 * Reads and writes the four decimal limits in an app's state block, reads its flags word, and does
 * range arithmetic for plotting. Access to the block first passes a test of the app kind and a
 * null test. The limits lie at its start as x min, x max, y min, y max, an order reader and writer
 * must share.
 */
#include "core/plotwindow.h"

#include <cfenv>
#include <cstring>

#include "core/programs/appinstance.h"

namespace {

// The app kinds whose state block starts with the plot window (17: the relation app).
bool HasPlotWindow(uint32_t appKind) { return (appKind <= 7 && appKind != 4) || appKind == 17; }

void Widen(PlotRange* range, const BcdReal& v) {
  // Two separate tests, because in a box that starts with min above max one point can set both
  // ends.
  if (BcdLess(&v, &range->min)) range->min = v;
  if (BcdLess(&range->max, &v)) range->max = v;
}

}  // namespace

void CAppInstance::GetPlotRange(CAppInstance* instance, BcdReal* xMin, BcdReal* xMax, BcdReal* yMin,
                                BcdReal* yMax) {
  // An early return leaves the four outputs untouched, so a caller has to preset them.
  if (!instance || !HasPlotWindow(instance->header.appIndex)) return;
  const auto* block = static_cast<const uint8_t*>(State(instance));
  if (!block) return;
  BcdReal* outs[4] = {xMin, xMax, yMin, yMax};
  for (int i = 0; i < 4; ++i) std::memcpy(outs[i], block + i * sizeof(BcdReal), sizeof(BcdReal));
}

uint32_t PlotFlagsWord(CAppInstance* instance) {
  if (!instance || !HasPlotWindow(instance->header.appIndex)) return 0;
  const auto* block = static_cast<const uint8_t*>(CAppInstance::State(instance));
  if (!block) return 0;
  constexpr uint32_t FLAGS_BYTE = 128;
  uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word |= uint32_t(block[FLAGS_BYTE + i]) << (8 * i);
  return word;
}

int32_t StorePlotRange(CAppInstance* instance, const PlotRangePair& ranges) {
  if (!instance || !HasPlotWindow(instance->header.appIndex)) return 0;
  auto* block = static_cast<uint8_t*>(CAppInstance::StateForWrite(instance));
  if (!block) return 0;
  const BcdReal* ins[4] = {&ranges.x.min, &ranges.x.max, &ranges.y.min, &ranges.y.max};
  for (int i = 0; i < 4; ++i) std::memcpy(block + i * sizeof(BcdReal), ins[i], sizeof(BcdReal));
  return 1;
}

void BoundsAddPackedPoint(PlotRangePair* box, PackedReal x, PackedReal y) {
  BcdReal vx, vy;
  PackedToBcd(x, &vx);
  PackedToBcd(y, &vy);
  // Tested before either range is widened, so a point with one undefined value changes neither.
  if (BcdIsUndefined(&vx) || BcdIsUndefined(&vy)) return;
  Widen(&box->x, vx);
  Widen(&box->y, vy);
}

void IntervalFromRange(DoubleInterval* result, const BcdReal* a, const BcdReal* b) {
  const int mode = std::fegetround();
  double lower, upper, unused;
  // The lower end comes from a and the upper from b, so the range stays enclosed even where a
  // decimal such as 0.1 has no exact double.
  BcdToDoubleInterval(a, &lower, &unused);
  BcdToDoubleInterval(b, &unused, &upper);
  std::fesetround(mode);
  result->lower = lower;
  result->upper = upper;
}
