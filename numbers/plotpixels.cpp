#include "numbers/plotpixels.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "numbers/bcdbinary.h"
#include "numbers/binaryreal.h"
#include "numbers/conversions.h"
#include "numbers/plotranges.h"
#include "numbers/roundedops.h"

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

namespace {

const BcdReal kBias = MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0165000000000000ull);  // 16.5
const BcdReal kCodesPerPixel = MakeBcdReal(BCD_KIND_POSITIVE, 2, 0x0128000000000000ull);
const BcdReal kSixteen = MakeBcdReal(BCD_KIND_POSITIVE, 1, 0x0160000000000000ull);

BcdReal Int(int32_t n) { return IntToBcdValue(n); }

using rounded::Add;
using rounded::Div;
using rounded::Mul;
using rounded::Sub;

// (pixel + 16.5) × 128.
BcdReal PixelCode(int32_t pixel) { return Mul(Add(Int(pixel), kBias), kCodesPerPixel); }

int32_t Saturate(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

// The pan in pixel steps of the stored range: negated on a vertical axis, doubled on a doubled one.
int32_t StoredPan(const SketchAxis* axis) {
  int64_t pan = axis->pan;
  if (axis->flags & SKETCH_AXIS_VERTICAL) pan = -pan;
  if (axis->flags & SKETCH_AXIS_DOUBLED) pan *= 2;
  return Saturate(pan);
}

}  // namespace

void CurrentWindow(const SketchAxis* axis, PlotRange* out) {
  out->min = axis->minimum;
  out->max = axis->maximum;
  if (axis->pan == 0) return;
  BcdReal width = Sub(axis->maximum, axis->minimum);
  BcdReal shift = Div(Mul(Int(StoredPan(axis)), width), Int(SketchAxisSpan(axis) - SketchAxisSkip(axis)));
  out->min = Sub(axis->minimum, shift);
  out->max = Sub(axis->maximum, shift);
}

void EffectiveRange(const SketchAxis* axis, int32_t skip, PlotRange* out) {
  CurrentWindow(axis, out);
  if (skip == 1) {
    BcdReal step = Div(Sub(out->max, out->min), Int(SketchAxisSpan(axis) - 1));
    if (axis->flags & SKETCH_AXIS_VERTICAL)
      out->max = Add(out->max, step);
    else
      out->min = Sub(out->min, step);
  }
  if (axis->flags & SKETCH_AXIS_DOUBLED) {
    BcdReal width = Sub(out->max, out->min), half;
    BcdHalf(&width, &half);
    out->max = Add(out->max, half);
    out->min = Sub(out->min, half);
  }
}

void RangeShifted(const SketchAxis* axis, int32_t pixels, PlotRange* out) {
  SketchAxis moved = *axis;
  moved.pan = Saturate(int64_t(moved.pan) + pixels);
  EffectiveRange(&moved, SketchAxisSkip(&moved), out);
}

void InitSketchAxis(SketchAxis* axis, const BcdReal& minimum, const BcdReal& maximum, int32_t first, int32_t last,
                    uint16_t directionFlags) {
  axis->minimum = minimum;
  axis->maximum = maximum;
  axis->pan = 0;
  axis->limit = uint16_t(last * 128 + SKETCH_CODE_MARGIN);
  axis->flags = uint16_t((directionFlags & (SKETCH_AXIS_DOUBLED | SKETCH_AXIS_VERTICAL | SKETCH_AXIS_SKIP_FIRST_PIXEL)) |
                         ((uint32_t(last - first) << 1) & SKETCH_AXIS_SPAN_MASK));
  const bool vertical = (axis->flags & SKETCH_AXIS_VERTICAL) != 0;
  PlotRange range;
  EffectiveRange(axis, 0, &range);
  BcdReal low = PixelCode(first + (vertical ? 0 : SketchAxisSkip(axis)));
  BcdReal high = PixelCode(last);
  BcdReal codeOfMin = vertical ? high : low, codeOfMax = vertical ? low : high;
  axis->scale = Div(Sub(codeOfMax, codeOfMin), Sub(range.max, range.min));
  axis->offset = Sub(codeOfMin, Mul(axis->scale, range.min));
}

