// The curve samplers on a recording window: ladder order against a Python transcription, the
// subdivision's drawing rules, the sample counts, the two mended loops, and the break key.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/keyboard/keystate.h"
#include "tests/numbers/bcd_test_util.h"
#include "tests/support/oracle.h"
#include "ui/gfx/bitmap.h"
#include "ui/plotviews/samplers.h"

using namespace Grapher;

namespace {

std::string DecimalText(const BcdReal& x) { return bcdtest::ScientificText(x); }

double ToDouble(const BcdReal& x) { return std::stod(DecimalText(x)); }

BcdReal Real(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.12g", v);
  std::string s = buf;
  return bcdtest::Num(s);
}

// A pixel-unit axis: value v at the centre of pixel v.
SketchAxis PixelAxis(int32_t pixels, bool vertical) {
  SketchAxis a{};
  if (vertical)
    InitSketchAxis(&a, IntToBcdValue(0), IntToBcdValue(pixels - 1), 0, pixels - 1, SKETCH_AXIS_VERTICAL);
  else
    InitSketchAxis(&a, IntToBcdValue(0), IntToBcdValue(pixels - 1), 0, pixels - 1, 0);
  return a;
}

// Points given by a function of t; every parameter asked is recorded.
class Recorder : public CurveEvaluator {
 public:
  explicit Recorder(std::function<std::pair<double, double>(double)> f) : f_(std::move(f)) {}
  void Evaluate(const BcdReal& t, BcdReal* x, BcdReal* y) override {
    asked.push_back(t);
    if (pressAfter >= 0 && int32_t(asked.size()) == pressAfter) gKeyDown = true;
    auto [a, b] = f_(ToDouble(t));
    if (std::isnan(a) || std::isnan(b)) return;  // undefined
    *x = Real(a);
    *y = Real(b);
  }
  std::vector<BcdReal> asked;
  int32_t pressAfter = -1;
  static bool gKeyDown;
  static int32_t gReleaseAfterPolls;

