#include "ui/plotviews/samplers.h"

#include <thread>
#include <vector>

#include "core/keyboard/keystate.h"
#include "numbers/binaryreal.h"
#include "numbers/integerfunctions.h"
#include "ui/gfx/bitmap.h"
#include "ui/plotviews/fineline.h"
#include "ui/plotviews/sketch.h"

namespace Grapher {

namespace {

BreakKeyProbe gProbe = nullptr;

bool BreakKeyDown() { return gProbe ? gProbe(BREAK_KEY) != 0 : IsKeyDown(BREAK_KEY) != 0; }

BcdReal Round12(BcdReal v) {
  BcdRound12(0, &v, 0);
  return v;
}

bool BothValidOrEqual(uint16_t a, uint16_t b) { return (!IsReservedCode(a) && !IsReservedCode(b)) || a == b; }

bool SameNumber(const BcdReal& a, const BcdReal& b) {
  return a.kind == b.kind && a.exponent == b.exponent && a.mantissa == b.mantissa;
}

struct Ladder {
  explicit Ladder(const Sampler& s) : sampler(s) {}
  Sampler sampler;
  ParameterAxis axis;
  LadderProgression line;
  bool columnsInUse = false;  // the target's table taken for this ladder
  int32_t n = 0;
  std::vector<uint32_t> points;
  int32_t smallestStep = SAMPLE_UNIT;
};

// The target's table for this ladder, taken only where a point's values are not stepped.
LadderColumns& Columns(Ladder* ladder) {
  PlotTarget* target = ladder->sampler.target;
  if (!ladder->columnsInUse) target->columns.Use(ladder->axis, ladder->n, target->axes[0]);
  ladder->columnsInUse = true;
  return target->columns;
}

// The point at ladder position m. Its parameter and the x code of that parameter are stepped where
// the ladder allows, else taken from the target's table when an earlier curve worked them out. The
// x code of the parameter serves where the curve's x is the parameter itself (a function's curve).

uint32_t LadderPoint(Ladder* ladder, int64_t m) {
  Sampler* s = &ladder->sampler;
  const size_t i = size_t(m);
  BcdReal stepped;
  const BcdReal* at = &stepped;
  if (!ladder->line.Parameter(m, &stepped)) {
    LadderColumns& columns = Columns(ladder);
    if (!columns.known[i]) {
      columns.t[i] = ladder->axis.At(m * SAMPLE_UNIT);
      columns.known[i] = 1;
    }
    at = &columns.t[i];
  }
  const BcdReal& t = *at;
  BcdReal x{}, y{};
  x.kind = y.kind = BCD_KIND_UNDEFINED;
  s->evaluator->Evaluate(t, &x, &y);
  s->target->uncoveredOf = nullptr;
  uint16_t xCode;
  if (SameNumber(x, t)) {
    if (!ladder->line.XCode(m, s->codes[0], &xCode)) {
      LadderColumns& columns = Columns(ladder);
      // A ladder over pixel centres lands on code boundaries, where an estimate never settles.
      if (columns.xCode[i] == LadderColumns::kNoCode) columns.xCode[i] = s->codes[0].ExactCode(t);
      xCode = uint16_t(columns.xCode[i]);
    }
  } else {
    xCode = s->codes[0].Code(x);
  }
  const uint32_t p = PackPoint(xCode, s->codes[1].Code(y));
  PlotDot(s->target, p);
  return p;
}

void Subdivide(Ladder* ladder, int64_t start, uint32_t p0, int64_t length, uint32_t d, uint32_t p1) {
  PlotTarget* target = ladder->sampler.target;
  if (d == DISTANCE_SKIP || target->Stopped()) return;
  if (d <= DISTANCE_DRAW) {
    DrawSegment(target, p0, p1);
    return;
  }
  const int64_t half = length / 2;
  uint32_t pm = PointOf(&ladder->sampler, ladder->axis.At(start + half));
  if (IsBreakRequested(&ladder->sampler)) return;
  uint32_t d1 = SquaredDistance(p0, pm), d2 = SquaredDistance(pm, p1);
  if (ladder->smallestStep < half) {
    Subdivide(ladder, start, p0, half, d1, pm);
    Subdivide(ladder, start + half, pm, half, d2, p1);
    return;
  }
  // At the smallest step a middle point off the band is pulled onto its edge, so that a segment
  // entering or leaving the screen reaches the border.
  const uint16_t limits[2] = {target->axes[0].limit, target->axes[1].limit};
  uint16_t codes[2] = {PointX(pm), PointY(pm)};
  bool moved = false;
  for (int i = 0; i < 2; ++i) {
    if (codes[i] == PLOT_CODE_BEFORE) codes[i] = 3, moved = true;
    else if (codes[i] == PLOT_CODE_BEYOND) codes[i] = limits[i], moved = true;
  }
  if (moved) {
    pm = PackPoint(codes[0], codes[1]);
    d1 = SquaredDistance(p0, pm);
    d2 = SquaredDistance(pm, p1);
  }
  // A long half next to a very short one is a jump (a pole) and stays undrawn.
  if (d1 <= DISTANCE_DRAW || (d1 <= DISTANCE_JUMP_LONG && d2 > DISTANCE_JUMP_SHORT)) DrawSegment(target, p0, pm);
  if (d2 <= DISTANCE_DRAW || (d2 <= DISTANCE_JUMP_LONG && d1 > DISTANCE_JUMP_SHORT)) DrawSegment(target, pm, p1);
}

}  // namespace

void SetBreakKeyProbe(BreakKeyProbe probe) { gProbe = probe; }

// ---- The parameter axis ----

void ParameterAxis::Init(const PlotRange& range, int32_t n) {
  BcdReal last = IntToBcdValue(int32_t(int64_t(n - 1) * SAMPLE_UNIT > INT32_MAX ? INT32_MAX : (n - 1) * SAMPLE_UNIT));
  BcdReal width;
  BcdSubRound(&range.max, &range.min, &width);
  BcdDivRound(&last, &width, &scale);
  BcdReal atMin;
  BcdMulRound(&scale, &range.min, &atMin);
  const BcdReal zero = IntToBcdValue(0);
  BcdSubRound(&zero, &atMin, &offset);
  binaryScale = BinaryFromBcd(scale);
  binaryOffset = BinaryFromBcd(offset);
  binary = binaryreal::Ordinary(binaryScale, binaryOffset) && binaryScale.m != 0;
}

BcdReal ParameterAxis::At(int64_t position) const {
  if (binary) {
    // The engine's subtraction and division in integers; the rounding reads no status.
    BinaryReal t;
    BinaryDiv(BinaryAdd(BinaryFromInt(int32_t(position)), binaryOffset, Subtract::Yes), binaryScale, &t);
    if (binaryreal::Ordinary(t) && BinaryRound12(&t, BCD_EXACT)) return BcdFromBinary(t);
  }
  BcdReal s = IntToBcdValue(int32_t(position)), fromZero, t;
  BcdSub(&s, &offset, &fromZero);
  BcdDiv(&fromZero, &scale, &t);
  return Round12(t);
}

// ---- The ladder's progressions ----

namespace {

using Wide = __int128;

// c × 10^e.
struct Decimal {
  Wide c;
  int32_t e;
};

bool Below(Wide c, int digits) { return c < Wide(WidePow10(digits)) && -c < Wide(WidePow10(digits)); }

// An ordinary binary form as a coefficient without trailing zeros.
bool DecimalOf(const BinaryReal& x, Decimal* out) {
  if (!binaryreal::Ordinary(x)) return false;
  uint64_t m = x.m;
  int32_t e = x.exponent - 14;
  if (m == 0) e = 0;
  while (m != 0 && m % 10 == 0) m /= 10, ++e;
  *out = {x.kind < 0 ? -Wide(m) : Wide(m), e};
  return true;
}

// x over the exponent e <= x.e; false where the coefficient would reach 10^36.
bool Rescale(Decimal* x, int32_t e) {
  const int64_t k = int64_t(x->e) - e;
  if (k < 0 || k > 36 || !Below(x->c, int(36 - k))) return false;
  *x = {x->c * Wide(WidePow10(int(k))), e};
  return true;
}

bool Align(Decimal* a, Decimal* b) {
  const int32_t e = a->e < b->e ? a->e : b->e;
  return Rescale(a, e) && Rescale(b, e);
}

// a × b == c exactly, for coefficients below 10^18.
bool ProductIs(const Decimal& a, const Decimal& b, Decimal c) {
  if (!Below(a.c, 18) || !Below(b.c, 18)) return false;
  Decimal p{a.c * b.c, a.e + b.e};
  if (p.c == 0 || c.c == 0) return p.c == c.c;
  return Align(&p, &c) && p.c == c.c;
}

// A line a + m d over m = 0 … n − 1 whose ends stay below 10^digits: every point does.
bool LineBelow(Wide a, Wide d, int32_t n, int digits) {
  return Below(d, 30) && Below(a, digits) && Below(a + Wide(n - 1) * d, digits);
}

// Exponents well inside the engine's range, so that no result is clamped or flushed.
bool ModerateExponent(int32_t e) { return e > -400 && e < 400; }

}  // namespace

void LadderProgression::Init(const ParameterAxis& axis, int32_t n, const AxisCodeMap& x) {
  parameters = codes = false;
  if (!axis.binary || n < 2) return;
  // t(m) = (m × unit − offset) ÷ scale. Where δ × scale = unit and t0 × scale = −offset exactly,
  // t(m) × scale = m × unit − offset exactly: the engine's subtraction has nothing to round where
  // that difference has at most 15 digits, its division nothing where t(m) has at most 12, and
  // then the rounding to 12 digits keeps it.
  Decimal scale, offset, delta, start, unit{SAMPLE_UNIT, 0};
  BinaryReal quotient;
  if (!DecimalOf(axis.binaryScale, &scale) || !DecimalOf(axis.binaryOffset, &offset) || scale.c == 0) return;
  BinaryDiv(BinaryFromInt(SAMPLE_UNIT), axis.binaryScale, &quotient);
  if (!DecimalOf(quotient, &delta) || !ProductIs(delta, scale, unit)) return;
  const Decimal minusOffset{-offset.c, offset.e};
  if (offset.c == 0) {
    start = {0, delta.e};
  } else {
    BinaryDiv(BinaryAdd(BinaryFromInt(0), axis.binaryOffset, Subtract::Yes), axis.binaryScale, &quotient);
    if (!DecimalOf(quotient, &start) || !ProductIs(start, scale, minusOffset)) return;
  }
  if (!Align(&start, &delta) || !LineBelow(start.c, delta.c, n, 12) || !ModerateExponent(start.e)) return;
  // The differences at the two ends, and so at every point between, have at most 15 digits.
  Decimal first = minusOffset, last{Wide(n - 1) * SAMPLE_UNIT, 0};
  if (!Rescale(&first, offset.e < 0 ? offset.e : 0) || !Rescale(&last, first.e)) return;
  last.c += first.c;
  if (!Below(first.c, 15) || !Below(last.c, 15)) return;
  t0 = int64_t(start.c);
  dt = int64_t(delta.c);
  tExponent = start.e;
  parameters = true;
  // The x code: offset + scale × t(m), the product and the sum each exact in 12 digits, truncated.
  Decimal xScale, xOffset;
  if (!x.binary || !DecimalOf(x.scale, &xScale) || !DecimalOf(x.offset, &xOffset)) return;
  Decimal p0{xScale.c * start.c, xScale.e + start.e}, pd{xScale.c * delta.c, xScale.e + start.e};
  if (!LineBelow(p0.c, pd.c, n, 12) || !ModerateExponent(p0.e)) return;
  Decimal s0 = p0, o = xOffset;
  if (!Align(&s0, &o)) return;
  Decimal sd = pd;
  if (!Rescale(&sd, s0.e)) return;
  s0.c += o.c;
  if (!LineBelow(s0.c, sd.c, n, 12) || s0.e > 0 || !ModerateExponent(s0.e)) return;
  // Whole parts below 10^9: no saturation.
  if (s0.e > -12 && (!Below(s0.c, 9 - s0.e) || !Below(s0.c + Wide(n - 1) * sd.c, 9 - s0.e))) return;
  x0 = int64_t(s0.c);
  dx = int64_t(sd.c);
  xExponent = s0.e;
  codes = true;
}

bool LadderProgression::Parameter(int64_t m, BcdReal* t) const {
  if (!parameters) return false;
  const int64_t c = t0 + m * dt;
  if (c == 0) return false;
  const uint64_t magnitude = uint64_t(c < 0 ? -c : c);
  const int digits = DecimalDigits(magnitude);
  *t = BcdFromBinary(BinaryReal{magnitude * binaryreal::kPow10[15 - digits], tExponent + digits - 1,
                                c < 0 ? BCD_KIND_NEGATIVE : BCD_KIND_POSITIVE});
  return true;
}

bool LadderProgression::XCode(int64_t m, const AxisCodeMap& x, uint16_t* code) const {
  if (!codes || t0 + m * dt == 0) return false;
  const int64_t sum = x0 + m * dx;
  // Towards zero, as the engine's conversion to an integer.
  const int32_t whole = xExponent <= -13 ? 0 : int32_t(sum / int64_t(binaryreal::kPow10[-xExponent]));
  *code = x.CodeOfWhole(whole);
  return true;
}

void LadderColumns::Use(const ParameterAxis& axis, int32_t points, const SketchAxis& x) {
  if (points == n && SameNumber(axis.scale, scale) && SameNumber(axis.offset, offset) &&
      SameNumber(x.scale, xAxis.scale) && SameNumber(x.offset, xAxis.offset) && x.pan == xAxis.pan &&
      x.limit == xAxis.limit)
    return;
  scale = axis.scale;
  offset = axis.offset;
  n = points;
  xAxis = x;
  t.assign(size_t(points), BcdReal{});
  xCode.assign(size_t(points), kNoCode);
  known.assign(size_t(points), 0);
}

// ---- The target ----

PlotTarget::PlotTarget(const SketchAxis* axisPair, Cbitmap* surface, uint16_t curveColour, CSketch* owner)
    : axes(axisPair), window(surface), colour(curveColour), sketch(owner) {
  range.min.kind = range.max.kind = step.kind = BCD_KIND_UNDEFINED;
}

void PlotTarget::ParameterPixels(int32_t* first, int32_t* last) {
  if (lastPixel >= firstPixel) {
    *first = firstPixel, *last = lastPixel;
    return;
  }
  *first = 0;
  *last = window ? window->width - 1 : SketchAxisSpan(&axes[0]);
}

void PlotTarget::AskRange(PlotRange* out) {
  if (sketch) sketch->XRange(out);
}

void PlotTarget::AskStep(BcdReal* out) {
  if (sketch) sketch->XStep(out);
}

const PlotRange& PlotTarget::Range() {
  if (BcdIsUndefined(&range.min) || BcdIsUndefined(&range.max)) AskRange(&range);
  return range;
}

const BcdReal& PlotTarget::Step() {
  if (BcdIsUndefined(&step)) AskStep(&step);
  return step;
}

void PlotTarget::SetPixel(int32_t x, int32_t y) {
  if (window) window->SetPixel(x - originX, y - originY, colour);
}

void PlotTarget::Segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!window) return;
  if (uncoveredOf != window) uncovered = FindUncoveredArea(window), uncoveredOf = window;
  x1 -= originX * 128, y1 -= originY * 128, x2 -= originX * 128, y2 -= originY * 128;
  if (uncovered.root)
    DrawFineLine(uncovered, x1, y1, x2, y2, colour);
  else
    DrawFineLine(window, x1, y1, x2, y2, colour);
}

