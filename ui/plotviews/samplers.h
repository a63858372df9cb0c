// The curve samplers: a curve of one parameter turned into dots and segments on a plot window.
// The adaptive sampler fills a power-of-two ladder coarse to fine and subdivides segments that stay
// long on screen; the fixed-step sampler steps the parameter; the column sampler steps one pixel
// column at a time. All of them work on packed codes (x code low, y code high) and stop as soon as
// the break key is pressed.
#pragma once

#include <cstdint>
#include <vector>

#include "numbers/binaryreal.h"
#include "numbers/dcboperationsc.h"
#include "numbers/plotpixels.h"
#include "numbers/plotranges.h"
#include "ui/gfx/bitmap.h"

namespace Grapher {

class CSketch;

// Sample position s (1/16384 of a sample) onto t0..t1: the plot axes' linear mapping with the codes
// 0 and (n − 1) × 16384 at the two ends, each value rounded to 12 digits.
struct ParameterAxis {
  void Init(const PlotRange& range, int32_t n);
  BcdReal At(int64_t position) const;

  BcdReal scale{}, offset{};
  BinaryReal binaryScale{}, binaryOffset{};
  bool binary = false;  // both ordinary: At works on the binary forms
};

// The parameters of a ladder's points and their x codes as exact decimal progressions, where a
// window's pixel step is a short decimal (the default windows and their zooms): the point at m has
// the parameter t0 + m δ and, for a curve whose x is the parameter, the code of x0 + m Δ. Each is
// taken only where every step of the engine's route is exact over the whole ladder, so that it
// gives these very digits.
struct LadderProgression {
  void Init(const ParameterAxis& axis, int32_t n, const AxisCodeMap& x);
  // False where the engine's own route must give the value (no progression, or t = 0).
  bool Parameter(int64_t m, BcdReal* t) const;
  bool XCode(int64_t m, const AxisCodeMap& x, uint16_t* code) const;

  bool parameters = false, codes = false;
  int64_t t0 = 0, dt = 0;  // t = (t0 + m dt) × 10^tExponent
  int32_t tExponent = 0;
  int64_t x0 = 0, dx = 0;  // the sum offset + scale × t, as t
  int32_t xExponent = 0;
};

// The parameters of a ladder's points and the x codes of those parameters, kept by a target for
// every curve drawn on it over the same ladder: the curves of one picture share their columns.
struct LadderColumns {
  // Empties the table unless it already belongs to this parameter axis over n points and to this
  // x axis.
  void Use(const ParameterAxis& axis, int32_t n, const SketchAxis& x);

  BcdReal scale{}, offset{};
  int32_t n = 0;
  SketchAxis xAxis{};
  std::vector<BcdReal> t;
  std::vector<uint32_t> xCode;  // kNoCode until worked out
  std::vector<uint8_t> known;   // t[m] worked out
  static constexpr uint32_t kNoCode = 0xFFFFFFFFu;
};

// The curve at parameter t as a point (x, y).
class CurveEvaluator {
 public:
  virtual ~CurveEvaluator() = default;
  virtual void Evaluate(const BcdReal& t, BcdReal* x, BcdReal* y) = 0;
};

// Abort flags: bits 0-1 stop every sampler; bit 2 set at every break check, bit 3 once the break
// key was seen up.
constexpr uint8_t ABORT_STOP = 0x03;
constexpr uint8_t ABORT_BROKEN = 0x02;
constexpr uint8_t ABORT_CHECKED = 0x04;
constexpr uint8_t ABORT_KEY_SEEN_UP = 0x08;
constexpr int32_t BREAK_KEY = 46;

// What a sampler draws into.
class PlotTarget {
 public:
  // axes: the x axis followed by the y axis. The range and step come from the sketch when given.
  PlotTarget(const SketchAxis* axes, Cbitmap* window, uint16_t colour, CSketch* sketch = nullptr);
  virtual ~PlotTarget() = default;

  // The pixel range of the parameter axis: the x axis's pixels on the window.
  virtual void ParameterPixels(int32_t* first, int32_t* last);
  // The window's XRange and XStep.
  virtual void AskRange(PlotRange* out);
  virtual void AskStep(BcdReal* out);
  // Drawing, in the window's pixels less the origin (a strip surface starts at the origin).
  virtual void SetPixel(int32_t x, int32_t y);
  // End points in 1/128 pixel, the centre of pixel p at 128 p + 64.
  virtual void Segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

