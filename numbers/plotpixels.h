// Pixel and coordinate conversions of a plot axis, and the data points of the statistics plots.
#pragma once

#include <cstdint>

#include "numbers/binaryreal.h"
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

// ---- The mapping of an axis ----
// Every step below is rounded to 12 digits. A code is (pixel + 16.5) × 128; the codes 0, 1 and 2
// say that a point lies before the band, beyond it, or has no value.
struct PlotRange;

constexpr uint16_t PLOT_CODE_BEFORE = 0;
constexpr uint16_t PLOT_CODE_BEYOND = 1;
constexpr uint16_t PLOT_CODE_UNDEFINED = 2;
constexpr int32_t SKETCH_CODE_MARGIN = 4093;  // the limit is last pixel × 128 + this, in 16 bits

inline int32_t SketchAxisSpan(const SketchAxis* axis) { return (axis->flags & SKETCH_AXIS_SPAN_MASK) >> 1; }
inline int32_t SketchAxisSkip(const SketchAxis* axis) { return (axis->flags & SKETCH_AXIS_SKIP_FIRST_PIXEL) ? 1 : 0; }

// The axis over pixels first … last showing [minimum, maximum]; directionFlags holds the
// doubled, vertical and skip-first-pixel bits. The pan starts at 0.
void InitSketchAxis(SketchAxis* axis, const BcdReal& minimum, const BcdReal& maximum, int32_t first, int32_t last,
                    uint16_t directionFlags);
// The range the pixels show: the stored range moved by the pan, one pixel step wider at the
// minimum (at the maximum of a vertical axis) when skip is 1, twice as wide when doubled.
void EffectiveRange(const SketchAxis* axis, int32_t skip, PlotRange* out);
// The stored range moved by the pan.
void CurrentWindow(const SketchAxis* axis, PlotRange* out);
// EffectiveRange with the axis's skip bit, as it would be after panning by pixels more.
void RangeShifted(const SketchAxis* axis, int32_t pixels, PlotRange* out);
// The effective range moved by a whole number of pixel steps so that value lands on pixel n of
// the axis (n counted from the axis's first pixel).
void RecentreRange(const SketchAxis* axis, int32_t n, const BcdReal& value, PlotRange* out);
uint16_t ValueToCode(const SketchAxis* axis, const BcdReal& value);
// ValueToCode for many values of one unchanged axis, its scale and offset read once.
struct AxisCodeMap {
  explicit AxisCodeMap(const SketchAxis* axis);
  uint16_t Code(const BcdReal& value) const;
  // Code without the estimate, for values that lie on code boundaries (the pixel centres).
  uint16_t ExactCode(const BcdReal& value) const;
  uint16_t CodeOfWhole(int32_t whole) const;
  // ValueToPixel on this axis.
  int32_t Pixel(const BcdReal& value) const;

  const SketchAxis* axis;
  BinaryReal scale, offset;
  bool binary;  // both ordinary: the codes are worked out on the binary forms
  bool estimate;  // binary and of moderate size: a double estimate may settle a code first
  double scaleEstimate, offsetEstimate;
};
// The pixel of the value, saturating at the 32-bit limits; undefined and −∞ give the smallest.
int32_t ValueToPixel(const SketchAxis* axis, const BcdReal& value);
int32_t ValueToPixelPacked(const SketchAxis* axis, PackedReal value);
// The pixel of the value 0, from the offset alone.
int32_t ZeroPixel(const SketchAxis* axis);
// The value at the pixel's centre (SubpixelToCoordinate).
BcdReal PixelToValue(const SketchAxis* axis, int32_t pixel);