// ---- Points, distances and the break key ----

uint32_t SquaredDistance(uint32_t p0, uint32_t p1) {
  const uint16_t x0 = PointX(p0), y0 = PointY(p0), x1 = PointX(p1), y1 = PointY(p1);
  if (IsReservedCode(x0) || IsReservedCode(y0) || IsReservedCode(x1) || IsReservedCode(y1))
    return BothValidOrEqual(x0, x1) && BothValidOrEqual(y0, y1) ? DISTANCE_SKIP : DISTANCE_SUBDIVIDE;
  const int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
  const uint64_t d = uint64_t(dx * dx + dy * dy);
  // Two 16-bit codes are less than 2^16 apart, so the sum stays below 2^33; beyond 32 bits it is
  // long in any case.
  return d >= DISTANCE_SUBDIVIDE ? DISTANCE_SUBDIVIDE - 1 : uint32_t(d);
}

void PlotDot(PlotTarget* target, uint32_t point) {
  const uint16_t x = PointX(point), y = PointY(point);
  if (x > PLOT_CODE_UNDEFINED && y > PLOT_CODE_UNDEFINED) target->SetPixel((x >> 7) - 16, (y >> 7) - 16);
}

void DrawSegment(PlotTarget* target, uint32_t p0, uint32_t p1) {
  target->Segment(int32_t(PointX(p0)) - 2048, int32_t(PointY(p0)) - 2048, int32_t(PointX(p1)) - 2048,
                  int32_t(PointY(p1)) - 2048);
}

