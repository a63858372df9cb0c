// The plot windows' number routines: default windows, the stored and shown forms of a window,
// pixel and coordinate conversions (against exact decimal arithmetic in oracles/plot_numbers.py),
// the data-set columns and the curve colours.
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "bcd_test_util.h"
#include "core/programs/appinstance.h"
#include "numbers/trigcalc.h"
#include "vars_support.h"
#include "numbers/curvecolours.h"
#include "numbers/plotpixels.h"
#include "numbers/plotranges.h"
#include "tests/support/oracle.h"

namespace {

using bcdtest::Num;
using bcdtest::SameWords;

// Window routines are checked in two ways: hand-worked cases compare results with decimal
// literals, and random cases go to a text file of inputs and results that an external Python
// oracle judges by its exit code. R and ExpectRange turn literals into ranges and compare both
// ends, and Axis packs a window for the pixel routines. The angle-mode test alone changes core
// state, so it runs on a fixture; the others work on local records. The last test covers the
// data-set columns and the colour tables.
PlotRange R(const char* lo, const char* hi) { return PlotRange{Num(lo), Num(hi)}; }

// SameWords compares the stored form, which is stricter than numeric equality. A failure points
// into this helper, so the caller's label in what is the way to tell which check broke.
void ExpectRange(const PlotRange& got, const char* lo, const char* hi, const char* what) {
  EXPECT_TRUE(SameWords(got.min, Num(lo))) << what << " min " << got.min;
  EXPECT_TRUE(SameWords(got.max, Num(hi))) << what << " max " << got.max;
}

TEST(PlotWindowNumbers, DefaultWindows) {
  PlotRangePair p{};
  PlotRangeDefaults(&p, 0);
  ExpectRange(p.x, "-10.4065256650", "10.4065256650", "radians x");
  ExpectRange(p.y, "-10.9", "10.9", "radians y");
  PlotRangeDefaults(&p, 1);
  ExpectRange(p.x, "-596.25", "596.25", "degrees x");
  ExpectRange(p.y, "-10.9", "10.9", "degrees y");
  PlotRangeDefaultsWide(&p);
  ExpectRange(p.x, "-15.9", "15.9", "wide x");
  ExpectRange(p.y, "-10.9", "10.9", "wide y");
  EXPECT_TRUE(RangesFinite(&p));
  // Both axes are left inverted, min at plus infinity and max at minus infinity, so a finite value
  // lies below min and above max. RangesFinite must reject this state.
  EmptyInterval(&p);
  EXPECT_TRUE(BcdIsPlusInfinity(&p.x.min) && BcdIsMinusInfinity(&p.x.max));
  EXPECT_TRUE(BcdIsPlusInfinity(&p.y.min) && BcdIsMinusInfinity(&p.y.max));
  EXPECT_FALSE(RangesFinite(&p));
}

class PlotDefaultsByAngle : public varstest::VarsTest {};

// Gradians share the radians range. A nonzero app word overrides Home: with Home in degrees and
// the word at 1 + ANGLE_RADIANS, x ends at 10.4065256650, not 596.25.
TEST_F(PlotDefaultsByAngle, TheAngleModeInForceChoosesTheXRange) {
  struct {
    int32_t home, appWord;  // app word 0 follows Home, n is Home mode n − 1
    const char* x;
  } cases[] = {{ANGLE_RADIANS, 0, "10.4065256650"}, {ANGLE_DEGREES, 0, "596.25"}, {ANGLE_GRADIANS, 0, "10.4065256650"},
               {ANGLE_RADIANS, 1 + ANGLE_DEGREES, "596.25"}, {ANGLE_DEGREES, 1 + ANGLE_RADIANS, "10.4065256650"}};
  CAppInstance app;
  for (const auto& c : cases) {
    core_->persistent.homeAngle = c.home;
    app.header.angleMode = uint32_t(c.appWord);
    for (CAppInstance* current : {static_cast<CAppInstance*>(nullptr), &app}) {
      // Without a current app the app word has no effect, so the override rows would expect the
      // wrong range. Rows with word 0 run both with and without an app.
      if (!current && c.appWord) continue;
      core_->currentApp = current;
      PlotRangePair p{};
      PlotRangeDefaultsForAngleMode(&p);
      const std::string minus = std::string("-") + c.x;
      ExpectRange(p.x, minus.c_str(), c.x, "x");
      ExpectRange(p.y, "-10.9", "10.9", "y");
    }
  }
  // The core still points at the local app here; clearing the pointer keeps it from dangling once
  // the test body returns and the fixture is torn down.
  core_->currentApp = nullptr;
}

TEST(PlotWindowNumbers, DerivingTheStoredWindow) {
  PlotRange out{};
  const PlotRange x = R("-10", "10");
  PlotRangeDeriveX(&out, &x, 1);
  ExpectRange(out, "-10", "10", "flag set copies");
  PlotRangeDeriveX(&out, &x, 0);
  // −10 + 20/319 = −9.93730407523510971786… to 12 digits.
  ExpectRange(out, "-9.93730407524", "10", "one 319th step up");

  const PlotRange y = R("-4", "4");
  // The flag works the opposite way to DeriveX: clear copies y and set narrows it. For [-4, 4] a
  // quarter of the width 8 comes off each end, giving [-2, 2].
  PlotRangeDeriveY(&out, &y, 0);
  ExpectRange(out, "-4", "4", "flag clear copies");
  PlotRangeDeriveY(&out, &y, 1);
  ExpectRange(out, "-2", "2", "the middle half");

  // One flag drives both axes, so exactly one of them changes: 1 copies x and halves y, 0 raises
  // the x minimum and copies y.
  PlotRangePair source{x, y}, both{};
  PlotRangePairDerive(&both, &source, 1);
  ExpectRange(both.x, "-10", "10", "pair x with the flag");
  ExpectRange(both.y, "-2", "2", "pair y with the flag");
  // The alias works: result and source may be one record.
  PlotRangePairDerive(&source, &source, 0);
  ExpectRange(source.x, "-9.93730407524", "10", "pair x in place");
  ExpectRange(source.y, "-4", "4", "pair y in place");
}

// With [-10, 10] the step is 20/318 = 0.0628930817610, so the lowered minimum is about
// -10.0628930818. The new width 20.0628930818 divided by 319 is that same step, and adding it
// leads back to -10.
TEST(PlotWindowNumbers, DeriveXUndoesTheLoweringOfTheRangeCheck) {
  // The range CheckXRange checks with given = 0 is [min − w/318, max]; its 319th part is w/318.
  for (const auto& c : {R("-10", "10"), R("0.5", "7.25"), R("-596.25", "596.25"), R("1E-5", "3.3E-5"),
                        R("-123456.789", "-1.5")}) {
    BcdReal width, step;
    BcdSub(&c.max, &c.min, &width);
    const BcdReal n318 = IntToBcdValue(318);
    BcdDiv(&width, &n318, &step);
    PlotRange lowered{BcdSubValue(&c.min, &step), c.max};
    lowered.min = BcdRoundOrInfinity(&lowered.min);
    PlotRange back{};
    PlotRangeDeriveX(&back, &lowered, 0);
    BcdReal error, allowed;
    BcdSub(&back.min, &c.min, &error);
    BcdAbs(&error);
    // Two units in the 12th digit of the width's step: one from each rounding.
    const BcdReal tolerance = Num("2E-11");
    BcdMul(&width, &tolerance, &allowed);
    EXPECT_TRUE(BcdLessEqual(&error, &allowed)) << c.min << " back to " << back.min;
    EXPECT_TRUE(SameWords(back.max, c.max));
  }
}

// The span shares a 16-bit word with the skip flag and is shifted up one bit, so it must stay
// below 32768. Scale, offset and pan stay zero.
SketchAxis Axis(const char* lo, const char* hi, int32_t span, bool skipFirst) {
  SketchAxis a{};
  a.minimum = Num(lo);
  a.maximum = Num(hi);
  a.flags = uint16_t(span << 1) | (skipFirst ? SKETCH_AXIS_SKIP_FIRST_PIXEL : 0);
  return a;
}

// The expected value is lo + nΔ, where Δ is the width over the pixel count and n is (x - lo)/Δ
// rounded to a whole number. For 0.03, n = 10.03 · 319/20 = 159.98 becomes 160, and -10 + 160 ·
// 20/319 = 0.0313479623824.
TEST(PlotWindowNumbers, SnapToPixelByHand) {
  struct Case {
    const char *lo, *hi;
    int32_t span;
    bool skip;
    const char *x, *want;
  } cases[] = {
      {"0", "10", 10, false, "3.4", "3"},      // Δ = 1
      {"0", "10", 10, false, "3.5", "4"},      // half up
      {"0", "10", 11, true, "-0.2", "0"},      // 11 − 1 pixels
      {"-10", "10", 320, true, "0.03", "3.13479623824E-2"},  // Δ = 20/319, n = 159.98 → 160
      {"-10", "10", 320, true, "0.07", "9.40438871473E-2"},  // n = 160.62 → 161
  };
  for (const auto& c : cases) {
    const SketchAxis a = Axis(c.lo, c.hi, c.span, c.skip);
    const BcdReal x = Num(c.x);
    BcdReal out{};
    SnapToPixel(&out, &a, &x);
    const BcdReal want = Num(c.want);
    // Neither value being less than the other means numeric equality, whatever the stored form.
    // Undefined is excluded separately, because two failed comparisons alone don't prove that the
    // result is a number.
    EXPECT_TRUE(!BcdLess(&out, &want) && !BcdLess(&want, &out) && !BcdIsUndefined(&out)) << c.x << " on [" << c.lo << ", " << c.hi << "]: " << out;
  }
}

TEST(PlotWindowNumbers, ConversionsAgainstExactDecimals) {
  // The seed is fixed, so a failing case comes back on the next run of the same build.
  std::mt19937_64 rng(0x5A17);
  const std::string file = testsupport::TempCaseFile("plotnumbers");
  {
    std::ofstream out(file);
    // Builds a signed decimal with an integer part from 1 to 999, six decimals and an exponent
    // within ±spread, such as -12.000345E-3.
    auto value = [&](int spread) {
      char text[40];
      std::snprintf(text, sizeof text, "%s%llu.%06lluE%d", rng() % 2 ? "-" : "", (unsigned long long)(rng() % 999 + 1),
                    (unsigned long long)(rng() % 1000000), int(rng() % (2 * spread + 1)) - spread);
      return Num(text);
    };
    for (int i = 0; i < 600; ++i) {
      PlotRange r{value(4), value(4)};
      // The two ends are drawn independently, so they are put in order before use.
      if (BcdLess(&r.max, &r.min)) std::swap(r.min, r.max);
      PlotRange got{};
      PlotRangeDeriveX(&got, &r, 0);
      out << "derivex";
      bcdtest::Put(out, r.min);
      bcdtest::Put(out, r.max);
      bcdtest::Put(out, got.min);
      out << "\n";

      // The span runs from 2 to 319, so at least one pixel remains after the skip flag takes one
      // away and the step never divides by zero.
      const int32_t span = int32_t(rng() % 318) + 2;
      const SketchAxis a = Axis("0", "1", span, rng() % 2);
      SketchAxis axis = a;
      axis.minimum = r.min;
      axis.maximum = r.max;
      // The oracle receives this effective pixel count rather than the packed flags.
      const int32_t pixels = span - ((axis.flags & SKETCH_AXIS_SKIP_FIRST_PIXEL) ? 1 : 0);
      BcdReal x{}, snapped{};
      // x lies between 0 and 0.999 of the width above the minimum. It is rounded before both the
      // call and the write, so routine and oracle work from the same number.
      BcdReal t = IntToBcdValue(int32_t(rng() % 1000));
      const BcdReal thousand = IntToBcdValue(1000);
      BcdReal width;
      BcdSub(&r.max, &r.min, &width);
      BcdDiv(&t, &thousand, &t);
      BcdMul(&t, &width, &t);
      BcdAdd(&r.min, &t, &x, Subtract::No);
      BcdRound12(0, &x, 0);
      SnapToPixel(&snapped, &axis, &x);
      out << "snap";
      bcdtest::Put(out, r.min);
      bcdtest::Put(out, r.max);
      out << " " << pixels;
      bcdtest::Put(out, x);
      bcdtest::Put(out, snapped);
      out << "\n";

      SketchAxis s{};
      s.scale = value(3);
      if (BcdIsZero(&s.scale)) s.scale = Num("1");
      s.offset = value(3);
      // Pan covers -100 to 99 and pixel -40 to 359, so negative values of both are exercised.
      s.pan = int32_t(rng() % 200) - 100;
      const int32_t pixel = int32_t(rng() % 400) - 40;
      BcdReal c{};
      SubpixelToCoordinate(&c, &s, pixel);
      out << "subpixel " << pixel << " " << s.pan;
      bcdtest::Put(out, s.offset);
      bcdtest::Put(out, s.scale);
      bcdtest::Put(out, c);
      out << "\n";
    }
  }
  // The inner block has closed the stream by now, so the case file is complete before the oracle
  // reads it.
  auto r = testsupport::RunOracle("tests/numbers/oracles/plot_numbers.py", file);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::remove(file.c_str());
}

TEST(PlotWindowNumbers, DataSetColumnsAndCurveColours) {
  // The small words serve as labels: the returned word shows which column and element was picked.
  // Both sets share the arrays, so only the constant flag explains 7 instead of 9 for index 2.
  const PackedReal xs[3] = {{1}, {2}, {3}}, ys[3] = {{7}, {8}, {9}};
  const StatDataSet sets[2] = {{0, xs, ys}, {STAT_SET_Y_CONSTANT, xs, ys}};
  EXPECT_EQ(DataSetX(sets, 0, 2).word, 3u);
  EXPECT_EQ(DataSetY(sets, 0, 1).word, 8u);
  EXPECT_EQ(DataSetX(sets, 1, 1).word, 2u);
  EXPECT_EQ(DataSetY(sets, 1, 2).word, 7u) << "a constant column gives its element 0";

  const uint16_t table[10] = {0x001F, 0x7C00, 0x0200, 0x7E80, 0x4010, 0x7C1F, 0x03E0, 0x0010, 0x4000, 0x7F40};
  // Indices 10 to 19 check that the table wraps, with 10 giving 0x001F again.
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(DefaultCurveColour(i), table[i % 10]) << i;

  struct {
    uint16_t c;
    uint8_t r, g, b;
  } colours[] = {{0x7FFF, 255, 255, 255}, {0x0421, 8, 8, 8}, {0x0000, 0, 0, 0}, {0x7C00, 255, 0, 0},
                 {0x0210, 0, 132, 132}, {0x001F, 0, 0, 255}};
  // Red is bits 10 to 14, green 5 to 9 and blue 0 to 4. The expected bytes equal 8v + v/4 in whole
  // numbers: 1 gives 8, 16 gives 128 + 4 = 132, and 31 gives 248 + 7 = 255.
  for (const auto& c : colours) {
    Rgb8 rgb{};
    Colour15ToRgb(&rgb, c.c);
    EXPECT_EQ(rgb.red, c.r) << std::hex << c.c;
    EXPECT_EQ(rgb.green, c.g) << std::hex << c.c;
    EXPECT_EQ(rgb.blue, c.b) << std::hex << c.c;
  }
}

}  // namespace