  // Cached: asked again while undefined.
  const PlotRange& Range();
  const BcdReal& Step();
  bool Stopped() const { return (abortFlags & ABORT_STOP) != 0; }

  const SketchAxis* axes;
  Cbitmap* window;
  uint16_t colour;
  CSketch* sketch;
  int32_t originX = 0, originY = 0;
  int32_t firstPixel = 0, lastPixel = -1;  // the parameter pixels; last < first asks the x axis
  PlotRange range{};
  BcdReal step{};
  uint8_t abortFlags = 0;
  LadderColumns columns;
  // The window's uncovered area for the segments, found again after every evaluation (a user's
  // program may open or move windows).
  UncoveredArea uncovered;
  const Cbitmap* uncoveredOf = nullptr;
};

// One curve being sampled.
struct Sampler {
  Sampler(PlotTarget* t, CurveEvaluator* e) : target(t), evaluator(e), codes{AxisCodeMap(&t->axes[0]), AxisCodeMap(&t->axes[1])} {}

  PlotTarget* target;
  CurveEvaluator* evaluator;
  AxisCodeMap codes[2];  // the target's x and y axes
};

// A packed point: x code in the low half, y code in the high half.
inline uint16_t PointX(uint32_t p) { return uint16_t(p); }
inline uint16_t PointY(uint32_t p) { return uint16_t(p >> 16); }
inline uint32_t PackPoint(uint16_t x, uint16_t y) { return uint32_t(x) | uint32_t(y) << 16; }
inline bool IsReservedCode(uint16_t code) { return code <= PLOT_CODE_UNDEFINED; }

constexpr uint32_t DISTANCE_SKIP = 0xFFFFFFFFu;       // −1: both ends off on the same side, or undefined
constexpr uint32_t DISTANCE_SUBDIVIDE = 0xFFFFFFFEu;  // −2
constexpr uint32_t DISTANCE_DRAW = 1048576;           // 8 pixels in codes, squared
constexpr uint32_t DISTANCE_JUMP_LONG = 67108864;     // 64 pixels
constexpr uint32_t DISTANCE_JUMP_SHORT = 65536;       // 2 pixels
constexpr int32_t SAMPLE_UNIT = 16384;
constexpr int32_t LADDER_LIMIT = 4096;

uint32_t SquaredDistance(uint32_t p0, uint32_t p1);
// Evaluates, converts to codes, packs and plots the dot.
uint32_t PointOf(Sampler* sampler, const BcdReal& t);
void PlotDot(PlotTarget* target, uint32_t point);
void DrawSegment(PlotTarget* target, uint32_t p0, uint32_t p1);
bool IsBreakRequested(uint8_t* flags);
inline bool IsBreakRequested(Sampler* sampler) { return IsBreakRequested(&sampler->target->abortFlags); }

void SampleAdaptive(PlotTarget* target, const PlotRange& range, CurveEvaluator* evaluator, int32_t samples,
                    int32_t depth);
void SampleAdaptiveByStep(PlotTarget* target, CurveEvaluator* evaluator, int32_t multiplier, int32_t depth);
void SampleAdaptiveByPixels(PlotTarget* target, CurveEvaluator* evaluator, int32_t multiplier, int32_t depth);
void SampleFixedStep(PlotTarget* target, CurveEvaluator* evaluator, const BcdReal& step, bool join);
void SampleColumns(PlotTarget* target, CurveEvaluator* evaluator, const BcdReal& step, bool join);

// Tests replace the break key's state; null restores the keyboard's.
using BreakKeyProbe = int32_t (*)(int32_t key);
void SetBreakKeyProbe(BreakKeyProbe probe);

// The break test of the autoscaler and of the frame-buffer plots' painting.
class BreakScope {
 public:
  BreakScope() { Arm(); }
  ~BreakScope() { End(); }
  void Arm();
  bool Poll() { return IsBreakRequested(&flags); }
  // Polls while a break is reported (the key still held), then re-arms.
  void End();
  bool Broken() const { return (flags & ABORT_STOP) != 0; }

  uint8_t flags = 0;
};

}  // namespace Grapher