uint32_t PointOf(Sampler* sampler, const BcdReal& t) {
  BcdReal x{}, y{};
  x.kind = y.kind = BCD_KIND_UNDEFINED;
  sampler->evaluator->Evaluate(t, &x, &y);
  sampler->target->uncoveredOf = nullptr;
  const uint32_t p = PackPoint(sampler->codes[0].Code(x), sampler->codes[1].Code(y));
  PlotDot(sampler->target, p);
  return p;
}

bool IsBreakRequested(uint8_t* flags) {
  if (!BreakKeyDown()) {
    *flags |= ABORT_CHECKED | ABORT_KEY_SEEN_UP;
    return false;
  }
  *flags |= ABORT_CHECKED;
  // Only a press after the key was seen up counts: a key held from before the plot does not stop it.
  if (*flags & ABORT_KEY_SEEN_UP) *flags |= ABORT_BROKEN;
  return (*flags & ABORT_BROKEN) != 0;
}

void BreakScope::Arm() { flags = BreakKeyDown() ? ABORT_CHECKED : uint8_t(ABORT_CHECKED | ABORT_KEY_SEEN_UP); }

void BreakScope::End() {
  while (Poll()) std::this_thread::yield();
  flags = ABORT_CHECKED | ABORT_KEY_SEEN_UP;
}