 private:
  std::function<std::pair<double, double>(double)> f_;
};
bool Recorder::gKeyDown = false;
int32_t Recorder::gReleaseAfterPolls = -1;

int32_t ProbeKey(int32_t key) {
  if (key != BREAK_KEY) return 0;
  if (Recorder::gKeyDown && Recorder::gReleaseAfterPolls >= 0 && Recorder::gReleaseAfterPolls-- == 0)
    Recorder::gKeyDown = false;
  return Recorder::gKeyDown ? 1 : 0;
}

struct Seg {
  int32_t x1, y1, x2, y2;
  bool operator==(const Seg&) const = default;
};

// A window that records segments and dots; the range and step are the test's.
class RecordingTarget : public PlotTarget {
 public:
  RecordingTarget(const SketchAxis* axes, Cbitmap* window) : PlotTarget(axes, window, 0x7C00) {}
  void AskRange(PlotRange* out) override { *out = askedRange; ++rangeAsks; }
  void AskStep(BcdReal* out) override { *out = askedStep; ++stepAsks; }
  void SetPixel(int32_t x, int32_t y) override { dots.push_back({x, y}); }
  void Segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override { segments.push_back({x1, y1, x2, y2}); }
  PlotRange askedRange{};
  BcdReal askedStep{};
  int32_t rangeAsks = 0, stepAsks = 0;
  std::vector<std::pair<int32_t, int32_t>> dots;
  std::vector<Seg> segments;
};

class Samplers : public ::testing::Test {
 protected:
  void SetUp() override {
    axes[0] = PixelAxis(320, false);
    axes[1] = PixelAxis(219, true);
    Recorder::gKeyDown = false;
    Recorder::gReleaseAfterPolls = -1;
    SetBreakKeyProbe(ProbeKey);
  }
  void TearDown() override { SetBreakKeyProbe(nullptr); }
  PlotRange Range(double a, double b) { return {Real(a), Real(b)}; }
  SketchAxis axes[2];
  Cbitmap window{320, 219};
};

std::vector<std::string> OracleLines(const std::string& cases) {
  const std::string file = testsupport::TempCaseFile("samplers");
  std::ofstream(file) << cases;
  testsupport::OracleResult r = testsupport::RunOracle("tests/ui/sampler_oracle.py", file);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::vector<std::string> lines;
  std::istringstream in(r.output);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

}  // namespace

TEST_F(Samplers, LadderOrderIsEndsThenCoarseToFineThenOddPositions) {
  // t = sample position, x = 3 t pixels: every neighbour is close, so nothing is subdivided.
  const int32_t counts[] = {2, 3, 7, 17, 100, 101};
  std::string cases;
  for (int32_t n : counts) cases += "ladder " + std::to_string(n) + " 0\n";
  cases += "ladder 100 1\n";
  const std::vector<std::string> want = OracleLines(cases);
  ASSERT_EQ(want.size(), std::size(counts) + 1);
  auto run = [&](int32_t n, double yOffset) {
    RecordingTarget target(axes, &window);
    Recorder curve([&](double t) { return std::pair{3 * t, 100 + yOffset}; });
    SampleAdaptive(&target, Range(0, n - 1), &curve, n, 4);
    std::string order;
    for (const BcdReal& t : curve.asked) order += (order.empty() ? "" : " ") + std::to_string(int(ToDouble(t)));
    return order;
  };
  for (size_t i = 0; i < std::size(counts); ++i) EXPECT_EQ(run(counts[i], 0), want[i]) << counts[i];
  // A curve entirely above the window: no finest-level sample between its off-band neighbours.
  EXPECT_EQ(run(100, 1000), want.back());
}

TEST_F(Samplers, LargeRequestsHalveTheLadderAndRaiseTheDepth) {
  RecordingTarget target(axes, &window);
  Recorder line([](double t) { return std::pair{t, 50.0}; });
  SampleAdaptive(&target, Range(0, 300), &line, 10000, 4);
  EXPECT_EQ(line.asked.size(), 2500u);
  // Depth 0 + 2: one 10-pixel jump is split twice (half, then quarter); depth 0 alone would split it once.
  RecordingTarget deep(axes, &window);
  Recorder step([](double t) { return std::pair{t, t < 150.001 ? 50.0 : 60.0}; });
  SampleAdaptive(&deep, Range(0, 300), &step, 10000, 0);
  EXPECT_EQ(step.asked.size(), 2502u);
  RecordingTarget shallow(axes, &window);
  Recorder once([](double t) { return std::pair{t, t < 150.001 ? 50.0 : 60.0}; });
  SampleAdaptive(&shallow, Range(0, 300), &once, 2500, 0);
  EXPECT_EQ(once.asked.size(), 2501u);
}

TEST_F(Samplers, SubdivisionDrawsShortSegmentsAndSkipsJumps) {
  // Two samples at t = 0 and 1 with depth 0: the first middle point is already at the smallest
  // step. Points in pixels; the middle point at t = 0.5.
  struct Case {
    const char* name;
    double x0, y0, xm, ym, x1, y1;
    bool middleAsked, first, second;  // pm evaluated; p0–pm, pm–p1 drawn (or p0–p1 when no pm)
  };
  const Case cases[] = {
      {"8 pixels at once", 10, 10, 0, 0, 18, 10, false, true, false},
      {"9 pixels split", 10, 10, 14.5, 10, 19, 10, true, true, true},
      {"pole: long half next to a short one", 10, 10, 10.5, 70, 11, 71, true, false, true},
      {"10-pixel half next to a 1-pixel one", 10, 10, 10.5, 20, 11, 21, true, false, true},
      {"two 10-pixel halves", 10, 10, 10.5, 20, 11, 30, true, true, true},
      {"70-pixel halves", 10, 10, 10.5, 80, 11, 150, true, false, false},
      {"60-pixel halves", 10, 10, 10.5, 70, 11, 130, true, true, true},
  };
  for (const Case& c : cases) {
    RecordingTarget target(axes, &window);
    Recorder curve([&](double t) {
      return t < 0.25 ? std::pair{c.x0, c.y0} : t > 0.75 ? std::pair{c.x1, c.y1} : std::pair{c.xm, c.ym};
    });
    SampleAdaptive(&target, Range(0, 1), &curve, 2, 0);
    EXPECT_EQ(curve.asked.size(), c.middleAsked ? 3u : 2u) << c.name;
    const auto code = [&](double v, const SketchAxis& a) { return int32_t(ValueToCode(&a, Real(v))) - 2048; };
    std::vector<Seg> want;
    if (!c.middleAsked) {
      want.push_back({code(c.x0, axes[0]), code(c.y0, axes[1]), code(c.x1, axes[0]), code(c.y1, axes[1])});
    } else {
      if (c.first) want.push_back({code(c.x0, axes[0]), code(c.y0, axes[1]), code(c.xm, axes[0]), code(c.ym, axes[1])});
      if (c.second) want.push_back({code(c.xm, axes[0]), code(c.ym, axes[1]), code(c.x1, axes[0]), code(c.y1, axes[1])});
    }
    EXPECT_EQ(target.segments, want) << c.name;
  }
}

TEST_F(Samplers, SquaredDistancesAndReservedCodes) {
  const uint16_t v = 3000, w = 4000;
  EXPECT_EQ(SquaredDistance(PackPoint(v, v), PackPoint(v + 1024, v)), 1048576u);
  EXPECT_EQ(SquaredDistance(PackPoint(v, PLOT_CODE_BEFORE), PackPoint(w, PLOT_CODE_BEFORE)), DISTANCE_SKIP);
  EXPECT_EQ(SquaredDistance(PackPoint(v, PLOT_CODE_BEYOND), PackPoint(w, PLOT_CODE_BEYOND)), DISTANCE_SKIP);
  EXPECT_EQ(SquaredDistance(PackPoint(2, 2), PackPoint(2, 2)), DISTANCE_SKIP);
  EXPECT_EQ(SquaredDistance(PackPoint(v, PLOT_CODE_BEFORE), PackPoint(w, PLOT_CODE_BEYOND)), DISTANCE_SUBDIVIDE);
  EXPECT_EQ(SquaredDistance(PackPoint(v, v), PackPoint(w, PLOT_CODE_BEYOND)), DISTANCE_SUBDIVIDE);
  EXPECT_EQ(SquaredDistance(PackPoint(v, v), PackPoint(2, 2)), DISTANCE_SUBDIVIDE);
}

TEST_F(Samplers, AdaptiveByStepCountsFromTheQuotient) {
  struct Case {
    const char* name;
    BcdReal step;
    size_t evaluations;
  };
  const Case cases[] = {
      {"undefined quotient: d = 1, doubled to 16", MakeBcdReal(BCD_KIND_UNDEFINED, 0, 0), 17},
      {"0.25: d = 4, doubled to 16", bcdtest::Num("0.25"), 17},
      {"0.01: d = 100", bcdtest::Num("0.01"), 101},
      {"negative: d = 2, doubled to 16", bcdtest::Num("-0.5"), 17},
      // +∞: the count is clamped to 2^31 − 1 and halved nineteen times (mend).
      {"zero step: infinite quotient", bcdtest::Num("0"), 4095},
  };
  for (const Case& c : cases) {
    RecordingTarget target(axes, &window);
    target.askedRange = Range(0, 1);
    target.askedStep = c.step;
    Recorder flat([](double t) { return std::pair{100 + t * 50, 50.0}; });
    SampleAdaptiveByStep(&target, &flat, 1, 5);
    EXPECT_EQ(flat.asked.size(), c.evaluations) << c.name;
  }
}

TEST_F(Samplers, TheTargetKeepsItsRangeAndStepUntilUndefined) {
  RecordingTarget target(axes, &window);
  target.askedRange = {MakeBcdReal(BCD_KIND_UNDEFINED, 0, 0), MakeBcdReal(BCD_KIND_UNDEFINED, 0, 0)};
  target.askedStep = MakeBcdReal(BCD_KIND_UNDEFINED, 0, 0);
  target.Range();
  target.Range();
  target.Step();
  target.Step();
  EXPECT_EQ(target.rangeAsks, 2);
  EXPECT_EQ(target.stepAsks, 2);
  target.askedRange = Range(0, 1);
  target.askedStep = bcdtest::Num("0.5");
  target.Range();
  target.Range();
  target.Step();
  target.Step();
  EXPECT_EQ(target.rangeAsks, 3);
  EXPECT_EQ(target.stepAsks, 3);
}

TEST_F(Samplers, FixedStepSamplesFromT0AndEndsWhenTStopsGrowing) {
  struct Case {
    const char* name;
    double t0, t1;
    const char* step;
    size_t evaluations;
  };
  const Case cases[] = {
      {"step beyond the range: the point at t0 only", 0, 1, "2", 1},
      {"quarter steps", 0, 1, "0.25", 5},
      {"not positive: the first point only", 0, 1, "-1", 1},
      {"Tstep below t's twelfth digit (mend)", 1000, 2000, "1E-10", 1},
  };
  for (const Case& c : cases) {
    RecordingTarget target(axes, &window);
    target.askedRange = Range(c.t0, c.t1);
    Recorder curve([](double t) { return std::pair{100 + t, 50.0}; });
    SampleFixedStep(&target, &curve, bcdtest::Num(c.step), true);
    EXPECT_EQ(curve.asked.size(), c.evaluations) << c.name;
    EXPECT_EQ(target.segments.size(), c.evaluations - 1) << c.name;
  }
}

TEST_F(Samplers, ColumnsForceTheXCodeAndStepBy128) {
  for (bool join : {false, true}) {
    RecordingTarget target(axes, &window);
    target.firstPixel = 10;
    target.lastPixel = 20;
    // x is nonsense: the column decides the code.
    Recorder curve([](double t) { return std::pair{-1e6, t < 15 ? 30.0 : 0.0 / 0.0}; });
    SampleColumns(&target, &curve, bcdtest::Num("1"), join);
    ASSERT_EQ(curve.asked.size(), 11u);
    EXPECT_NEAR(ToDouble(curve.asked[0]), 10, 1e-9);
    EXPECT_NEAR(ToDouble(curve.asked[10]), 20, 1e-9);
    // Dots in columns 10..14 (15 onwards undefined), joined by segments when asked.
    ASSERT_EQ(target.dots.size(), 5u);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(target.dots[size_t(i)], (std::pair<int32_t, int32_t>{10 + i, 218 - 30}));
    EXPECT_EQ(target.segments.size(), join ? 4u : 0u);
    if (join) {
      EXPECT_EQ(target.segments[0].x1, 10 * 128 + 64);
    }
  }
}

// Curves drawn one after another on one target share the parameters and x codes of their ladder
// points. Each curve's dots must be the codes of the very points it gave, and its picture what it
// draws on a target of its own. A function's x is its parameter; a parametric curve's is not; a
// pan of the x axis or another ladder must not reuse the table.
TEST_F(Samplers, CurvesSharingATargetDrawAsEachOnItsOwn) {
  SketchAxis plane[2];
  InitSketchAxis(&plane[0], bcdtest::Num("-10"), bcdtest::Num("10"), 0, 319, SKETCH_AXIS_SKIP_FIRST_PIXEL);
  InitSketchAxis(&plane[1], bcdtest::Num("-3"), bcdtest::Num("3"), 0, 218, SKETCH_AXIS_VERTICAL);
  // x = t exactly, as the function plots give it, or t moved; the points given are kept.
  class Curve : public CurveEvaluator {
   public:
    Curve(double (*f)(double), double shift) : f_(f), shift_(shift) {}
    void Evaluate(const BcdReal& t, BcdReal* x, BcdReal* y) override {
      *x = shift_ == 0 ? t : Real(ToDouble(t) + shift_);
      *y = Real(f_(ToDouble(t)));
      given.push_back({*x, *y});
    }
    std::vector<std::pair<BcdReal, BcdReal>> given;

   private:
    double (*f_)(double);
    double shift_;
  };
  Curve sine([](double t) { return std::sin(t); }, 0), square([](double t) { return t * t / 10 - 3; }, 0);
  Curve shifted([](double t) { return std::cos(t); }, 0.1);  // 1.6 pixels
  // A multiplier of 0: 321 samples over a range of its own (-10 … 10) whatever the pan.
  struct Step {
    Curve* curve;
    int32_t pan, multiplier;
  };
  const Step steps[] = {{&sine, 0, 1},   {&square, 0, 1}, {&shifted, 0, 1}, {&sine, 0, 1}, {&square, 7, 1},
                        {&sine, 7, 2},   {&square, 7, 1}, {&sine, 0, 0},    {&sine, 7, 0}, {&square, 7, 0}};
  auto sample = [&](PlotTarget* target, const Step& step) {
    if (step.multiplier)
      SampleAdaptiveByPixels(target, step.curve, step.multiplier, 4);
    else
      SampleAdaptive(target, Range(-10, 10), step.curve, 321, 4);
  };
  RecordingTarget shared(plane, &window);
  for (const Step& step : steps) {
    plane[0].pan = step.pan;
    RecordingTarget own(plane, &window);
    sample(&own, step);
    shared.dots.clear();
    shared.segments.clear();
    step.curve->given.clear();
    sample(&shared, step);
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (const auto& [x, y] : step.curve->given) {
      const uint16_t cx = ValueToCode(&plane[0], x), cy = ValueToCode(&plane[1], y);
      if (!IsReservedCode(cx) && !IsReservedCode(cy)) expected.push_back({(cx >> 7) - 16, (cy >> 7) - 16});
    }
    ASSERT_GT(expected.size(), 100u);
    EXPECT_EQ(shared.dots, expected) << "pan " << step.pan << " multiplier " << step.multiplier;
    EXPECT_EQ(shared.dots, own.dots);
    EXPECT_EQ(shared.segments, own.segments);
  }
}

TEST_F(Samplers, BreakKeyStopsEverySamplerButNotAKeyHeldFromBefore) {
  RecordingTarget target(axes, &window);
  Recorder curve([](double t) { return std::pair{t, 50 + 40 * std::sin(t / 10)}; });
  curve.pressAfter = 20;
  SampleAdaptive(&target, Range(0, 319), &curve, 320, 4);
  EXPECT_EQ(curve.asked.size(), 20u);  // the break check after the 20th sample ends it
  EXPECT_TRUE(target.Stopped());
  const size_t drawn = target.dots.size();
  EXPECT_EQ(drawn, 20u);  // what was drawn stays
  // The later curves of the same picture are skipped.
  Recorder later([](double t) { return std::pair{t, 10.0}; });
  SampleAdaptive(&target, Range(0, 319), &later, 320, 4);
  SampleColumns(&target, &later, bcdtest::Num("1"), true);
  SampleFixedStep(&target, &later, bcdtest::Num("1"), true);
  EXPECT_TRUE(later.asked.empty());

  // Held from before the target was armed: the whole curve is drawn.
  Recorder::gKeyDown = true;
  RecordingTarget fresh(axes, &window);
  Recorder whole([](double t) { return std::pair{t, 50.0}; });
  SampleAdaptive(&fresh, Range(0, 319), &whole, 320, 4);
  EXPECT_EQ(whole.asked.size(), 320u);
  EXPECT_FALSE(fresh.Stopped());
}

TEST_F(Samplers, BreakScopeArmsByTheKeyAndWaitsForItsRelease) {
  Recorder::gKeyDown = false;
  BreakScope up;
  EXPECT_EQ(up.flags, 12);
  Recorder::gKeyDown = true;
  BreakScope down;
  EXPECT_EQ(down.flags, 4);
  EXPECT_FALSE(down.Poll());  // held from before
  EXPECT_TRUE(up.Poll());
  EXPECT_TRUE(up.Broken());
  Recorder::gReleaseAfterPolls = 3;
  up.End();  // waits until the double releases the key
  EXPECT_FALSE(Recorder::gKeyDown);
  EXPECT_EQ(up.flags, 12);
  down.flags = 12;
}

namespace {

// The parameter axis's values against the engine's own route: the position less the offset,
// over the scale, rounded to 12 digits, for ranges of plot windows (the pixel centres of an
// axis, as the pixel sampler takes them) and positions on and between the samples.
TEST(ParameterAxisValues, EqualTheEngineDivisionOverManyWindows) {
  std::mt19937_64 rng(0xA715);
  int checked = 0;
  for (int window = 0; window < 600; ++window) {
    const int e = int(rng() % 12) - 5;
    const BcdReal lo = bcdtest::Num("-" + std::to_string(rng() % 99991 + 10) + "E" + std::to_string(e - 3));
    const BcdReal hi = bcdtest::Num(std::to_string(rng() % 99991 + 10) + "E" + std::to_string(e - 3 + int(rng() % 3)));
    SketchAxis x{};
    InitSketchAxis(&x, lo, hi, 0, 319, window % 2 ? SKETCH_AXIS_SKIP_FIRST_PIXEL : 0);
    x.pan = window % 5 ? 0 : int32_t(rng() % 61) - 30;
    PlotRange range{PixelToValue(&x, 0), PixelToValue(&x, 319)};
    BcdRound12(0, &range.min, 0);
    BcdRound12(0, &range.max, 0);
    const int32_t n = window % 3 ? 320 : int32_t(rng() % 4000) + 2;
    ParameterAxis axis;
    axis.Init(range, n);
    for (int i = 0; i < 100; ++i) {
      const int64_t position = i % 2 ? int64_t(rng() % uint64_t(n)) * SAMPLE_UNIT
                                     : int64_t(rng() % (uint64_t(n) * SAMPLE_UNIT));
      const BcdReal s = IntToBcdValue(int32_t(position));
      BcdReal fromZero{}, want{};
      BcdSub(&s, &axis.offset, &fromZero);
      BcdDiv(&fromZero, &axis.scale, &want);
      BcdRound12(0, &want, 0);
      const BcdReal got = axis.At(position);
      ASSERT_TRUE(bcdtest::SameWords(got, want) && got.typeByte == want.typeByte)
          << "window " << window << " position " << position << ": " << DecimalText(got) << " for " << DecimalText(want);
      ++checked;
    }
  }
  EXPECT_EQ(checked, 60000);
}

// The ladder's stepped parameters and x codes against the engine's route at every point: the
// division for t, and for the code the rounded product and sum of the decimal steps, truncated.
// The windows have short decimal pixel steps (the default window, zooms by 2, 4 and 10, pans,
// split screens, windows far from zero, two samples a pixel), where the progressions serve, and
// random ones, where they mostly do not.
TEST(ParameterAxisValues, SteppedLaddersEqualTheEngineRoute) {
  std::mt19937_64 rng(0x5EED);
  const char* const steps[] = {"0.1", "0.05", "0.025", "0.2", "1", "0.01", "2.5E-7", "125", "0.4", "6.4E5"};
  int parameters = 0, codes = 0, windows = 0, points = 0;
  for (int window = 0; window < 900; ++window) {
    const bool random = window % 4 == 3, split = window % 7 == 1, skip = !split && window % 2 == 0;
    const int32_t first = split ? -2 : 0, last = split ? 162 : 319;
    BcdReal lo, hi;
    if (random) {
      const int e = int(rng() % 10) - 4;
      lo = bcdtest::Num("-" + std::to_string(rng() % 99991 + 10) + "E" + std::to_string(e - 3));
      hi = bcdtest::Num(std::to_string(rng() % 99991 + 10) + "E" + std::to_string(e - 3));
    } else {
      const BcdReal step = bcdtest::Num(steps[window % 10]);
      const int64_t at = int64_t(rng() % 20001) - 10000 - (window % 3 == 0 ? 160 : 0);
      const BcdReal from = IntToBcdValue(int32_t(window % 11 == 5 ? at * 1000 : at)),
                    count = IntToBcdValue(last - first - (skip ? 1 : 0));
      BcdMulRound(&from, &step, &lo);
      BcdReal width;
      BcdMulRound(&count, &step, &width);
      BcdAddRound(&lo, &width, &hi);
    }
    SketchAxis x{};
    InitSketchAxis(&x, lo, hi, first, last, skip ? SKETCH_AXIS_SKIP_FIRST_PIXEL : 0);
    x.pan = window % 5 ? 0 : int32_t(rng() % 61) - 30;
    const int32_t lastPixel = last - first;
    PlotRange range{PixelToValue(&x, 0), PixelToValue(&x, lastPixel)};
    BcdRound12(0, &range.min, 0);
    BcdRound12(0, &range.max, 0);
    const int32_t n = window % 6 == 2 ? 2 * lastPixel + 1 : lastPixel + 1;
    ParameterAxis axis;
    axis.Init(range, n);
    const AxisCodeMap map(&x);
    LadderProgression line;
    line.Init(axis, n, map);
    ++windows;
    parameters += line.parameters;
    codes += line.codes;
    for (int32_t m = 0; m < n; ++m) {
      const BcdReal want = axis.At(int64_t(m) * SAMPLE_UNIT);
      BcdReal t{};
      if (line.Parameter(m, &t)) {
        ASSERT_TRUE(bcdtest::SameWords(t, want) && t.typeByte == want.typeByte && t.refCount == want.refCount)
            << "window " << window << " point " << m << ": " << DecimalText(t) << " for " << DecimalText(want);
      } else {
        EXPECT_TRUE(!line.parameters || BcdIsZero(&want)) << "window " << window << " point " << m;
      }
      BcdReal product{}, sum{};
      BcdMulRound(&x.scale, &want, &product);
      BcdAddRound(&x.offset, &product, &sum);
      const uint16_t engine = map.CodeOfWhole(BcdToIntSaturating(&sum));
      uint16_t code = 0;
      if (line.XCode(m, map, &code)) {
        ASSERT_EQ(code, engine) << "window " << window << " point " << m << " t " << DecimalText(want);
        ++points;
      }
    }
  }
  // The decimal windows take both progressions; a few random ones happen to.
  EXPECT_GE(parameters, 675);
  EXPECT_GE(codes, 670);
  EXPECT_GT(points, 200000);
  EXPECT_EQ(windows, 900);
}

}  // namespace
