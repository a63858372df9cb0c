// The mapping of a plot axis between values and 1/128-pixel codes and pixels, against a decimal
// transcription of it (oracles/plot_numbers.py) that rounds every step to 12 digits.
#include <algorithm>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "bcd_test_util.h"
#include "numbers/plotpixels.h"
#include "numbers/plotranges.h"
#include "tests/support/oracle.h"

namespace sketch_axis_test {

using bcdtest::Num;
using bcdtest::SameWords;

constexpr uint16_t kSkip = SKETCH_AXIS_SKIP_FIRST_PIXEL;
constexpr uint16_t kVertical = SKETCH_AXIS_VERTICAL;
constexpr uint16_t kDoubled = SKETCH_AXIS_DOUBLED;

// The axes of the three layouts: x of full, split-left and split-right, then y of full and split.
struct AxisShape {
  int32_t first, last;
  uint16_t direction;
  const char* name;
};
constexpr AxisShape kShapes[] = {
    {0, 319, kSkip, "full x"},          {0, 159, 0, "split-left x"},  {-2, 157, 0, "split-right x"},
    {0, 218, kVertical, "full y"},          {0, 218, kVertical | kDoubled, "split y"},
};

SketchAxis MakeAxis(const AxisShape& shape, const BcdReal& lo, const BcdReal& hi, int32_t pan = 0) {
  SketchAxis a{};
  InitSketchAxis(&a, lo, hi, shape.first, shape.last, shape.direction);
  a.pan = pan;
  return a;
}

BcdReal Rounded(BcdReal x) {
  BcdRound12(0, &x, 0);
  return x;
}

TEST(SketchAxisMapping, FullScreenTenByTen) {
  const SketchAxis x = MakeAxis(kShapes[0], Num("-10"), Num("10"));
  EXPECT_EQ(44925, x.limit);
  EXPECT_TRUE(SameWords(Num("2035.2"), x.scale)) << bcdtest::Show(x.scale);
  EXPECT_TRUE(SameWords(Num("22592"), x.offset)) << bcdtest::Show(x.offset);
  EXPECT_TRUE(SameWords(Num("-10"), Rounded(PixelToValue(&x, 1))));
  EXPECT_TRUE(SameWords(Num("10"), Rounded(PixelToValue(&x, 319))));
  EXPECT_TRUE(SameWords(Num("-10.0628930818"), Rounded(PixelToValue(&x, 0)))) << bcdtest::Show(PixelToValue(&x, 0));
  // Pixel p's centre has the code (p + 16.5) × 128.
  EXPECT_EQ((1 * 128) + 2112, ValueToCode(&x, Num("-10")));
  EXPECT_EQ(319 * 128 + 2112, ValueToCode(&x, Num("10")));
  EXPECT_EQ(1, ValueToPixel(&x, Num("-10")));
  EXPECT_EQ(319, ValueToPixel(&x, Num("10")));
  EXPECT_EQ(160, ZeroPixel(&x));

  // One pixel step is 20/318: 20 steps beyond the right edge and before the left one.
  BcdReal step, twenty = IntToBcdValue(20), beyond, before;
  const BcdReal w = Num("20"), n = IntToBcdValue(318);
  BcdDivRound(&w, &n, &step);
  BcdMulRound(&step, &twenty, &twenty);
  const BcdReal ten = Num("10"), minusTen = Num("-10");
  BcdAddRound(&ten, &twenty, &beyond);
  BcdSubRound(&minusTen, &twenty, &before);
  EXPECT_EQ(PLOT_CODE_BEYOND, ValueToCode(&x, beyond));
  EXPECT_EQ(PLOT_CODE_BEFORE, ValueToCode(&x, before));
  EXPECT_EQ(PLOT_CODE_UNDEFINED, ValueToCode(&x, Num("undef")));
  EXPECT_EQ(PLOT_CODE_BEFORE, ValueToCode(&x, Num("-inf")));
  EXPECT_EQ(PLOT_CODE_BEYOND, ValueToCode(&x, Num("inf")));
  EXPECT_EQ(INT32_MIN, ValueToPixel(&x, Num("-inf")));
  EXPECT_EQ(INT32_MAX, ValueToPixel(&x, Num("inf")));
  EXPECT_EQ(INT32_MIN, ValueToPixel(&x, Num("undef")));
  for (const AxisShape& shape : kShapes) {
    const SketchAxis a = MakeAxis(shape, Num("-3"), Num("7"), 5);
    EXPECT_EQ(PLOT_CODE_UNDEFINED, ValueToCode(&a, Num("undef"))) << shape.name;
  }
}

TEST(SketchAxisMapping, SplitWindows) {
  // Split-left: no skip pixel, pixel 0 shows Xmin; the y axis doubled around the same centre.
  const SketchAxis left = MakeAxis(kShapes[1], Num("-10"), Num("10"));
  EXPECT_TRUE(SameWords(Num("-10"), Rounded(PixelToValue(&left, 0))));
  EXPECT_TRUE(SameWords(Num("10"), Rounded(PixelToValue(&left, 159))));
  const SketchAxis y = MakeAxis(kShapes[4], Num("-5"), Num("5"));
  PlotRange shown;
  EffectiveRange(&y, 0, &shown);
  EXPECT_TRUE(SameWords(Num("-10"), shown.min) && SameWords(Num("10"), shown.max));
  EXPECT_TRUE(SameWords(Num("10"), Rounded(PixelToValue(&y, 0)))) << "the top row shows the doubled maximum";
  EXPECT_TRUE(SameWords(Num("-10"), Rounded(PixelToValue(&y, 218))));
  // Split-right: pixels −2 to 157 of a 155-pixel window.
  const SketchAxis right = MakeAxis(kShapes[2], Num("-10"), Num("10"));
  EXPECT_EQ(157 * 128 + 4093, right.limit);
  EXPECT_EQ(159, SketchAxisSpan(&right));
  EXPECT_TRUE(SameWords(Num("-10"), Rounded(PixelToValue(&right, -2))));
  EXPECT_TRUE(SameWords(Num("10"), Rounded(PixelToValue(&right, 157))));
  // The integer part truncates: the hidden pixels −2 and −1 both read as −1.
  EXPECT_EQ(-1, ValueToPixel(&right, Num("-10")));
  EXPECT_EQ(0, ValueToPixel(&right, Rounded(PixelToValue(&right, 0))));
}

TEST(SketchAxisMapping, StoredAndVisibleWindows) {
  struct {
    int32_t split;
    const AxisShape &x, &y;
  } layouts[] = {{0, kShapes[0], kShapes[3]}, {1, kShapes[1], kShapes[4]}, {1, kShapes[2], kShapes[4]}};
  const PlotRangePair stored{{Num("-15.9"), Num("15.9")}, {Num("-10.9"), Num("10.9")}};
  for (const auto& l : layouts) {
    SketchAxis x = MakeAxis(l.x, stored.x.min, stored.x.max), y = MakeAxis(l.y, stored.y.min, stored.y.max);
    // Unpanned, the current window is the stored one; the visible one turns back into it.
    PlotRange cx, cy;
    CurrentWindow(&x, &cx);
    CurrentWindow(&y, &cy);
    EXPECT_TRUE(SameWords(cx.min, stored.x.min) && SameWords(cy.max, stored.y.max)) << l.x.name;
    PlotRangePair visible{}, back{};
    EffectiveRange(&x, SketchAxisSkip(&x), &visible.x);
    EffectiveRange(&y, SketchAxisSkip(&y), &visible.y);
    PlotRangePairDerive(&back, &visible, l.split);
    for (const auto& [got, want] : {std::pair{back.x.min, stored.x.min}, std::pair{back.x.max, stored.x.max},
                                    std::pair{back.y.min, stored.y.min}, std::pair{back.y.max, stored.y.max}}) {
      BcdReal diff, tolerance = Num("1E-10");
      BcdSubRound(&got, &want, &diff);
      diff.kind = BCD_KIND_POSITIVE;
      EXPECT_TRUE(BcdLessEqual(&diff, &tolerance)) << l.x.name << " " << bcdtest::Show(got);
    }
  }
}

// Random windows from barely wide enough to magnitudes near the largest real, on every axis
// shape, with pans: every code, pixel and range must equal the transcription's.
TEST(SketchAxisMapping, RandomWindowsAgainstTheDecimalTranscription) {
  std::mt19937_64 rng(0xA2A2);
  const std::string file = testsupport::TempCaseFile("sketchaxis");
  int windows = 0;
  {
    std::ofstream out(file);
    auto mantissa = [&](int digits) {
      std::string s = std::to_string(rng() % 9 + 1) + ".";
      for (int i = 1; i < digits; ++i) s += char('0' + rng() % 10);
      return s;
    };
    while (windows < 300) {
      const int e = int(rng() % 999) - 499;
      const BcdReal centre = Num((rng() % 2 ? "-" : "") + mantissa(12) + "E" + std::to_string(e));
      // Widths from a few units of the 12th digit (barely wide enough) to far beyond the centre.
      const int k = int(rng() % 14) - 2;
      const BcdReal width = Num(mantissa(3) + "E" + std::to_string(std::min(499, e - k)));
      PlotRange r;
      BcdSubRound(&centre, &width, &r.min);
      BcdAddRound(&centre, &width, &r.max);
      if (rng() % 8 == 0) {  // near the end of the range
        r.max = Num("9.99999999999E499");
        r.min = Num(mantissa(12) + "E499");
      }
      if (!PairFinite(&r) || !BcdLess(&r.min, &r.max) || !IntervalWiderThanTolerance(&r)) continue;
      ++windows;
      for (const AxisShape& shape : kShapes) {
        const int32_t pan = rng() % 3 ? int32_t(rng() % 101) - 50 : 0;
        const SketchAxis a = MakeAxis(shape, r.min, r.max, pan);
        auto head = [&](const char* mode) {
          out << mode << " " << shape.first << " " << shape.last << " " << shape.direction;
          bcdtest::Put(out, r.min);
          bcdtest::Put(out, r.max);
          out << " " << pan;
        };
        head("axis");
        bcdtest::Put(out, a.scale);
        bcdtest::Put(out, a.offset);
        out << " " << a.limit << " " << a.flags << "\n";
        head("zero");
        out << " " << ZeroPixel(&a) << "\n";
        for (int32_t skip = 0; skip < 2; ++skip) {
          PlotRange e2;
          EffectiveRange(&a, skip, &e2);
          head("eff");
          out << " " << skip;
          bcdtest::Put(out, e2.min);
          bcdtest::Put(out, e2.max);
          out << "\n";
        }
        PlotRange c;
        CurrentWindow(&a, &c);
        head("cur");
        bcdtest::Put(out, c.min);
        bcdtest::Put(out, c.max);
        out << "\n";
        std::vector<BcdReal> values = {Num("inf"), Num("-inf"), Num("undef"), r.min, r.max, Num("0")};
        for (int i = 0; i < 12; ++i) {
          const int32_t p = shape.first + int32_t(rng() % uint64_t(shape.last - shape.first + 41)) - 20;
          const BcdReal v = PixelToValue(&a, p);
          head("pixval");
          out << " " << p;
          bcdtest::Put(out, v);
          out << "\n";
          values.push_back(Rounded(v));
          // A value between two pixel centres.
          BcdReal next = Rounded(PixelToValue(&a, p + 1)), mid;
          BcdAddRound(&values.back(), &next, &mid);
          BcdHalf(&mid, &mid);
          values.push_back(Rounded(mid));
        }
        for (const BcdReal& v : values) {
          head("map");
          bcdtest::Put(out, v);
          out << " " << ValueToCode(&a, v) << " " << ValueToPixel(&a, v) << "\n";
        }
        const int32_t n = int32_t(rng() % uint64_t(SketchAxisSpan(&a) + 1));
        const BcdReal target = values[6 + rng() % (values.size() - 6)];
        PlotRange moved;
        RecentreRange(&a, n, target, &moved);
        head("centre");
        out << " " << n;
        bcdtest::Put(out, target);
        bcdtest::Put(out, moved.min);
        bcdtest::Put(out, moved.max);
        out << "\n";
      }
    }
  }
  auto r = testsupport::RunOracle("tests/numbers/oracles/plot_numbers.py", file);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::remove(file.c_str());
}

TEST(SketchAxisMapping, PansMoveTheCurrentWindow) {
  // ±1 and ±37 pixels on a full x axis, a full y axis and a doubled y axis: the oracle's values.
  const std::string file = testsupport::TempCaseFile("sketchpans");
  {
    std::ofstream out(file);
    for (const AxisShape& shape : kShapes)
      for (int32_t pan : {1, -1, 37, -37}) {
        const BcdReal lo = Num("-10.9"), hi = Num("10.9");
        const SketchAxis a = MakeAxis(shape, lo, hi, pan);
        PlotRange c;
        CurrentWindow(&a, &c);
        out << "cur " << shape.first << " " << shape.last << " " << shape.direction;
        bcdtest::Put(out, lo);
        bcdtest::Put(out, hi);
        out << " " << pan;
        bcdtest::Put(out, c.min);
        bcdtest::Put(out, c.max);
        out << "\n";
      }
  }
  auto r = testsupport::RunOracle("tests/numbers/oracles/plot_numbers.py", file);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::remove(file.c_str());
  // The direction by hand: a pan of +1 on x moves the window left, on y up, twice as far doubled.
  PlotRange c;
  const SketchAxis x = MakeAxis(kShapes[0], Num("-10"), Num("10"), 1);
  CurrentWindow(&x, &c);
  EXPECT_TRUE(SameWords(Rounded(c.min), Num("-10.0628930818")));
  const SketchAxis y = MakeAxis(kShapes[3], Num("-10.9"), Num("10.9"), 1);
  CurrentWindow(&y, &c);
  EXPECT_TRUE(SameWords(c.max, Num("11")));
  const SketchAxis y2 = MakeAxis(kShapes[4], Num("-10.9"), Num("10.9"), 1);
  CurrentWindow(&y2, &c);
  EXPECT_TRUE(SameWords(c.max, Num("11.1")));
}

TEST(SketchAxisMapping, RecentreHalvesAwayFromZero) {
  // Full x axis 0..318 is shown as −1..318 in steps of exactly 1.
  const SketchAxis x = MakeAxis(kShapes[0], Num("0"), Num("318"));
  struct {
    const char *value, *min;
    int32_t n;
  } cases[] = {{"2.5", "3", 0}, {"-3.5", "-4", 0}, {"2.4", "2", 0}, {"0", "-1", 1}, {"159", "-1", 160}};
  for (const auto& c : cases) {
    PlotRange moved;
    RecentreRange(&x, c.n, Num(c.value), &moved);
    EXPECT_TRUE(SameWords(moved.min, Num(c.min))) << c.value << " " << bcdtest::Show(moved.min);
  }
}


// The value of a code (in 1/128 pixel) of the axis, rounded to 12 digits.
BcdReal ValueOfCode(const SketchAxis& a, int32_t code) {
  const BcdReal position = IntToBcdValue(code);
  BcdReal fromZero, exact;
  BcdSub(&position, &a.offset, &fromZero);
  BcdDiv(&fromZero, &a.scale, &exact);
  return Rounded(exact);
}

// The code of v by the engine's decimal steps: offset + scale × v, each rounded, truncated; *sum
// gets the sum.
uint16_t DecimalCode(const SketchAxis& a, const BcdReal& v, BcdReal* sum) {
  BcdReal product;
  BcdMulRound(&a.scale, &v, &product);
  BcdAddRound(&a.offset, &product, sum);
  const int64_t c = int64_t(BcdToIntSaturating(sum)) + int64_t(a.pan) * 128;
  return c > 2 && c <= a.limit ? uint16_t(c) : c <= 2 ? PLOT_CODE_BEFORE : PLOT_CODE_BEYOND;
}

// The pixel of a code's decimal sum: the sum over 128, less 16, each rounded, then truncated.
int32_t DecimalPixel(const SketchAxis& a, const BcdReal& sum) {
  BcdReal pixels, pixel;
  const BcdReal perPixel = Num("128"), sixteen = Num("16");
  BcdDivRound(&sum, &perPixel, &pixels);
  BcdSubRound(&pixels, &sixteen, &pixel);
  return int32_t(std::clamp<int64_t>(int64_t(BcdToIntSaturating(&pixel)) + a.pan, INT32_MIN, INT32_MAX));
}

// ValueToCode and ValueToPixel of v against the decimal steps.
testing::AssertionResult MapsAsTheDecimalSteps(const SketchAxis& a, const BcdReal& v) {
  BcdReal sum;
  const uint16_t code = ValueToCode(&a, v), expected = DecimalCode(a, v, &sum);
  const int32_t pixel = ValueToPixel(&a, v), expectedPixel = DecimalPixel(a, sum);
  if (code == expected && pixel == expectedPixel) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "value " << bcdtest::ScientificText(v) << ": code " << code << " for "
                                     << expected << ", pixel " << pixel << " for " << expectedPixel;
}

// The windows of plots (values from about 1e-3 to 1e6) and values on and beside the codes'
// boundaries, where a mapping through doubles would truncate the other way: the code is the
// truncated 12-digit decimal offset + scale × value, each step rounded as the engine rounds.
TEST(SketchAxisMapping, CodesOfPlotWindowsTruncateTheDecimalSum) {
  std::mt19937_64 rng(0x5EED);
  int checked = 0;
  for (int window = 0; window < 400; ++window) {
    const int e = int(rng() % 10) - 3;
    const BcdReal lo = Num("-" + std::to_string(rng() % 900 + 100) + "E" + std::to_string(e - 2));
    const BcdReal hi = Num(std::to_string(rng() % 900 + 100) + "E" + std::to_string(e - 2 + int(rng() % 2)));
    const AxisShape& shape = kShapes[rng() % std::size(kShapes)];
    const SketchAxis a = MakeAxis(shape, lo, hi, rng() % 4 ? 0 : int32_t(rng() % 41) - 20);
    for (int i = 0; i < 200; ++i) {
      // A code of the window (in 1/128 pixel) mapped back to its value, then moved by a few
      // units of its last digits: exactly on a boundary, just below and just above it.
      const int32_t code = int32_t(rng() % uint64_t(a.limit + 400)) - 200;
      BcdReal v = ValueOfCode(a, code);
      if (i % 3) {
        const BcdReal nudge = Num(std::string(i % 3 == 1 ? "-" : "") + std::to_string(rng() % 9 + 1) + "E" +
                                  std::to_string(v.exponent - 11 - int(rng() % 4)));
        BcdAddRound(&v, &nudge, &v);
      }
      ASSERT_TRUE(MapsAsTheDecimalSteps(a, v)) << shape.name << " code " << code;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 80000);
}

// The codes and pixels that a double estimate may settle: values at relative distances from a code
// boundary on both sides of the estimate's margin, with guard digits set, on plot windows, on
// narrow windows far from zero (the offset and the product nearly cancel) and on tiny ones, and
// values at the exponents where the estimate stops. Each code must be the truncated decimal sum,
// each pixel the truncated decimal pixel.
TEST(SketchAxisMapping, CodesNearTheEstimateMarginTruncateTheDecimalSum) {
  std::mt19937_64 rng(0xE57);
  auto digits = [&](int n) {
    std::string s = std::to_string(rng() % 9 + 1);
    for (int i = 1; i < n; ++i) s += char('0' + rng() % 10);
    return s;
  };
  int checked = 0;
  for (int window = 0; window < 600; ++window) {
    BcdReal lo, hi;
    const int kind = window % 3;
    if (kind == 0) {  // a plot window
      const int e = int(rng() % 10) - 3;
      lo = Num("-" + digits(3) + "E" + std::to_string(e - 2));
      hi = Num(digits(3) + "E" + std::to_string(e - 2));
    } else if (kind == 1) {  // narrow, far from zero
      const int e = int(rng() % 9);
      const BcdReal centre = Num((rng() % 2 ? "-" : "") + digits(12) + "E" + std::to_string(e));
      const BcdReal width = Num(digits(2) + "E" + std::to_string(e + 8 - int(rng() % 4)));  // 1e-2 … 1e-5 of it
      BcdSubRound(&centre, &width, &lo);
      BcdAddRound(&centre, &width, &hi);
    } else {  // tiny, about zero
      const int e = -int(rng() % 40) - 5;
      lo = Num("-" + digits(4) + "E" + std::to_string(e));
      hi = Num(digits(4) + "E" + std::to_string(e));
    }
    const AxisShape& shape = kShapes[rng() % std::size(kShapes)];
    const SketchAxis a = MakeAxis(shape, lo, hi, rng() % 4 ? 0 : int32_t(rng() % 41) - 20);
    for (int i = 0; i < 150; ++i) {
      const int32_t code = int32_t(rng() % uint64_t(a.limit + 400)) - 200;
      BcdReal v = ValueOfCode(a, code);
      // Moved by 10^-6 … 10^-13 of itself: beyond the margin, on it and inside it.
      const BcdReal nudge = Num(std::string(rng() % 2 ? "-" : "") + digits(3) + "E" +
                                std::to_string(v.exponent - 6 - int(rng() % 8)));
      BcdAddRound(&v, &nudge, &v);
      if (i % 2 && v.mantissa != 0) v.mantissa = (v.mantissa & ~uint64_t(0xFFF)) | (rng() % 10) << 8 | (rng() % 10) << 4 | rng() % 10;
      if (i % 25 == 0) {  // where the estimate stops taking exponents
        v = Num((rng() % 2 ? "-" : "") + digits(12) + "E" + std::to_string(int(rng() % 5) + 97));
        if (rng() % 2) v.exponent = -v.exponent;
      }
      ASSERT_TRUE(MapsAsTheDecimalSteps(a, v)) << shape.name << " code " << code;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 90000);
}

}  // namespace sketch_axis_test