// ---- The samplers ----

void SampleAdaptive(PlotTarget* target, const PlotRange& range, CurveEvaluator* evaluator, int32_t samples,
                    int32_t depth) {
  if (samples < 2) samples = 2;
  while (samples > LADDER_LIMIT) samples /= 2, ++depth;
  if (target->Stopped()) return;
  Ladder ladder{Sampler(target, evaluator)};
  ladder.n = samples;
  ladder.axis.Init(range, ladder.n);
  while (ladder.n > 2) {
    BcdReal last = ladder.axis.At(int64_t(ladder.n - 1) * SAMPLE_UNIT);
    if (!BcdGreater(&last, &range.max)) break;
    --ladder.n;
  }
  const int32_t n = ladder.n;
  ladder.line.Init(ladder.axis, n, ladder.sampler.codes[0]);
  ladder.points.assign(size_t(n) + 1, PackPoint(PLOT_CODE_UNDEFINED, PLOT_CODE_UNDEFINED));
  std::vector<uint32_t>& p = ladder.points;
  Sampler* s = &ladder.sampler;
  p[0] = LadderPoint(&ladder, 0);
  p[n - 1] = LadderPoint(&ladder, n - 1);
  // Coarse to fine: every stage doubles the resolution, so an early break still shows the curve.
  int32_t e = 1;
  while (e < n - 1) e *= 2;
  for (; e > 2; e /= 2) {
    for (int64_t m = e / 2; m < n - 1; m += e) {
      p[size_t(m)] = LadderPoint(&ladder, m);
      if (IsBreakRequested(s)) return;
    }
  }
  for (int32_t m = 1; m < n - 1; m += 2) {
    if (SquaredDistance(p[size_t(m - 1)], p[size_t(m + 1)]) == DISTANCE_SKIP) {
      p[size_t(m)] = p[size_t(m + 1)];  // between two points off the band on one side: not evaluated
    } else {
      p[size_t(m)] = LadderPoint(&ladder, m);
    }
    if (IsBreakRequested(s)) return;
  }
  ladder.smallestStep = SAMPLE_UNIT >> (depth < 14 ? (depth < 0 ? 0 : depth) : 14);
  for (int32_t i = 1; i < n; ++i) {
    Subdivide(&ladder, int64_t(i - 1) * SAMPLE_UNIT, p[size_t(i - 1)], SAMPLE_UNIT,
              SquaredDistance(p[size_t(i - 1)], p[size_t(i)]), p[size_t(i)]);
    if (target->Stopped()) return;
  }
}

