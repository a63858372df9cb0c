// Polygon, ellipse and flood fills: the polygon rows against the oracle's transcription, opacity,
// the few-vertex cases, windows away from the root's origin, and the flood fill's order.
#include <cmath>
#include <random>
#include <sstream>

#include "gfx_draw_support.h"
#include "platform/mirel/mirel_host.h"
#include "ui/gfx/lines.h"
#include "ui_test_support.h"

namespace {

// Fills polygons, ellipses and connected regions in off-screen scenes and reads the pixels back.
// Random shapes are written out as text cases and compared with the oracle in one batch; fixed
// shapes pin down opacity, few vertices, clipping and failing memory. A polygon fill rewrites the
// caller's vertex array in root coordinates, so a test must use or print its vertices before the
// call. The flood fill is checked against a set order of visiting, not against plain
// connectedness, so some reachable pixels are expected to stay unfilled.
constexpr uint16_t INK = 0x7FFF;

class Polygons : public UiTest {};

// A simple polygon: points around a centre at increasing angles and random radii.
std::vector<IntPoint> StarPolygon(std::mt19937& rng, int32_t cx, int32_t cy) {
  // Captures the generator by reference, so that all draws advance the caller's sequence and one
  // seed reproduces the whole run.
  auto pick = [&rng](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
  int32_t n = pick(3, 12);
  std::vector<double> angles;
  for (int32_t i = 0; i < n; ++i) angles.push_back(std::uniform_real_distribution<double>(0, 2 * M_PI)(rng));
  // Going round the centre in order of angle is what keeps the edges from crossing; unsorted
  // angles would give a tangle.
  std::sort(angles.begin(), angles.end());
  std::vector<IntPoint> pts;
  for (double a : angles) {
    double r = pick(3, 45);
    pts.push_back({cx + int32_t(std::lround(r * std::cos(a))), cy + int32_t(std::lround(r * std::sin(a)))});
  }
  // The draw comes before the vertex count is tested, so a triangle uses up a random number too.
  // Swapping the two conditions would change every later polygon of the seed.
  if (pick(0, 3) == 0 && n > 3) pts[1].y = pts[0].y;  // a horizontal edge now and then
  return pts;
}

TEST_F(Polygons, RandomPolygonsMatchTheEvenOddRows) {
  constexpr uint32_t SEED = 4124;
  std::mt19937 rng(SEED);
  std::vector<std::string> cases, ours;
  for (int i = 0; i < 300; ++i) {
    std::vector<IntPoint> pts = StarPolygon(rng, 30 + int32_t(rng() % 20), 25 + int32_t(rng() % 20));
    std::ostringstream c;
    c << "poly 9 7 70 50 90 64 " << pts.size();
    // Must come before the fill, which moves the points by the window's origin; printed afterwards
    // they would be off by 9,7.
    for (const IntPoint& p : pts) c << " " << p.x << " " << p.y;
    Scene s(90, 64, 9, 7, 70, 50);
    s.window->FillPolygon(pts.data(), int32_t(pts.size()), INK, 255);
    cases.push_back(c.str());
    ours.push_back(PixelsOf(s.root.get(), INK));
  }
  std::vector<std::string> want = DrawOracle(cases);
  for (size_t i = 0; i < cases.size(); ++i) ASSERT_EQ(ours[i], want[i]) << "seed " << SEED << ", " << cases[i];
}

TEST_F(Polygons, TheVertexArrayMovesToRootCoordinatesAndTheFillStaysInTheWindow) {
  Scene s(90, 64, 20, 10, 40, 30);
  IntPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  s.window->FillPolygon(square, 4, INK, 255);
  // The window's origin 20,10 has been added in place, so 10,10 is now 30,20. Filling the same
  // array again would move it a second time.
  EXPECT_EQ(square[2].x, 30);
  EXPECT_EQ(square[2].y, 20);
  EXPECT_EQ(ReadPixel(s.root.get(), 20, 10), INK);
  // The right edge belongs to the fill: the square covers root columns 20 to 30, and 31 stays
  // black.
  EXPECT_EQ(ReadPixel(s.root.get(), 30, 15), INK);
  EXPECT_EQ(ReadPixel(s.root.get(), 19, 15), 0);
  EXPECT_EQ(ReadPixel(s.root.get(), 31, 15), 0);
}

TEST_F(Polygons, OpacityPaintsMixesOrSkips) {
  constexpr uint16_t OLD = (10 << 10) | (3 << 5) | 30, NEW = (21 << 10) | (30 << 5) | 1;
  struct Case {
    int32_t opacity;
    uint16_t want;
  };
  // Near the ends of the range there is no mixing: 248 already paints the full colour, and 8
  // leaves the old one. At 128 each channel is the halved sum, rounded down: 31 / 2 = 15, 33 / 2 =
  // 16 and 31 / 2 = 15.
  const Case cases[] = {{255, NEW},
                        {248, NEW},
                        {128, uint16_t(((10 + 21) / 2) << 10 | ((3 + 30) / 2) << 5 | (30 + 1) / 2)},
                        {8, OLD},
                        {0, OLD}};
  for (const Case& c : cases) {
    Scene s(40, 40, 0, 0, 0, 0);
    FillRoot(s.root.get(), OLD);
    // Built anew for each case, since the fill writes to its vertices.
    IntPoint tri[] = {{5, 5}, {35, 5}, {20, 30}};
    s.root->FillPolygon(tri, 3, NEW, c.opacity);
    EXPECT_EQ(ReadPixel(s.root.get(), 20, 10), c.want) << c.opacity;
  }
}

TEST_F(Polygons, OneVertexIsAPixelAndTwoALine) {
  Scene one(40, 40, 0, 0, 0, 0), two(40, 40, 0, 0, 0, 0), line(40, 40, 0, 0, 0, 0);
  IntPoint p[] = {{7, 9}};
  // An opacity of 200 would mix in a larger polygon; the single pixel is expected in the plain
  // colour.
  one.root->FillPolygon(p, 1, INK, 200);
  EXPECT_EQ(PixelsOf(one.root.get(), INK), "7,9");
  IntPoint q[] = {{3, 30}, {33, 4}};
  two.root->FillPolygon(q, 2, INK, 255);
  DrawLine(line.root.get(), 3, 30, 33, 4, INK);
  EXPECT_EQ(RootPixels(two.root.get()), RootPixels(line.root.get()));
  Scene none(40, 40, 0, 0, 0, 0);
  // The array is valid, and only the count of 0 tells the fill to draw nothing.
  none.root->FillPolygon(q, 0, INK, 255);
  EXPECT_EQ(PixelsOf(none.root.get(), INK), "");
}

TEST_F(Polygons, AFailedScratchBlockDrawsNothing) {
  Scene s(40, 40, 0, 0, 0, 0);
  IntPoint tri[] = {{5, 5}, {35, 5}, {20, 30}};
  // Switched on after the scene has been built and off again right after the fill, so that the
  // failure meets the fill's own allocation and not the test's.
  mirel::host::FailHeapAfter(0);
  s.root->FillPolygon(tri, 3, INK, 255);
  mirel::host::FailHeapAfter(-1);
  EXPECT_EQ(PixelsOf(s.root.get(), INK), "");
}

TEST_F(Polygons, EllipsesNeedPointsAndSectorsStartAtTheCentre) {
  Scene tiny(40, 40, 0, 0, 0, 0);
  // Radii of 1 are too small to yield a shape, so not even the centre is painted.
  tiny.root->FillEllipse(20, 20, 1, 1, INK, 0, 4096, 255);
  EXPECT_EQ(PixelsOf(tiny.root.get(), INK), "");
  Scene faint(40, 40, 0, 0, 0, 0);
  // The same low opacity that leaves a polygon's background alone does so for an ellipse.
  faint.root->FillEllipse(20, 20, 15, 10, INK, 0, 4096, 8);
  EXPECT_EQ(PixelsOf(faint.root.get(), INK), "");
  // A quarter sector (0 to 1024: right to bottom) holds the centre and stays in its quarter; a
  // whole ellipse has no centre vertex, so it is filled on both sides of the centre.
  Scene sector(80, 80, 0, 0, 0, 0), whole(80, 80, 0, 0, 0, 0);
  sector.root->FillEllipse(40, 40, 30, 20, INK, 0, 1024, 255);
  whole.root->FillEllipse(40, 40, 30, 20, INK, 0, 4096, 255);
  EXPECT_EQ(ReadPixel(sector.root.get(), 40, 40), INK);
  EXPECT_EQ(ReadPixel(sector.root.get(), 55, 48), INK);
  // These two points mirror the filled point 55,48 to the left of and above the centre, where the
  // whole ellipse would have covered them.
  EXPECT_EQ(ReadPixel(sector.root.get(), 30, 48), 0);
  EXPECT_EQ(ReadPixel(sector.root.get(), 55, 32), 0);
  EXPECT_EQ(ReadPixel(whole.root.get(), 20, 35), INK);
  EXPECT_EQ(ReadPixel(whole.root.get(), 60, 45), INK);
  EXPECT_EQ(ReadPixel(whole.root.get(), 40, 65), 0);
  DumpPng(sector.root.get(), "u4-ellipse-sector.png");
}

class FloodFills : public UiTest {};

TEST_F(FloodFills, TheSameColourOrAStartOutsideTheRegionChangesNothing) {
  Scene s(30, 30, 0, 0, 0, 0);
  FillRect(s.root.get(), 5, 5, 10, 10, 0x1111);
  std::vector<uint16_t> before = RootPixels(s.root.get());
  s.root->FloodFill(8, 8, 0x1111, 0x1111);  // would refill its row for ever
  s.root->FloodFill(1, 1, 0x2222, 0x1111);  // the start is not the old colour
  // The no-colour value must not be written as if it were a colour.
  s.root->FloodFill(8, 8, COLOUR_NONE, 0x1111);
  EXPECT_EQ(RootPixels(s.root.get()), before);
}

TEST_F(FloodFills, AUStartedInItsBaseFillsTheBaseAndTheLeftArm) {
  // Rows 0-9 hold two arms (columns 2-5 and 12-15), rows 10-13 the base (columns 2-15).
  Scene s(20, 16, 0, 0, 0, 0);
  FillRoot(s.root.get(), 0x7C00);
  FillRect(s.root.get(), 2, 0, 4, 10, 0);
  FillRect(s.root.get(), 12, 0, 4, 10, 0);
  FillRect(s.root.get(), 2, 10, 14, 4, 0);
  // The start lies in the base between the arms, so neither arm is directly above it and the order
  // of the search decides which one is reached.
  s.root->FloodFill(9, 12, INK, 0);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 20; ++x) {
      bool base = y >= 10 && y < 14 && x >= 2 && x < 16, leftArm = y < 10 && x >= 2 && x < 6;
      bool rightArm = y < 10 && x >= 12 && x < 16;
      // The right arm touches the base and has the old colour, yet is expected to stay black. A
      // fill that reached all connected pixels would fail here.
      uint16_t want = base || leftArm ? INK : rightArm ? 0 : 0x7C00;
      ASSERT_EQ(ReadPixel(s.root.get(), x, y), want) << x << "," << y;
    }
}

TEST_F(FloodFills, RandomRegionsFollowTheRecursiveOrder) {
  constexpr uint32_t SEED = 48;
  std::mt19937 rng(SEED);
  std::vector<std::string> cases, ours;
  for (int i = 0; i < 60; ++i) {
    constexpr int32_t W = 24, H = 18;
    Scene s(W, H, 0, 0, 0, 0);
    std::string bits;
    // Between 55 and 84 percent of the pixels are open, which gives ragged regions with many
    // branches and dead ends.
    uint32_t density = 55 + rng() % 30;
    for (int32_t y = 0; y < H; ++y)
      for (int32_t x = 0; x < W; ++x) {
        bool open = rng() % 100 < density;
        // The map goes to the oracle row by row as ones and zeros, so it has to be built in the
        // same loop that paints the scene.
        bits += open ? '1' : '0';
        WritePixel(s.root.get(), x, y, open ? 0x0210 : 0x7C00);
      }
    // The start may fall on a closed pixel; then nothing is to be filled, and the oracle has to
    // agree.
    int32_t sx = int32_t(rng() % W), sy = int32_t(rng() % H);
    s.root->FloodFill(sx, sy, INK, 0x0210);
    std::ostringstream c;
    c << "flood " << W << " " << H << " " << sx << " " << sy << " " << bits;
    cases.push_back(c.str());
    ours.push_back(PixelsOf(s.root.get(), INK));
  }
  std::vector<std::string> want = DrawOracle(cases);
  for (size_t i = 0; i < cases.size(); ++i) ASSERT_EQ(ours[i], want[i]) << "seed " << SEED << ", " << cases[i];
}

TEST_F(FloodFills, ALargeRegionFillsWholeAndStopsAtCoveringWindows) {
  Scene s(320, 240, 0, 0, 0, 0);
  FillRect(s.root.get(), 10, 20, 300, 200, 0x0421);
  auto* cover = new Cbitmap(s.root.get(), 100, 100, 20, 20);
  s.root->FloodFill(10, 20, INK, 0x0421);
  int32_t filled = 0;
  for (int32_t y = 20; y < 220; ++y)
    for (int32_t x = 10; x < 310; ++x) filled += ReadPixel(s.root.get(), x, y) == INK;
  // The area is 300 by 200 less the 20 by 20 cover, 59600 pixels. The region is large enough to
  // show that the fill does not give up partway.
  EXPECT_EQ(filled, 300 * 200 - 400);
  // The cover lies over the region and has not been painted, so the root still shows the old
  // colour there.
  EXPECT_EQ(ReadPixel(s.root.get(), 110, 110), 0x0421);
  delete cover;
}

}  // namespace