namespace {

// The engine's offset + scale × value, each step rounded to 12 digits, from the binary forms of
// its operands: the same digits, one multiply and one add in integers. False where an operand is
// no ordinary number or where a rounding would read the operation's status.
bool BinaryCodeSum(const BinaryReal& scale, const BinaryReal& offset, const BcdReal& value, BinaryReal* sum) {
  const BinaryReal v = BinaryFromBcd(value);
  if (!binaryreal::Ordinary(v)) return false;
  BinaryReal product = BinaryMul(scale, v);
  if (!BinaryRound12(&product, -1)) return false;
  *sum = BinaryAdd(offset, product);
  return BinaryRound12(sum, -1);
}

// CodeToPixel's whole pixel before the pan, by the same route.
bool BinaryPixel(BinaryReal code, int32_t* pixel) {
  // A whole code below 10^5 (a tick or a pixel centre) over 128 has at most 10 digits, and so has
  // that less 16: no step rounds, and the pixel is the integer quotient towards zero.
  if (binaryreal::Ordinary(code) && code.m != 0 && code.exponent >= 0 && code.exponent < 5) {
    const uint64_t whole = binaryreal::DivPow10(code.m, 14 - code.exponent);
    if (whole * binaryreal::kPow10[14 - code.exponent] == code.m) {
      *pixel = int32_t(((code.kind < 0 ? -int64_t(whole) : int64_t(whole)) - 2048) / 128);
      return true;
    }
  }
  constexpr BinaryReal kBinaryCodesPerPixel{128000000000000ull, 2, BCD_KIND_POSITIVE};
  constexpr BinaryReal kBinarySixteen{160000000000000ull, 1, BCD_KIND_POSITIVE};
  BinaryReal q;
  const int status = BinaryDiv(code, kBinaryCodesPerPixel, &q);
  if (!binaryreal::Ordinary(q) || !BinaryRound12(&q, status)) return false;
  BinaryReal less = BinaryAdd(q, kBinarySixteen, Subtract::Yes);
  if (!BinaryRound12(&less, -1)) return false;
  *pixel = BinaryToInt(less);
  return true;
}

// Exponents the estimate takes: no product or sum of them nears the ends of a double's range.
constexpr int32_t kEstimatedExponent = 99;

// 10^k for |k| <= kEstimatedExponent + 14, formed in long double: each within an ulp or so.
constexpr int32_t kPowers = kEstimatedExponent + 14;
constexpr std::array<double, 2 * kPowers + 1> kPower10 = [] {
  std::array<double, 2 * kPowers + 1> t{};
  long double up = 1, down = 1;
  for (int32_t k = 0; k <= kPowers; ++k) {
    t[size_t(kPowers + k)] = double(up);
    t[size_t(kPowers - k)] = double(1 / down);
    up *= 10, down *= 10;
  }
  return t;
}();

// The value of an ordinary binary form of moderate exponent as a double, within a few ulps.
inline bool EstimateOf(const BinaryReal& x, double* out) {
  if (!binaryreal::Ordinary(x) || x.exponent < -kEstimatedExponent || x.exponent > kEstimatedExponent) return false;
  const double magnitude = double(int64_t(x.m)) * kPower10[size_t(x.exponent - 14 + kPowers)];
  *out = x.kind < 0 ? -magnitude : magnitude;
  return true;
}

// The whole part (toward zero) of the engine's offset + scale × value, settled by doubles where the
// sum lies clear of every whole number: the engine's product keeps 15 digits and is rounded to 12,
// and so is its sum, which moves the result by less than 1.1e-11 × (|offset| + |product|); the
// doubles' own error is some 1e-15 of that. False where the margin does not decide (a sum on or
// next to a code boundary) or the value is no ordinary number.
bool EstimatedWhole(double scale, double offset, const BcdReal& value, int32_t* whole) {
  double v;
  if (!EstimateOf(BinaryFromBcd(value), &v)) return false;
  const double product = scale * v, sum = offset + product;
  if (!(std::fabs(sum) < 1e9)) return false;
  const double margin = 2e-11 * (std::fabs(offset) + std::fabs(product));
  const double below = std::floor(sum);
  if (!(sum - below > margin && below + 1 - sum > margin)) return false;
  *whole = below < 0 ? int32_t(below) + 1 : int32_t(below);
  return true;
}

// ValueToPixel's pixel before the pan by the same estimate: the sum over 128 less 16, each step
// rounded to 12 digits again, truncated, where it lies clear of every whole number.
bool EstimatedPixel(double scale, double offset, const BcdReal& value, int32_t* pixel) {
  double v;
  if (!EstimateOf(BinaryFromBcd(value), &v)) return false;
  const double product = scale * v, sum = offset + product, q = sum / 128 - 16;
  if (!(std::fabs(q) < 1e9)) return false;
  const double margin = 2e-11 * ((std::fabs(offset) + std::fabs(product) + std::fabs(sum)) / 128 + 16 + std::fabs(q));
  const double below = std::floor(q);
  if (!(q - below > margin && below + 1 - q > margin)) return false;
  *pixel = below < 0 ? int32_t(below) + 1 : int32_t(below);
  return true;
}

}  // namespace