void SampleAdaptiveByStep(PlotTarget* target, CurveEvaluator* evaluator, int32_t multiplier, int32_t depth) {
  const PlotRange range = target->Range();
  BcdReal width, quotient;
  BcdSubRound(&range.max, &range.min, &width);
  BcdDivRound(&width, &target->Step(), &quotient);
  int64_t d;
  if (BcdIsUndefined(&quotient) || BcdIsMinusInfinity(&quotient)) {
    d = 1;
  } else if (BcdIsPlusInfinity(&quotient)) {
    d = INT32_MAX;
  } else {
    BcdReal whole;
    BcdIntPart(&quotient, &whole);
    d = BcdToInt(&whole);
    if (d <= 0) d = 2;
  }
  while (d < 16) d *= 2;
  // In 64 bits: multiplier × d + 1 overflows 32 bits for an infinite quotient.
  int64_t samples = int64_t(multiplier) * d + 1;
  if (samples > INT32_MAX) samples = INT32_MAX;
  SampleAdaptive(target, range, evaluator, int32_t(samples), depth);
}

void SampleAdaptiveByPixels(PlotTarget* target, CurveEvaluator* evaluator, int32_t multiplier, int32_t depth) {
  int32_t first, last;
  target->ParameterPixels(&first, &last);
  PlotRange range{Round12(PixelToValue(&target->axes[0], first)), Round12(PixelToValue(&target->axes[0], last))};
  const int64_t samples = int64_t(multiplier) * (last - first) + 1;
  SampleAdaptive(target, range, evaluator, int32_t(samples > INT32_MAX ? INT32_MAX : samples), depth);
}

