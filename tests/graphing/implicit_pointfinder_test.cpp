// The relation app's point finders on relations compiled by the interval compiler: the grid
// mapping against an exact transcription (oracles/relation_grid.py), the points found on an
// edge and on an axis, the start point, an empty search, hard relations against the box stack's
// bound, the caller's rounding mode, and a window that makes no grid.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "apps/graphing/implicit/pointfinder.h"
#include "implicit_program_support.h"
#include "numbers/conversions.h"
#include "ui/services/uilinks.h"

namespace {

using implicitapp::BoxFinder;
using implicitapp::GridAxis;
using implicitapp::LineFinder;
using implicitapp::PointFinder;

// Counts calls of the flashErrorIcon hook installed by the fixture. SetUp sets it back to zero, so
// a test sees just its own signals.
int gFlashes = 0;

class PointFinderTest : public implicittest::ProgramTest {
 protected:
  // The links are saved after the base set-up has run, so the copy holds whatever that installed.
  // Just the error icon hook is replaced in it.
  void SetUp() override {
    ProgramTest::SetUp();
    saved_ = GetUiLinks();
    UiLinks links = saved_;
    links.flashErrorIcon = [] { ++gFlashes; };
    InstallUiLinks(links);
    gFlashes = 0;
  }
  // Puts the saved links back before the base class tears down, the reverse of SetUp's order.
  // Otherwise the counting hook would stay installed for later tests.
  void TearDown() override {
    InstallUiLinks(saved_);
    ProgramTest::TearDown();
  }
  // The finder takes the program and releases it with itself.
  IaProgram* Program(const std::u16string& text) {
    // A failed compile is recorded by the EXPECT, but the null still goes to the finder, because a
    // function that returns a value cannot use ASSERT.
    IaProgram* p = CompileExpression(Parse(text));
    EXPECT_NE(p, nullptr);
    return p;
  }
  // Steps until done (at most limit steps); the number taken.
  static int Run(PointFinder* f, int limit = 1000000) {
    // Counts the steps that returned false. The step that reports the end is not included, so a
    // finder already done gives 0. Reaching the limit is no failure here: the caller has to check
    // the result.
    int n = 0;
    while (n < limit && !f->Step()) ++n;
    return n;
  }
  UiLinks saved_;
};

// Each row holds a range and the centre and unit expected for it. The unit is the width divided by
// 2^54: from -7.25 to -7 the width is 2^-2, which gives the unit 2^-56 about the centre -7.125.
TEST(RelationGrid, MappingMatchesTheExactTranscription) {
  struct Row {
    double lo, hi, c, u;
  };
  // Hexadecimal literals give the exact doubles, so centre and unit can be compared with
  // EXPECT_EQ. The rows include a range of just 2^-40 above 1, one near 2^996 and one whose ends
  // differ greatly in size.
  const Row rows[] = {
      {-0x1.fcccccccccccdp+3, 0x1.fcccccccccccdp+3, 0x0.0p+0, 0x1.fcccccccccccdp-50},
      {-0x1.5cccccccccccdp+3, 0x1.5cccccccccccdp+3, 0x0.0p+0, 0x1.5cccccccccccdp-50},
      {0x1.999999999999ap-4, 0x1.6666666666666p-1, 0x1.9999999999999p-2, 0x1.3333333333333p-55},
      {0x1.0000000000000p+0, 0x1.0000000001000p+0, 0x1.0000000000800p+0, 0x1.0000000000000p-94},
      {-0x1.7e43c8800759cp+996, 0x1.7e43c8800759cp+996, 0x0.0p+0, 0x1.7e43c8800759cp+943},
      {0x1.8000000000000p+1, 0x1.1c37937e08000p+53, 0x1.1c37937e08002p+52, 0x1.1c37937e07fffp-1},
      {-0x1.d000000000000p+2, -0x1.c000000000000p+2, -0x1.c800000000000p+2, 0x1.0000000000000p-56},
  };
  for (const Row& r : rows) {
    GridAxis axis;
    ASSERT_TRUE(implicitapp::MakeGridAxis(r.lo, r.hi, &axis)) << r.lo << " " << r.hi;
    EXPECT_EQ(axis.centre, r.c) << r.lo << " " << r.hi;
    EXPECT_EQ(axis.unit, r.u) << r.lo << " " << r.hi;
    // The whole grid covers the range, outward.
    EXPECT_LE(axis.Lower(0), r.lo);
    // The lower end must be reached exactly, while the upper may fall short by rounding, relative
    // to its size: about 1.6e-14 for 15.9.
    EXPECT_GE(axis.Upper(0, implicitapp::GRID_LEVELS), r.hi - std::fabs(r.hi) * 1e-15);
  }
  // A range of no width, a reversed one, an infinite end and a NaN are each refused with false.
  GridAxis none;
  for (auto [lo, hi] : {std::pair{1.0, 1.0}, {2.0, 1.0}, {0.0, INFINITY}, {NAN, 1.0}})
    EXPECT_FALSE(implicitapp::MakeGridAxis(lo, hi, &none)) << lo << " " << hi;
}

// Positions mapped to values, clamped, and spans, against the IEEE transcription in
// oracles/relation_spans.py.
TEST(RelationGrid, PositionsSpansAndClampsMatchTheTranscription) {
  // Position, size and offset are counted in grid units, and 2^53 maps to the centre. The span
  // holds the values at the start, at start plus offset and at the end.
  struct Case {
    implicitapp::ImpAxisMapping m;
    uint64_t position, size, offset;
    double value, clampedEnd;
    double span[3];
  };
  // The second row starts at 2^53 with size 2^20 and offset 2^19, so its span is 0, 2^19 units and
  // 2^20 units. The fourth starts one unit before 2^54 with size 2: its end would lie one unit
  // outside and is clamped to the upper bound. In the fifth the offset is larger than the size,
  // and the middle value stops at the span's end. About the centre 0.25 a single unit is finer
  // than the doubles there, so start and end can be equal.
  const Case cases[] = {
      {{0x0.0p+0, 0x1.fcccccccccccdp-50, -0x1.fcccccccccccdp+3, 0x1.fcccccccccccdp+3}, 0u, 18014398509481984u, 9007199254740992u, -0x1.fcccccccccccdp+3, 0x1.fcccccccccccdp+3, {-0x1.fcccccccccccdp+3, 0x0.0p+0, 0x1.fcccccccccccdp+3}},
      {{0x0.0p+0, 0x1.fcccccccccccdp-50, -0x1.fcccccccccccdp+3, 0x1.fcccccccccccdp+3}, 9007199254740992u, 1048576u, 524288u, 0x0.0p+0, 0x1.fcccccccccccdp-30, {0x0.0p+0, 0x1.fcccccccccccdp-31, 0x1.fcccccccccccdp-30}},
      {{0x0.0p+0, 0x1.fcccccccccccdp-50, -0x1.fcccccccccccdp+3, 0x1.fcccccccccccdp+3}, 9007199254728647u, 1u, 0u, -0x1.7f5ec00000000p-36, -0x1.7f56ccccccccdp-36, {-0x1.7f5ec00000000p-36, -0x1.7f5ec00000000p-36, -0x1.7f56ccccccccdp-36}},
      {{0x0.0p+0, 0x1.fcccccccccccdp-50, -0x1.fcccccccccccdp+3, 0x1.fcccccccccccdp+3}, 18014398509481983u, 2u, 1u, 0x1.fccccccccccccp+3, 0x1.fcccccccccccdp+3, {0x1.fccccccccccccp+3, 0x1.fcccccccccccdp+3, 0x1.fcccccccccccdp+3}},
      {{0x0.0p+0, 0x1.fcccccccccccdp-50, -0x1.fcccccccccccdp+3, 0x1.fcccccccccccdp+3}, 6755399441055744u, 2251799813685248u, 3377699720527872u, -0x1.fcccccccccccdp+1, 0x0.0p+0, {-0x1.fcccccccccccdp+1, 0x0.0p+0, 0x0.0p+0}},
      {{0x1.0000000000000p-2, 0x1.0624dd2f1a9fcp-63, 0x1.fdf3b645a1cacp-3, 0x1.010624dd2f1aap-2}, 0u, 18014398509481984u, 9007199254740992u, 0x1.fdf3b645a1cacp-3, 0x1.010624dd2f1aap-2, {0x1.fdf3b645a1cacp-3, 0x1.0000000000000p-2, 0x1.010624dd2f1aap-2}},
      {{0x1.0000000000000p-2, 0x1.0624dd2f1a9fcp-63, 0x1.fdf3b645a1cacp-3, 0x1.010624dd2f1aap-2}, 9007199254740992u, 1048576u, 524288u, 0x1.0000000000000p-2, 0x1.0000000000831p-2, {0x1.0000000000000p-2, 0x1.0000000000419p-2, 0x1.0000000000831p-2}},
      {{0x1.0000000000000p-2, 0x1.0624dd2f1a9fcp-63, 0x1.fdf3b645a1cacp-3, 0x1.010624dd2f1aap-2}, 9007199254728647u, 1u, 0u, 0x1.fffffffffffcfp-3, 0x1.fffffffffffcfp-3, {0x1.fffffffffffcfp-3, 0x1.fffffffffffcfp-3, 0x1.fffffffffffcfp-3}},
      {{0x1.0000000000000p-2, 0x1.0624dd2f1a9fcp-63, 0x1.fdf3b645a1cacp-3, 0x1.010624dd2f1aap-2}, 18014398509481983u, 2u, 1u, 0x1.010624dd2f1aap-2, 0x1.010624dd2f1aap-2, {0x1.010624dd2f1aap-2, 0x1.010624dd2f1aap-2, 0x1.010624dd2f1aap-2}},
      {{0x1.0000000000000p-2, 0x1.0624dd2f1a9fcp-63, 0x1.fdf3b645a1cacp-3, 0x1.010624dd2f1aap-2}, 6755399441055744u, 2251799813685248u, 3377699720527872u, 0x1.ff7ced916872bp-3, 0x1.0000000000000p-2, {0x1.ff7ced916872bp-3, 0x1.0000000000000p-2, 0x1.0000000000000p-2}},
      {{-0x1.c000000000000p+1, 0x1.d000000000000p-51, -0x1.5800000000000p+3, 0x1.e000000000000p+1}, 0u, 18014398509481984u, 9007199254740992u, -0x1.5800000000000p+3, 0x1.e000000000000p+1, {-0x1.5800000000000p+3, -0x1.c000000000000p+1, 0x1.e000000000000p+1}},
      {{-0x1.c000000000000p+1, 0x1.d000000000000p-51, -0x1.5800000000000p+3, 0x1.e000000000000p+1}, 9007199254740992u, 1048576u, 524288u, -0x1.c000000000000p+1, -0x1.bffffffe30000p+1, {-0x1.c000000000000p+1, -0x1.bfffffff18000p+1, -0x1.bffffffe30000p+1}},
      {{-0x1.c000000000000p+1, 0x1.d000000000000p-51, -0x1.5800000000000p+3, 0x1.e000000000000p+1}, 9007199254728647u, 1u, 0u, -0x1.c000000005767p+1, -0x1.c000000005766p+1, {-0x1.c000000005767p+1, -0x1.c000000005767p+1, -0x1.c000000005766p+1}},
      {{-0x1.c000000000000p+1, 0x1.d000000000000p-51, -0x1.5800000000000p+3, 0x1.e000000000000p+1}, 18014398509481983u, 2u, 1u, 0x1.dfffffffffffep+1, 0x1.e000000000000p+1, {0x1.dfffffffffffep+1, 0x1.e000000000000p+1, 0x1.e000000000000p+1}},
      {{-0x1.c000000000000p+1, 0x1.d000000000000p-51, -0x1.5800000000000p+3, 0x1.e000000000000p+1}, 6755399441055744u, 2251799813685248u, 3377699720527872u, -0x1.5400000000000p+2, -0x1.c000000000000p+1, {-0x1.5400000000000p+2, -0x1.c000000000000p+1, -0x1.c000000000000p+1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(implicitapp::ImpMapPosition(c.m, c.position), c.value) << c.position;
    EXPECT_EQ(implicitapp::ImpClampedPosition(c.m, c.position + c.size), c.clampedEnd) << c.position;
    // The span is compared exactly, element by element, so a change in rounding or in the order of
    // the clamps shows up here.
    double span[3];
    implicitapp::ImpPixelSpan(span, c.m, c.position, c.size, c.offset);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(span[k], c.span[k]) << c.position << " " << k;
  }
}

// The circle passes through all four quadrants, so the signs of the point found show which one was
// searched first.
TEST_F(PointFinderTest, EdgeOfACircleIsFoundInTheLowerLeftQuadrantFirst) {
  BoxFinder f;
  f.program = Program(u"X^2+Y^2=4");
  f.mask = implicitapp::MASK_UNDECIDED;
  // At (20, 20) the left side is 800, not 4, so the start point cannot be the answer and the
  // search has to run.
  ASSERT_TRUE(f.StartOn(-15.9, 15.9, -10.9, 10.9, 20, 20));  // the start lies outside
  Run(&f);
  TraceTarget at;
  ASSERT_TRUE(f.HasResult(&at));
  const double x = BcdToDouble(&at.x), y = BcdToDouble(&at.y);
  // The point comes from a finite grid and passes through decimal, so it is held to a tolerance.
  // Zero is allowed in the sign checks because the circle also meets the axes.
  EXPECT_LT(std::fabs(x * x + y * y - 4), 1e-9) << x << " " << y;
  EXPECT_LE(x, 0);
  EXPECT_LE(y, 0);
  EXPECT_LE(f.deepest, implicitapp::BOX_STACK_SIZE);
  EXPECT_EQ(gFlashes, 0);
}

// Y=X^2-1 meets the axis at -1 and at 1, and the left one must be found first. The y range is the
// single value 0, so y is expected back exactly while x gets a tolerance.
TEST_F(PointFinderTest, LineFinderAlongXFindsTheLeftIntercept) {
  LineFinder f;
  f.program = Program(u"Y=X^2-1");
  ASSERT_TRUE(f.StartOn(-15.9, 15.9, 0, 0, -20, 0));
  Run(&f);
  TraceTarget at;
  ASSERT_TRUE(f.HasResult(&at));
  EXPECT_NEAR(BcdToDouble(&at.x), -1, 1e-9);
  EXPECT_EQ(BcdToDouble(&at.y), 0);
}

// 0.25 + 0.0625 is less than 4, so StartOn finishes the search itself and Step just reports the
// end. Both coordinates are exact in binary and in decimal and must come back unchanged.
TEST_F(PointFinderTest, AStartPointThatAnswersIsTakenAtOnce) {
  BoxFinder f;
  f.program = Program(u"X^2+Y^2<4");
  ASSERT_TRUE(f.StartOn(-15.9, 15.9, -10.9, 10.9, 0.5, 0.25));
  EXPECT_TRUE(f.Done());
  EXPECT_TRUE(f.Step());
  TraceTarget at;
  ASSERT_TRUE(f.HasResult(&at));
  EXPECT_EQ(BcdToDouble(&at.x), 0.5);
  EXPECT_EQ(BcdToDouble(&at.y), 0.25);
}

// A sum of squares is never below -1, so the search has to exhaust the region. It then gives no
// result and exactly one signal.
TEST_F(PointFinderTest, NothingInTheRegionGivesTheErrorSignal) {
  BoxFinder f;
  f.program = Program(u"X^2+Y^2<-1");
  ASSERT_TRUE(f.StartOn(-15.9, 15.9, -10.9, 10.9, 0, 0));
  Run(&f);
  TraceTarget at;
  EXPECT_FALSE(f.HasResult(&at));
  EXPECT_EQ(gFlashes, 1);
}

// The x range has no width, so StartOn fails although the y range is good. Step must still report
// the end, or a loop that waits for it would never stop.
TEST_F(PointFinderTest, AnEmptyWindowMakesNoGrid) {
  BoxFinder f;
  f.program = Program(u"X^2+Y^2<4");
  EXPECT_FALSE(f.StartOn(1, 1, -10.9, 10.9, 5, 5));
  EXPECT_TRUE(f.Step());
  TraceTarget at;
  EXPECT_FALSE(f.HasResult(&at));
  EXPECT_EQ(gFlashes, 1);
}

// Relations undecided almost everywhere keep three children a level: the stack stays in bounds.
TEST_F(PointFinderTest, HardRelationsReachLevelZeroWithinTheStack) {
  // The zeros of SIN(1/X) crowd together towards 0, X=X holds everywhere and FLOOR(X) jumps at
  // each integer.
  for (const char16_t* text : {u"SIN(1/X)=0", u"X=X", u"FLOOR(X)=Y"}) {
    BoxFinder f;
    f.program = Program(text);
    ASSERT_TRUE(f.StartOn(-15.9, 15.9, -10.9, 10.9, 100, 100));
    Run(&f, 2000000);
    TraceTarget at;
    // The label is the first three characters, so a text added to the list needs at least three;
    // X=X has exactly that many.
    EXPECT_TRUE(f.HasResult(&at)) << std::string(text, text + 3);
    // X=X holds at (100, 100) too. A depth above 0 shows that a start outside the window is not
    // accepted and that boxes were really searched.
    EXPECT_GT(f.deepest, 0);
    EXPECT_LE(f.deepest, implicitapp::BOX_STACK_SIZE);
  }
}

// The mode is read again after each entry point, so a failure tells which call left it changed.
TEST_F(PointFinderTest, TheCallersRoundingModeIsKept) {
  std::fesetround(FE_UPWARD);
  BoxFinder f;
  f.program = Program(u"X^2+Y^2=4");
  f.mask = implicitapp::MASK_UNDECIDED;
  f.StartOn(-15.9, 15.9, -10.9, 10.9, 20, 20);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  // At the origin the relation reads 0 = 4, so the probe answers false.
  EXPECT_FALSE(f.Probe(0, 0));
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  for (int i = 0; i < 10; ++i) f.Step();  // cut short
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  TraceTarget at;
  // Current gives a point even where the search may not have finished.
  EXPECT_TRUE(f.Current(&at));
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  // The rounding mode belongs to the thread and would carry over into later tests. No ASSERT
  // stands above, so this line is reached even after a failed check.
  std::fesetround(FE_TONEAREST);
}

}  // namespace