AxisCodeMap::AxisCodeMap(const SketchAxis* mapped)
    : axis(mapped), scale(BinaryFromBcd(mapped->scale)), offset(BinaryFromBcd(mapped->offset)),
      binary(binaryreal::Ordinary(scale, offset)), estimate(false), scaleEstimate(0), offsetEstimate(0) {
  estimate = binary && EstimateOf(scale, &scaleEstimate) && EstimateOf(offset, &offsetEstimate);
}

uint16_t AxisCodeMap::Code(const BcdReal& value) const {
  int32_t whole;
  if (estimate && EstimatedWhole(scaleEstimate, offsetEstimate, value, &whole)) return CodeOfWhole(whole);
  return ExactCode(value);
}

uint16_t AxisCodeMap::ExactCode(const BcdReal& value) const {
  BinaryReal binarySum;
  int32_t whole;
  if (binary && BinaryCodeSum(scale, offset, value, &binarySum)) {
    whole = BinaryToInt(binarySum);
  } else {
    BcdReal sum = Add(axis->offset, Mul(axis->scale, value));
    if (BcdIsUndefined(&sum)) return PLOT_CODE_UNDEFINED;
    whole = BcdToIntSaturating(&sum);
  }
  return CodeOfWhole(whole);
}

uint16_t AxisCodeMap::CodeOfWhole(int32_t whole) const {
  const int64_t code = whole + int64_t(axis->pan) * 128;
  if (code > 2 && code <= axis->limit) return uint16_t(code);
  return code <= 2 ? PLOT_CODE_BEFORE : PLOT_CODE_BEYOND;
}

uint16_t ValueToCode(const SketchAxis* axis, const BcdReal& value) { return AxisCodeMap(axis).Code(value); }

namespace {

int32_t CodeToPixel(const SketchAxis* axis, const BcdReal& code) {
  BcdReal pixel = Sub(Div(code, kCodesPerPixel), kSixteen);
  return Saturate(int64_t(BcdToIntSaturating(&pixel)) + axis->pan);
}

}  // namespace

int32_t AxisCodeMap::Pixel(const BcdReal& value) const {
  BinaryReal sum;
  int32_t pixel;
  if (estimate && EstimatedPixel(scaleEstimate, offsetEstimate, value, &pixel))
    return Saturate(int64_t(pixel) + axis->pan);
  if (binary && BinaryCodeSum(scale, offset, value, &sum) && BinaryPixel(sum, &pixel))
    return Saturate(int64_t(pixel) + axis->pan);
  return CodeToPixel(axis, Add(axis->offset, Mul(axis->scale, value)));
}

int32_t ValueToPixel(const SketchAxis* axis, const BcdReal& value) { return AxisCodeMap(axis).Pixel(value); }

int32_t ValueToPixelPacked(const SketchAxis* axis, PackedReal value) {
  BcdReal v;
  PackedToBcd(value, &v);
  return ValueToPixel(axis, v);
}

int32_t ZeroPixel(const SketchAxis* axis) {
  BcdReal offset = axis->offset;
  BcdRound12(0, &offset, 0);
  return CodeToPixel(axis, offset);
}

BcdReal PixelToValue(const SketchAxis* axis, int32_t pixel) {
  BcdReal v{};  // the arithmetic leaves the value header as it finds it: saved states carry it
  SubpixelToCoordinate(&v, axis, pixel);
  return v;
}

void RecentreRange(const SketchAxis* axis, int32_t n, const BcdReal& value, PlotRange* out) {
  EffectiveRange(axis, SketchAxisSkip(axis), out);
  BcdReal step = Div(Sub(out->max, out->min), Int(SketchAxisSpan(axis)));
  BcdReal steps = Div(Sub(value, out->min), step), whole;
  BcdRoundDigits(&steps, 0, &whole, 0);
  BcdReal k = Sub(whole, Int(n));
  BcdReal shift = Mul(k, step);
  out->min = Add(out->min, shift);
  out->max = Add(out->max, shift);
}