void SampleFixedStep(PlotTarget* target, CurveEvaluator* evaluator, const BcdReal& step, bool join) {
  if (target->Stopped()) return;
  const PlotRange range = target->Range();
  Sampler s{target, evaluator};
  BcdReal t = range.min;
  uint32_t previous = PointOf(&s, t);
  const BcdReal zero = IntToBcdValue(0);
  if (!BcdGreater(&step, &zero)) return;
  for (;;) {
    BcdReal next;
    BcdAddRound(&t, &step, &next);
    // A step below t's twelfth digit leaves t where it is: stop rather than loop until a break.
    if (!BcdGreater(&next, &t) || BcdGreater(&next, &range.max)) return;
    t = next;
    const uint32_t point = PointOf(&s, t);
    if (join && !IsReservedCode(PointX(previous)) && !IsReservedCode(PointY(previous)) &&
        !IsReservedCode(PointX(point)) && !IsReservedCode(PointY(point)))
      DrawSegment(target, previous, point);
    previous = point;
    if (IsBreakRequested(&s)) return;
  }
}

void SampleColumns(PlotTarget* target, CurveEvaluator* evaluator, const BcdReal& step, bool join) {
  if (target->Stopped()) return;
  int32_t first, last;
  target->ParameterPixels(&first, &last);
  Sampler s{target, evaluator};
  BcdReal t = Round12(PixelToValue(&target->axes[0], first));
  int32_t c = first * 128 + SKETCH_POSITION_BIAS;
  const int32_t end = last * 128 + SKETCH_POSITION_BIAS;
  auto columnPoint = [&](int32_t code) {
    BcdReal x{}, y{};
    x.kind = y.kind = BCD_KIND_UNDEFINED;
    evaluator->Evaluate(t, &x, &y);
    target->uncoveredOf = nullptr;
    const uint32_t p = PackPoint(uint16_t(code), s.codes[1].Code(y));
    PlotDot(target, p);
    return p;
  };
  uint32_t previous = columnPoint(c);
  for (;;) {
    c += 128;
    if (c & 0x10000) c &= ~0x10000;
    if (c > end) return;
    BcdAddRound(&t, &step, &t);
    const uint32_t point = columnPoint(c);
    if (join && !IsReservedCode(PointY(previous)) && !IsReservedCode(PointY(point)) &&
        !IsReservedCode(PointX(previous)) && !IsReservedCode(PointX(point)))
      DrawSegment(target, previous, point);
    previous = point;
    if (IsBreakRequested(&s)) return;
  }
}

}  // namespace Grapher
