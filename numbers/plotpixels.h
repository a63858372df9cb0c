// Pixel and coordinate conversions of a plot axis, and the data points of the statistics plots.
#pragma once

#include <cstdint>

#include "numbers/dcboperationsc.h"
#include "numbers/packed.h"

// One axis of a plot window: positions count in 1/128 of a pixel with a bias of 16.5 pixels.
struct SketchAxis {
  BcdReal scale;   // position codes per plot unit
  BcdReal offset;  // the position code of the value 0
  BcdReal minimum, maximum;
  uint16_t limit;  // the largest valid position code
  uint16_t flags;  // SKETCH_AXIS_*; bits 1-9 the pixel span
  int32_t pan;     // pixels added by scrolling
};

constexpr uint16_t SKETCH_AXIS_DOUBLED = 0x0001;
constexpr uint16_t SKETCH_AXIS_SPAN_MASK = 0x03FE;
constexpr uint16_t SKETCH_AXIS_VERTICAL = 0x0400;
constexpr uint16_t SKETCH_AXIS_SKIP_FIRST_PIXEL = 0x0800;
constexpr int32_t SKETCH_POSITION_BIAS = 2112;  // 16.5 pixels in 1/128 pixel

// ((pixel − pan) × 128 + 2112 − offset) ÷ scale, unrounded.
void SubpixelToCoordinate(BcdReal* out, const SketchAxis* axis, int32_t pixel);
// x moved to the nearest pixel position of the axis's range, rounded to 12 digits.
void SnapToPixel(BcdReal* out, const SketchAxis* axis, const BcdReal* x);

// A data set of the statistics views: its X and Y columns, either one a single constant.
struct StatDataSet {
  uint8_t flags;  // STAT_SET_*
  const PackedReal* x;
  const PackedReal* y;
};
constexpr uint8_t STAT_SET_X_CONSTANT = 0x01;
constexpr uint8_t STAT_SET_Y_CONSTANT = 0x02;

// Element j of set i's column, element 0 for a constant column.
PackedReal DataSetX(const StatDataSet* sets, uint32_t i, uint32_t j);
PackedReal DataSetY(const StatDataSet* sets, uint32_t i, uint32_t j);
