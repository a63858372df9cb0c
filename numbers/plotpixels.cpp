#include "numbers/plotpixels.h"

#include "numbers/conversions.h"

void SubpixelToCoordinate(BcdReal* out, const SketchAxis* axis, int32_t pixel) {
  BcdReal position = IntToBcdValue(int32_t((int64_t(pixel) - axis->pan) * 128 + SKETCH_POSITION_BIAS));
  BcdReal fromZero;
  BcdSub(&position, &axis->offset, &fromZero);
  BcdDiv(&fromZero, &axis->scale, out);
}

void SnapToPixel(BcdReal* out, const SketchAxis* axis, const BcdReal* x) {
  int32_t pixels = (axis->flags & SKETCH_AXIS_SPAN_MASK) >> 1;
  if (axis->flags & SKETCH_AXIS_SKIP_FIRST_PIXEL) --pixels;
  BcdReal width, step, steps, n, moved;
  BcdSub(&axis->maximum, &axis->minimum, &width);
  const BcdReal count = IntToBcdValue(pixels);
  BcdDiv(&width, &count, &step);
  BcdSub(x, &axis->minimum, &moved);
  BcdDiv(&moved, &step, &steps);
  RoundToDigits(&steps, 0, &n, 0);
  BcdMul(&n, &step, &moved);
  BcdAdd(&axis->minimum, &moved, out, Subtract::No);
  BcdRound12(0, out, 0);
}

PackedReal DataSetX(const StatDataSet* sets, uint32_t i, uint32_t j) {
  return sets[i].x[(sets[i].flags & STAT_SET_X_CONSTANT) ? 0 : j];
}

PackedReal DataSetY(const StatDataSet* sets, uint32_t i, uint32_t j) {
  return sets[i].y[(sets[i].flags & STAT_SET_Y_CONSTANT) ? 0 : j];
}
